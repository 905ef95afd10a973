/*
 * Runs the rules that accept or refuse log entries against one fixed set of data, event, directory
 * and syslog entries. The fixture first fills an empty slate with names, elements and access
 * records, then builds entries that refer to them. Most tests pass a rule to accepted, which
 * returns the names of the chosen entries in the order they were added, so a whole selection is
 * compared at once. Composite rules own their parts, which FixedRule makes visible by counting
 * checks and destructions. Rules on data names depend on the slate's content, so their tests
 * change it between checks.
 */
#include "dispatch/Rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/DataAccessor.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/CompositeRules.h"
#include "format/DataEntry.h"
#include "dispatch/DataRules.h"
#include "format/DirectoryEntry.h"
#include "dispatch/EntryRules.h"
#include "format/EventEntry.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "dispatch/SyslogRules.h"
#include "units/Units.h"
#include "io/CodedStr.h"

namespace {

using RulePtr = std::unique_ptr<Rule>;

// All timed entries built by the fixture share this time, so no selection can depend on it.
const Timestamp WHEN(1600000000, 250000);
// These codes tie the fixture together: the slate registers names under them, and the access
// records and events quote the same values.
const unsigned short NAV = 3;
const unsigned short DEPTH = 0x12;          // element "Nav.depth"
const unsigned short PRESSURE = 0x13;       // element "Nav.pressure"
const unsigned short TEST_UNIVERSAL = 0x20;  // universal "testDepth", fed by Nav.depth

// A rule of fixed answer that counts its checks and destructions, to observe composites.
class FixedRule : public Rule {
public:
  // Both counters are optional and only borrowed. They must outlive the rule, since its destructor
  // still writes to one of them.
  FixedRule(bool answer, int* destroyed = nullptr, int* checks = nullptr)
      : answer_(answer), destroyed_(destroyed), checks_(checks) {}
  ~FixedRule() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  // Counts every call and never looks at the entry, so the count shows how far a composite went
  // through its parts.
  bool check(const LogEntry*) override {
    if (checks_ != nullptr) ++*checks_;
    return answer_;
  }
  Str toString() const override { return Str(answer_ ? "yes" : "no"); }

private:
  bool answer_;
  int* destroyed_;
  int* checks_;
};

// A fresh slate holding Nav, its elements and the test universal, and one entry of every kind
// the rules distinguish, each under a short name.
class RuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The slate is shared by the process, so names registered by other tests have to go before
    // these codes are registered.
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    ASSERT_NE(nullptr, Slate::RegisterCodedName(new CodedStr(Str("Nav"), NAV)));
    element(DEPTH, "Nav", "depth");
    element(PRESSURE, "Nav", "pressure");
    element(TEST_UNIVERSAL, "", "testDepth");
    // Writer and reader share the element and the universal but differ in type and in their own
    // code. Pressure feeds no universal, so only depth entries can ever match "testDepth".
    DataAccess* depthWriter = access(1, DEPTH, TEST_UNIVERSAL, DataAccessor::DATA_WRITER);
    DataAccess* depthReader = access(2, DEPTH, TEST_UNIVERSAL, DataAccessor::DATA_READER);
    DataAccess* pressureWriter =
        access(3, PRESSURE, DataAccess::NO_CODE, DataAccessor::DATA_WRITER);

    // The fourth argument tells whether the source was the best one; the fifth agrees with the
    // record's accessor type, true for a writer and false for a reader. "depth write best" and
    // "depth write" share one record and differ only in the best-source flag.
    add("depth write best", new DataEntry(depthWriter, nullptr, WHEN, true, true));
    add("depth write", new DataEntry(depthWriter, nullptr, WHEN, false, true));
    add("depth read best", new DataEntry(depthReader, nullptr, WHEN, true, false));
    add("pressure write best", new DataEntry(pressureWriter, nullptr, WHEN, true, true));
    add("cycle", new EventEntry(WHEN, EventEntry::NO_CODE, EventEntry::NO_CODE,
                                EventEntry::START_CYCLE, 0.0));
    add("accuracy", new EventEntry(WHEN, NAV, DEPTH, EventEntry::SET_DATA_ACCURACY, 0.5));
    // The table below expects this entry under SET_DATA_STATE.
    add("state", new EventEntry(WHEN, NAV, DEPTH, EventEntry::DATA_STATE_CHANGE_AVAILABLE, 0.0));
    // This shorter constructor gives the entry that the table expects under COMPONENT_ACTION.
    add("run", new EventEntry(WHEN, NAV, 4));
    add("directory", new DirectoryEntry(static_cast<unsigned short>(8)));
    // The texts are chosen for the start rule: two begin with "Started mission", one has the same
    // words in another case, and one stops after "Started".
    add("debug", syslog("Started mission Default", Syslog::DEBUG));
    add("info", syslog("Started mission Survey", Syslog::INFO));
    add("error", syslog("SBIT Failed on DVL", Syslog::ERROR));
    add("important", syslog("started MISSION in lower case", Syslog::IMPORTANT));
    add("critical", syslog("Started", Syslog::CRITICAL));
    add("fault", syslog("Packet size is not 12", Syslog::FAULT));
  }

  void TearDown() override {
    // Data entries point at access records obtained from the slate, so they go before the slate is
    // cleared. The elements go last, with the fixture, when the slate no longer lists them.
    entries_.clear();
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // The slate must hand back the very same pointer, which shows that the new element was taken in
  // and not replaced by an existing one. The fixture keeps ownership. A failed assertion leaves
  // only this helper, not the test that called it.
  void element(unsigned short code, const char* owner, const char* name) {
    ElementURI* uri = new ElementURI(code, owner, name, ElementURI::DATA_ELEMENT, Units::METER);
    ASSERT_EQ(uri, Slate::RegisterElementURI(uri));
    elements_.emplace_back(uri);
  }

  // Returns the slate's record, which the fixture does not delete. Pass DataAccess::NO_CODE for an
  // element that feeds no universal. EXPECT is used because ASSERT cannot return from a function
  // that has a result.
  static DataAccess* access(unsigned short code, unsigned short elementCode,
                            unsigned short universal, DataAccessor::AccessorType type) {
    DataAccess* record = Slate::RegisterDataAccess(
        new DataAccess(NAV, elementCode, universal, &Units::METER, DOUBLE8, 8, type, code));
    EXPECT_NE(nullptr, record);
    return record;
  }

  LogEntry* syslog(const char* message, Syslog::Severity severity) {
    return new SyslogEntry(Str(message), severity, facility_, WHEN);
  }

  // Takes ownership of the entry. The order of the calls matters, as expected selections are
  // listed in it.
  void add(const char* name, LogEntry* entry) { entries_.push_back({name, LogEntryPtr(entry)}); }

  // The names of the entries `rule` accepts, in the order above.
  std::vector<std::string> accepted(Rule& rule) {
    std::vector<std::string> names;
    for (const Named& named : entries_) {
      // Calls check directly, so a rule's active flag has no influence on the selection.
      if (rule.check(named.entry.get())) names.push_back(named.name);
    }
    return names;
  }

  const LogEntry& entry(const char* name) const {
    for (const Named& named : entries_) {
      if (named.name == name) return *named.entry;
    }
    // A reference must be returned even for an unknown name, so the test is marked as failed and
    // goes on with the first entry.
    ADD_FAILURE() << "no entry " << name;
    return *entries_.front().entry;
  }

  CodedStr facility_{Str("RuleTest"), 9};

private:
  using LogEntryPtr = std::unique_ptr<LogEntry>;
  // The name is the short label used in the expected lists; it is not part of the entry itself.
  struct Named {
    std::string name;
    LogEntryPtr entry;
  };

  std::vector<std::unique_ptr<ElementURI>> elements_;
  std::vector<Named> entries_;
};

using Names = std::vector<std::string>;

// ---- every rule class against every kind of entry ----

struct CheckRow {
  const char* text;  // the rule's text form
  // A factory, so each row gets a fresh rule, built only when its turn comes and deleted after it.
  std::function<Rule*()> make;
  // Listed in the order in which SetUp adds the entries, because the comparison is by position.
  Names accepts;
};

// Both lists follow SetUp's order and must be extended when it gains a data or syslog entry.
const Names ALL_DATA = {"depth write best", "depth write", "depth read best",
                        "pressure write best"};
const Names ALL_SYSLOG = {"debug", "info", "error", "important", "critical", "fault"};

// Some rows differ only in a detail. The two "severity=ERROR" rows have the same text, yet one
// accepts higher severities too. An empty start matches every syslog entry but no other kind, and
// its comparison ignores case, as "important" shows for "Started mission". "dataWrite=false"
// accepts reads only, not events or messages. An element name accepts "depth write" as well as
// "depth write best", whereas the universal accepts just the best source.
std::vector<CheckRow> CheckRows() {
  return {
      {"type=DATA", [] { return new TypeRule(LogEntry::DATA_LOG_ENTRY); }, ALL_DATA},
      {"type=EVENT", [] { return new TypeRule(LogEntry::EVENT_LOG_ENTRY); },
       {"cycle", "accuracy", "state", "run"}},
      {"type=DIRECTORY", [] { return new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY); },
       {"directory"}},
      {"type=SYSLOG", [] { return new TypeRule(LogEntry::SYSLOG_LOG_ENTRY); }, ALL_SYSLOG},
      {"type=NOT_LOG_ENTRY", [] { return new TypeRule(LogEntry::NOT_LOG_ENTRY); }, {}},
      {"eventType=started cycle", [] { return new EventTypeRule(EventEntry::START_CYCLE); },
       {"cycle"}},
      {"eventType=set accuracy", [] { return new EventTypeRule(EventEntry::SET_DATA_ACCURACY); },
       {"accuracy"}},
      {"eventType=set state", [] { return new EventTypeRule(EventEntry::SET_DATA_STATE); },
       {"state"}},
      {"eventType=component", [] { return new EventTypeRule(EventEntry::COMPONENT_ACTION); },
       {"run"}},
      {"severity=ERROR", [] { return new SyslogSeverityRule(Syslog::ERROR, true); },
       {"error", "important", "critical", "fault"}},
      {"severity=ERROR", [] { return new SyslogSeverityRule(Syslog::ERROR, false); }, {"error"}},
      {"start=Started mission", [] { return new SyslogStartRule(Str("Started mission")); },
       {"debug", "info", "important"}},
      {"start=SBIT Failed", [] { return new SyslogStartRule(Str("SBIT Failed")); }, {"error"}},
      {"start=", [] { return new SyslogStartRule(Str("")); }, ALL_SYSLOG},
      {"dataWrite=true", [] { return new DataWriteRule(true); },
       {"depth write best", "depth write", "pressure write best"}},
      {"dataWrite=false", [] { return new DataWriteRule(false); }, {"depth read best"}},
      {"dataName=Nav.depth, dataWrite=true",
       [] { return new DataNameRule(Str("Nav.depth"), true); },
       {"depth write best", "depth write"}},
      {"dataName=Nav.depth, dataWrite=false",
       [] { return new DataNameRule(Str("Nav.depth"), false); }, {"depth read best"}},
      {"dataName=testDepth, dataWrite=true",
       [] { return new DataNameRule(Str("testDepth"), true); }, {"depth write best"}},
      {"dataName=Nav.heading, dataWrite=true",
       [] { return new DataNameRule(Str("Nav.heading"), true); }, {}},
      {"(type=DATA) AND (dataWrite=true) AND (NOT(dataName=Nav.pressure, dataWrite=true))",
       [] {
         // The type leaves four data entries, the write rule drops "depth read best" and the
         // negation drops "pressure write best", so two remain.
         return new AndRule(new TypeRule(LogEntry::DATA_LOG_ENTRY), new DataWriteRule(true),
                            new NotRule(new DataNameRule(Str("Nav.pressure"), true)));
       },
       {"depth write best", "depth write"}},
      {"(eventType=started cycle) OR (type=DIRECTORY) OR (severity=FAULT)",
       [] {
         // Each part contributes exactly one entry, so a part left out of the check would show as
         // a missing name.
         return new OrRule(new EventTypeRule(EventEntry::START_CYCLE),
                           new TypeRule(LogEntry::DIRECTORY_LOG_ENTRY),
                           new SyslogSeverityRule(Syslog::FAULT, false));
       },
       {"cycle", "directory", "fault"}},
      {"NOT(type=SYSLOG)", [] { return new NotRule(new TypeRule(LogEntry::SYSLOG_LOG_ENTRY)); },
       {"depth write best", "depth write", "depth read best", "pressure write best", "cycle",
        "accuracy", "state", "run", "directory"}},
  };
}

TEST_F(RuleTest, EveryRuleAcceptsExactlyItsEntries) {
  for (const CheckRow& row : CheckRows()) {
    SCOPED_TRACE(row.text);
    RulePtr rule(row.make());
    EXPECT_STREQ(row.text, rule->toString().cStr());
    EXPECT_EQ(row.accepts, accepted(*rule));
    // Null is refused by every row, including the negation: NotRule cannot simply invert its
    // part's answer, or null would be accepted there.
    EXPECT_FALSE(rule->check(nullptr));
  }
}

// ---- severities ----

struct SeverityRow {
  Syslog::Severity threshold;
  // False accepts the threshold's own severity and nothing else.
  bool orGreater;
  Names accepts;
};

// The expected order is DEBUG, INFO, ERROR, IMPORTANT, FAULT, CRITICAL. FAULT or greater therefore
// accepts "critical" and "fault", while CRITICAL or greater accepts "critical" alone. NONE and the
// undefined value 24 have no place on the scale and accept nothing, even with "or greater".
TEST_F(RuleTest, SeverityScaleRanksCriticalAboveFault) {
  const SeverityRow rows[] = {
      {Syslog::DEBUG, true, ALL_SYSLOG},
      {Syslog::INFO, true, {"info", "error", "important", "critical", "fault"}},
      {Syslog::ERROR, true, {"error", "important", "critical", "fault"}},
      {Syslog::IMPORTANT, true, {"important", "critical", "fault"}},
      {Syslog::FAULT, true, {"critical", "fault"}},
      {Syslog::CRITICAL, true, {"critical"}},
      {Syslog::NONE, true, {}},
      {Syslog::DEBUG, false, {"debug"}},
      {Syslog::INFO, false, {"info"}},
      {Syslog::ERROR, false, {"error"}},
      {Syslog::IMPORTANT, false, {"important"}},
      {Syslog::FAULT, false, {"fault"}},
      {Syslog::CRITICAL, false, {"critical"}},
      {Syslog::NONE, false, {}},
      {static_cast<Syslog::Severity>(24), true, {}},
  };
  for (const SeverityRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.threshold) + (row.orGreater ? " or greater" : " only"));
    SyslogSeverityRule rule(row.threshold, row.orGreater);
    EXPECT_EQ(row.accepts, accepted(rule));
  }
}

// The text leaves out the "or greater" flag, so two rules with different selections can read the
// same. NONE has an empty name, while a value outside the enumeration reads "(undefined)".
TEST_F(RuleTest, SeverityRuleTextNamesTheSeverityOnly) {
  const std::pair<Syslog::Severity, const char*> rows[] = {
      {Syslog::DEBUG, "severity=DEBUG"},         {Syslog::INFO, "severity=INFO"},
      {Syslog::ERROR, "severity=ERROR"},         {Syslog::IMPORTANT, "severity=IMPORTANT"},
      {Syslog::CRITICAL, "severity=CRITICAL"},   {Syslog::FAULT, "severity=FAULT"},
      {Syslog::NONE, "severity="},
      {static_cast<Syslog::Severity>(3), "severity=(undefined)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.second);
    EXPECT_STREQ(row.second, SyslogSeverityRule(row.first, true).toString().cStr());
    EXPECT_STREQ(row.second, SyslogSeverityRule(row.first, false).toString().cStr());
  }
}

TEST_F(RuleTest, UndefinedKindsAreNamedUndefined) {
  // The cast makes a value that has no name, to reach the fallback text.
  EXPECT_STREQ("type=(undefined)",
               TypeRule(static_cast<LogEntry::Type>(4)).toString().cStr());
  EXPECT_STREQ("eventType=(undefined)",
               EventTypeRule(static_cast<EventEntry::EventType>(2)).toString().cStr());
}

// ---- composites ----

TEST_F(RuleTest, SimpleKmlRuleHasItsTextFormAndSelection) {
  // The OR lets in the four data entries, "cycle", "critical" by severity, and "debug", "info" and
  // "important" by their start. The first negation then removes "debug", whose text is "Started
  // mission Default". "error" and "fault" already fail the OR, because FAULT ranks below CRITICAL.
  AndRule rule(new OrRule(new TypeRule(LogEntry::DATA_LOG_ENTRY),
                          new EventTypeRule(EventEntry::START_CYCLE),
                          new SyslogSeverityRule(Syslog::CRITICAL, true),
                          new SyslogStartRule(Str("Started mission"))),
               new NotRule(new SyslogStartRule(Str("Started mission Default"))),
               new NotRule(new SyslogStartRule(Str("Started mission Startup"))),
               new NotRule(new SyslogStartRule(Str("SBIT Failed"))),
               new NotRule(new SyslogStartRule(Str("Failed to parse uplink"))),
               new NotRule(new SyslogStartRule(Str("Packet size is not"))));
  EXPECT_STREQ(
      "((type=DATA) OR (eventType=started cycle) OR (severity=CRITICAL) OR "
      "(start=Started mission)) AND (NOT(start=Started mission Default)) AND "
      "(NOT(start=Started mission Startup)) AND (NOT(start=SBIT Failed)) AND "
      "(NOT(start=Failed to parse uplink)) AND (NOT(start=Packet size is not))",
      rule.toString().cStr());
  Names expected = ALL_DATA;
  expected.insert(expected.end(), {"cycle", "info", "important", "critical"});
  EXPECT_EQ(expected, accepted(rule));
}

TEST_F(RuleTest, TwoWayOrHasOneJoiner) {
  // With only two parts given, the unused places must leave neither an empty pair of brackets nor
  // a trailing joiner.
  OrRule rule(new FixedRule(false), new FixedRule(true));
  EXPECT_STREQ("(no) OR (yes)", rule.toString().cStr());
  EXPECT_TRUE(rule.check(&entry("cycle")));
  OrRule neither(new FixedRule(false), new FixedRule(false));
  EXPECT_FALSE(neither.check(&entry("cycle")));
}

TEST_F(RuleTest, AndOfSevenPartsShowsEveryPart) {
  // Only the seventh part refuses, so the result is false only if the last place is checked as
  // well.
  AndRule rule(new FixedRule(true), new FixedRule(true), new FixedRule(true), new FixedRule(true),
               new FixedRule(true), new FixedRule(true), new FixedRule(false));
  EXPECT_STREQ("(yes) AND (yes) AND (yes) AND (yes) AND (yes) AND (yes) AND (no)",
               rule.toString().cStr());
  EXPECT_FALSE(rule.check(&entry("cycle")));
  // A null part in the middle is skipped in the text and in the check, and the part after it still
  // counts.
  AndRule skipping(new FixedRule(true), new FixedRule(true), nullptr, new FixedRule(true));
  EXPECT_STREQ("(yes) AND (yes) AND (yes)", skipping.toString().cStr());
  EXPECT_TRUE(skipping.check(&entry("cycle")));
}

TEST_F(RuleTest, AndStopsAtTheFirstRefusalAndOrAtTheFirstAcceptance) {
  int checks = 0;
  // All three parts share one counter. The first one refuses, so the other two are never asked and
  // the count stays at 1.
  AndRule both(new FixedRule(false, nullptr, &checks), new FixedRule(true, nullptr, &checks),
               new FixedRule(true, nullptr, &checks));
  EXPECT_FALSE(both.check(&entry("cycle")));
  EXPECT_EQ(1, checks);

  checks = 0;
  // The first part refuses and the second accepts: two checks, and the third part is not reached.
  OrRule either(new FixedRule(false, nullptr, &checks), new FixedRule(true, nullptr, &checks),
                new FixedRule(true, nullptr, &checks));
  EXPECT_TRUE(either.check(&entry("cycle")));
  EXPECT_EQ(2, checks);
}

TEST_F(RuleTest, CompositesDestroyTheirParts) {
  // Declared outside the inner blocks because the parts write to it while the composite is being
  // destroyed.
  int destroyed = 0;
  {
    // Three real parts with four empty places between them; the last one must be destroyed despite
    // the gap.
    AndRule rule(new FixedRule(true, &destroyed), new FixedRule(true, &destroyed), nullptr,
                 nullptr, nullptr, nullptr, new FixedRule(true, &destroyed));
  }
  EXPECT_EQ(3, destroyed);
  destroyed = 0;
  {
    OrRule rule(new FixedRule(true, &destroyed), new FixedRule(true, &destroyed),
                new FixedRule(true, &destroyed), new FixedRule(true, &destroyed),
                new FixedRule(true, &destroyed));
  }
  EXPECT_EQ(5, destroyed);
  // The outer negation destroys the inner one, which destroys the fixed rule; a count of 1 shows
  // that this happens exactly once.
  destroyed = 0;
  { NotRule rule(new NotRule(new FixedRule(true, &destroyed))); }
  EXPECT_EQ(1, destroyed);
}

TEST_F(RuleTest, PartsAreCheckedWhateverTheirActiveFlag) {
  // The raw pointer stays usable only while the negation that owns it is alive.
  Rule* inner = new TypeRule(LogEntry::EVENT_LOG_ENTRY);
  NotRule rule(inner);
  inner->deactivate();
  EXPECT_FALSE(inner->isActive());
  // The inactive inner rule still accepts the event, and the negation turns that into a refusal.
  EXPECT_FALSE(rule.check(&entry("cycle")));
  EXPECT_TRUE(rule.check(&entry("debug")));
}

TEST_F(RuleTest, RulesStartActiveAndToggle) {
  TypeRule rule(LogEntry::DATA_LOG_ENTRY);
  EXPECT_TRUE(rule.isActive());
  rule.deactivate();
  EXPECT_FALSE(rule.isActive());
  // Rules do not consult their own flag in check, so whoever wants to honour it must ask isActive
  // first.
  EXPECT_TRUE(rule.check(&entry("depth write"))) << "the flag is the association's business";
  rule.activate();
  EXPECT_TRUE(rule.isActive());
}

TEST_F(RuleTest, StartRuleComparesOverItsOwnLength) {
  SyslogStartRule rule(Str("Started mission"));
  EXPECT_TRUE(rule.check(&entry("debug"))) << "Started mission Default";
  // "Started" has 7 characters and the start has 15, so a message that is itself a prefix of the
  // start does not match.
  EXPECT_FALSE(rule.check(&entry("critical"))) << "Started: shorter than the start";
}

// ---- data names ----

TEST_F(RuleTest, DataNameRuleLooksAgainOnlyWhenTheSlateGrows) {
  // A rule may be made for a name the slate does not know yet; it refuses entries until the name
  // is found.
  DataNameRule rule(Str("Nav.heading"), true);
  // An accessor of the element, kept outside the slate so that the count stays put.
  DataAccess heading(NAV, 0x14, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8,
                     DataAccessor::DATA_WRITER, 7);
  DataEntry write(&heading, nullptr, WHEN, false, true);
  EXPECT_FALSE(rule.check(&write));

  // The identifier appears, but the slate's count does not change: no new look-up.
  element(0x14, "Nav", "heading");
  // The name could be resolved by now, but the rule remembers the slate's count from its failed
  // look-up and does not search again while that is unchanged.
  EXPECT_FALSE(rule.check(&write));

  // An accessor record makes the count grow: the name is found now.
  access(4, 0x14, DataAccess::NO_CODE, DataAccessor::DATA_READER);
  // The record just added only raises the count. It is a reader with its own code, and the entry
  // still uses the writer from above: they match through the element code 0x14.
  EXPECT_TRUE(rule.check(&write));
  // Finding the name must not make the rule accept other elements: this entry carries 0x12.
  EXPECT_FALSE(rule.check(&entry("depth write")));
}

TEST_F(RuleTest, DataNameRuleKeepsTheCodeItFound) {
  DataNameRule rule(Str("Nav.depth"), true);
  // After this check the name is resolved to 0x12. The check below has to work from that stored
  // code, since an emptied slate can no longer supply it.
  EXPECT_TRUE(rule.check(&entry("depth write")));
  // Once found, the code stays even when the slate forgets the name.
  Slate::ClearDirectory();
  EXPECT_TRUE(rule.check(&entry("depth write")));
}

TEST_F(RuleTest, UniversalNameAcceptsOnlyTheBestSource) {
  // Both depth writes go through the same access record and so carry the same universal; only the
  // best-source flag can tell them apart.
  DataNameRule writes(Str("testDepth"), true);
  EXPECT_TRUE(writes.check(&entry("depth write best")));
  EXPECT_FALSE(writes.check(&entry("depth write"))) << "not the best source";
  EXPECT_FALSE(writes.check(&entry("depth read best"))) << "a read";
  DataNameRule reads(Str("testDepth"), false);
  // The same entry that was refused as a write is accepted once the rule asks for reads.
  EXPECT_TRUE(reads.check(&entry("depth read best")));
}

TEST_F(RuleTest, DataRulesTolerateEntriesWithoutAccessRecord) {
  // The entry is built with true as its last argument but has no access record. It still counts as
  // no write, so the write rule relies on the record and not on that argument. The name rule
  // refuses it even for reads, as there is no element code to compare.
  DataEntry orphan(nullptr, nullptr, WHEN, true, true);
  EXPECT_FALSE(DataWriteRule(true).check(&orphan));
  EXPECT_TRUE(DataWriteRule(false).check(&orphan));
  EXPECT_FALSE(DataNameRule(Str("Nav.depth"), false).check(&orphan));
}

}  // namespace
