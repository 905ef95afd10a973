/*
 * Checks which entries a FilterLogWriter passes to its output, how often, and with which index and
 * unit. The fixture decodes a small directory into the static Slate, a filter is built from lists
 * of names, and an entry given to write() is matched against them by its codes. RecordingFilter
 * notes the dispatch calls inside the filter and RecordingLogWriter notes what arrives downstream.
 * The directory must be in place before an entry is made from it. A filter holds a share in its
 * output, so the tests count deletions as well.
 */
#include "writers/FilterLogWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "dispatch/LogQueue.h"
#include "support/DirectoryLog.h"
#include "support/MemoryStreams.h"
#include "support/RecordingLogWriter.h"
#include "units/Units.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::DirectoryLog;
using testing_support::MemoryOutStream;
using testing_support::RecordingLogWriter;

namespace {

const Timestamp WHEN(1600000000, 0);

// Access codes of the directory below.
constexpr unsigned short NAV_DEPTH = 7;   // Nav writes Nav.depth, a source of universal depth
constexpr unsigned short CTD_TEMP = 4;    // Ctd writes Ctd.temp, no universal
constexpr unsigned short CTD_DEPTH = 9;   // Ctd writes Ctd.depth, a source of universal depth

// A filter that records the dispatch calls it makes before doing what the base class does.
class RecordingFilter : public FilterLogWriter {
public:
  // The index is the position in the variable list, or in the attribute list for an attribute, and
  // -1 for a cycle start, which belongs to no variable. The entry is only pointed to and stays
  // with the test.
  struct Call {
    char kind;  // 'c' cycle start, 'd' data, 'a' attribute
    const LogEntry* entry;
    int index;
    const Unit* unit;
  };

  using FilterLogWriter::FilterLogWriter;

  // The overrides record first and forward second, so nested calls appear in the order they are
  // entered: the base writeAtt calls writeData, which gives 'a' and then 'd'.
  unsigned writeCycleStart(const EventEntry* entry) override {
    calls.push_back(Call{'c', entry, -1, nullptr});
    return FilterLogWriter::writeCycleStart(entry);
  }
  unsigned writeData(const DataEntry* entry, int index, const Unit* unit) override {
    calls.push_back(Call{'d', entry, index, unit});
    return FilterLogWriter::writeData(entry, index, unit);
  }
  unsigned writeAtt(const DataEntry* entry, int index, const Unit* unit) override {
    calls.push_back(Call{'a', entry, index, unit});
    return FilterLogWriter::writeAtt(entry, index, unit);
  }

  // Whether variable `index` was resolved as a universal.
  bool universal(int index) const { return isUniversal_[index]; }

  std::vector<Call> calls;
};

class FilterLogWriterTest : public ::testing::Test {
protected:
  // Slate is static, so whatever an earlier test left in it is cleared first.
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryLog log;
    // Accesses refer to names and elements by code. Access 9, for one, ties source 5, which is
    // Ctd, to element 0x13 and to 0x20 as its universal. Two names, four elements and three
    // accesses make the nine entries expected below.
    log.name("Nav", 3)
        .name("Ctd", 5)
        .element(0x12, "Nav", "depth")
        .element(0x10, "Ctd", "temp")
        .element(0x13, "Ctd", "depth")
        .element(0x20, "", "depth")
        .access(NAV_DEPTH, 3, 0x12, 0x20, &Units::METER, DOUBLE8, 8)
        .access(CTD_TEMP, 5, 0x10, ElementURI::NO_CODE, &Units::KELVIN, FLOAT4, 4)
        .access(CTD_DEPTH, 5, 0x13, 0x20, &Units::METER, DOUBLE8, 8);
    ASSERT_EQ(log.decodeIntoSlate(), 9);
    // Marks the directory as read, so a name the filter cannot find is not looked up again until
    // resetInputs().
    Slate::DirectoryRead_ = true;
    output_ = new RecordingLogWriter(&deletions_);
    output_->setOutStream(out_);
    output_->payload = "x";
  }
  void TearDown() override {
    // Filters are locals of the test body and are gone by now. If one of them owned output_, the
    // count is no longer 0 and a delete here would be a second one.
    if (deletions_ == 0) delete output_;  // a test that gave it to no filter
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // The access code must be in the directory at the time of the call. The value is 1.0 m whatever
  // the code, even for Ctd.temp, because these tests look at dispatch and not at values.
  std::unique_ptr<DataEntry> data(unsigned short accessCode, bool best) {
    DataAccess* access = Slate::GetDataAccess(accessCode);
    EXPECT_NE(access, nullptr);
    return std::make_unique<DataEntry>(access, Units::METER.dataValue(1.0, DOUBLE8), WHEN, best,
                                       true);
  }
  static EventEntry CycleStart(const Timestamp& when) {
    return EventEntry(when, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE,
                      0.0);
  }

  MemoryOutStream out_;
  RecordingLogWriter* output_ = nullptr;  // owned by the filter it is given to
  int deletions_ = 0;
};

// The entry matches "Nav.depth" by its element and "depth" by its universal, so it is passed on
// once for each list position. write() returns the sum of both passes, each of which counts 1
// here.
TEST_F(FilterLogWriterTest, BestSourceOfAListedUniversalFeedsBothVariables) {
  NameList vars{"Nav.depth", "depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  auto entry = data(NAV_DEPTH, true);
  EXPECT_EQ(filter.write(entry.get(), nullptr), 2u);
  ASSERT_EQ(filter.calls.size(), 2u);
  EXPECT_EQ(filter.calls[0].kind, 'd');
  EXPECT_EQ(filter.calls[0].index, 0);
  EXPECT_EQ(filter.calls[1].kind, 'd');
  EXPECT_EQ(filter.calls[1].index, 1);
  ASSERT_EQ(output_->calls.size(), 2u);
  EXPECT_EQ(output_->calls[0].entry, entry.get());
  EXPECT_EQ(output_->calls[1].entry, entry.get());
  EXPECT_FALSE(filter.universal(0));
  EXPECT_TRUE(filter.universal(1));
}

// A listed element is matched whatever the best flag says, a universal only by an entry marked
// best. Ctd.depth is not listed itself, so it reaches index 1 as the best source and otherwise
// goes nowhere.
TEST_F(FilterLogWriterTest, DispatchByElementAndBestFlag) {
  struct Row {
    const char* what;
    unsigned short access;
    bool best;
    std::vector<int> indices;
  };
  const Row rows[] = {
      {"listed element, not best", NAV_DEPTH, false, {0}},
      {"listed element, best", NAV_DEPTH, true, {0, 1}},
      {"unlisted element, best source of the universal", CTD_DEPTH, true, {1}},
      {"unlisted element, not best", CTD_DEPTH, false, {}},
      {"unlisted element without universal", CTD_TEMP, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NameList vars{"Nav.depth", "depth"};
    // Each row has its own output, which its filter deletes. The fixture's output_ stays unused
    // and is left to TearDown.
    auto* output = new RecordingLogWriter();
    output->setOutStream(out_);
    output->payload = "x";
    RecordingFilter filter(output, vars.count(), vars.get(), nullptr, false);
    auto entry = data(row.access, row.best);
    EXPECT_EQ(filter.write(entry.get(), nullptr), row.indices.size());
    std::vector<int> indices;
    for (const auto& call : filter.calls) indices.push_back(call.index);
    EXPECT_EQ(indices, row.indices);
    EXPECT_EQ(output->calls.size(), row.indices.size());
  }
}

// The entry is marked best but its access has no universal, so NO_CODE must not match a list
// position.
TEST_F(FilterLogWriterTest, UnlistedElementYieldsNothingDownstream) {
  NameList vars{"Nav.depth"};
  FilterLogWriter filter(output_, vars.count(), vars.get(), nullptr, true);
  auto entry = data(CTD_TEMP, true);
  EXPECT_EQ(filter.write(entry.get(), nullptr), 0u);
  EXPECT_TRUE(output_->calls.empty());
  EXPECT_EQ(out_.bytes(), "");
}

// Names that are not found keep their place, so Nav.depth has index 1 and the index still fits the
// caller's own list.
TEST_F(FilterLogWriterTest, UnknownNamesAreIgnored) {
  NameList vars{"No.such", "Nav.depth", "nothing"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  auto entry = data(NAV_DEPTH, true);
  EXPECT_EQ(filter.write(entry.get(), nullptr), 1u);
  ASSERT_EQ(filter.calls.size(), 1u);
  EXPECT_EQ(filter.calls[0].index, 1);
}

// An element maps to a single position and the later one replaces the earlier, so the entry is
// passed on once and index 0 gets nothing.
TEST_F(FilterLogWriterTest, NameListedTwiceMapsToItsLastIndex) {
  NameList vars{"Nav.depth", "Nav.depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  auto entry = data(NAV_DEPTH, false);
  filter.write(entry.get(), nullptr);
  ASSERT_EQ(filter.calls.size(), 1u);
  EXPECT_EQ(filter.calls[0].index, 1);
}

// The first cycle start is held back and the later ones are passed on. The unit given with the
// third is dropped on the way, so the output sees nullptr.
TEST_F(FilterLogWriterTest, ThreeCycleStartsPassTwo) {
  NameList vars{"Nav.depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, true);
  EventEntry first = CycleStart(WHEN);
  EventEntry second = CycleStart(Timestamp(1600000001, 0));
  EventEntry third = CycleStart(Timestamp(1600000002, 0));
  EXPECT_EQ(filter.write(&first, nullptr), 0u);
  EXPECT_EQ(filter.write(&second, nullptr), 1u);
  EXPECT_EQ(filter.write(&third, &Units::METER), 1u);
  ASSERT_EQ(filter.calls.size(), 2u);
  EXPECT_EQ(filter.calls[0].entry, &second);
  EXPECT_EQ(filter.calls[1].entry, &third);
  ASSERT_EQ(output_->calls.size(), 2u);
  EXPECT_EQ(output_->calls[1].unit, nullptr);
}

TEST_F(FilterLogWriterTest, CycleStartsAreHeldBackWithoutPassCycleStarts) {
  NameList vars{"Nav.depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  for (int i = 0; i < 3; ++i) {
    EventEntry start = CycleStart(Timestamp(1600000000 + i, 0));
    EXPECT_EQ(filter.write(&start, nullptr), 0u);
  }
  EXPECT_TRUE(filter.calls.empty());
  EXPECT_TRUE(output_->calls.empty());
}

// Cycle starts are let through here, so the event is refused for its kind and not for the flag. A
// null entry yields 0 as well.
TEST_F(FilterLogWriterTest, OtherEntriesAreNotPassedOn) {
  NameList vars{"Nav.depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, true);
  EventEntry loaded(WHEN, 3, true);
  EXPECT_EQ(filter.write(&loaded, nullptr), 0u);
  EXPECT_EQ(filter.write(nullptr, nullptr), 0u);
  EXPECT_TRUE(output_->calls.empty());
}

TEST_F(FilterLogWriterTest, ResetInputsRemapsAgainstTheNextDirectory) {
  NameList vars{"Nav.depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  EXPECT_EQ(output_->resets, 1);  // the constructor resets too
  auto before = data(NAV_DEPTH, false);
  EXPECT_EQ(filter.write(before.get(), nullptr), 1u);

  // The next input numbers the same names differently.
  Slate::ClearDirectory();
  DirectoryLog next;
  // Nav.depth moves from element 0x12 to 0x40, so the code the filter kept no longer matches.
  next.name("Nav", 8)
      .element(0x40, "Nav", "depth")
      .access(21, 8, 0x40, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
  ASSERT_EQ(next.decodeIntoSlate(), 3);
  Slate::DirectoryRead_ = true;
  auto after = data(21, false);
  EXPECT_EQ(filter.write(after.get(), nullptr), 0u);  // still mapped by the old codes

  // Drops the old codes, so the next write looks the names up again, and passes the reset on to
  // the output, whose count goes from 1 to 2.
  filter.resetInputs();
  EXPECT_EQ(output_->resets, 2);
  EXPECT_EQ(filter.write(after.get(), nullptr), 1u);
  ASSERT_EQ(filter.calls.size(), 2u);
  EXPECT_EQ(filter.calls[1].entry, after.get());
  EXPECT_EQ(filter.calls[1].index, 0);
}

// While DirectoryRead_ is false, a missing name may still turn up, so a later write tries again.
// Late.x is unknown at the first write and is found at the second, after the directory has grown.
TEST_F(FilterLogWriterTest, LookUpIsRepeatedWhileNoDirectoryWasRead) {
  Slate::DirectoryRead_ = false;
  NameList vars{"Nav.depth", "Late.x"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  auto early = data(NAV_DEPTH, false);
  filter.write(early.get(), nullptr);

  DirectoryLog more;
  more.element(0x30, "Late", "x").access(11, 3, 0x30, ElementURI::NO_CODE, &Units::METER,
                                          DOUBLE8, 8);
  ASSERT_EQ(more.decodeIntoSlate(), 2);
  auto late = data(11, false);
  EXPECT_EQ(filter.write(late.get(), nullptr), 1u);
  ASSERT_EQ(filter.calls.size(), 2u);
  EXPECT_EQ(filter.calls[1].index, 1);
}

// The steps are those of the test above, but SetUp left DirectoryRead_ true. The name missing at
// the first write then counts as final, and only resetInputs() makes the filter look for it again.
TEST_F(FilterLogWriterTest, NamesUnknownAfterADirectoryWasReadAreNotLookedUpAgain) {
  NameList vars{"Nav.depth", "Late.x"};
  RecordingFilter filter(output_, vars.count(), vars.get(), nullptr, false);
  auto early = data(NAV_DEPTH, false);
  filter.write(early.get(), nullptr);

  DirectoryLog more;
  more.element(0x30, "Late", "x").access(11, 3, 0x30, ElementURI::NO_CODE, &Units::METER,
                                          DOUBLE8, 8);
  ASSERT_EQ(more.decodeIntoSlate(), 2);
  auto late = data(11, false);
  EXPECT_EQ(filter.write(late.get(), nullptr), 0u);
  filter.resetInputs();
  EXPECT_EQ(filter.write(late.get(), nullptr), 1u);
}

// The caller's unit comes first, then the one named for the variable, then nullptr, which stands
// for the recorded unit. A name may be the short or the long form.
TEST_F(FilterLogWriterTest, UnitsComeFromTheNamesOrTheCaller) {
  struct Row {
    const char* unitName;
    const Unit* given;
    const Unit* expected;
  };
  const Row rows[] = {
      {"cm", nullptr, &Units::CENTIMETER},
      {"centimeter", nullptr, &Units::CENTIMETER},
      {"furlongs per fortnight", nullptr, nullptr},  // unknown: the recorded unit
      {nullptr, nullptr, nullptr},
      {"cm", &Units::METER, &Units::METER},  // the caller's unit wins
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unitName != nullptr ? row.unitName : "(none)");
    NameList vars{"Nav.depth"};
    // The unit list is passed without a count of its own and runs parallel to the variables, so it
    // needs a place for each of them. A null place names no unit.
    NameList units{row.unitName};
    auto* output = new RecordingLogWriter();
    RecordingFilter filter(output, vars.count(), vars.get(), units.get(), false);
    auto entry = data(NAV_DEPTH, false);
    filter.write(entry.get(), row.given);
    ASSERT_EQ(output->calls.size(), 1u);
    EXPECT_EQ(output->calls[0].unit, row.expected);
  }
}

// Attributes have their own list and indices, and the unit names belong to the variables.
// Nav.depth therefore goes out in centimeters as a variable and with the caller's unit, here
// nullptr, as an attribute.
TEST_F(FilterLogWriterTest, AttributesGoThroughWriteAttWithTheCallersUnit) {
  NameList vars{"Nav.depth"};
  NameList units{"cm"};
  NameList atts{"Ctd.temp", "Nav.depth"};
  RecordingFilter filter(output_, vars.count(), vars.get(), units.get(), false, atts.count(),
                         atts.get());
  auto temp = data(CTD_TEMP, false);
  // The output is reached once and so the result is 1, though two calls are recorded on the way.
  EXPECT_EQ(filter.write(temp.get(), nullptr), 1u);
  ASSERT_EQ(filter.calls.size(), 2u);
  EXPECT_EQ(filter.calls[0].kind, 'a');
  EXPECT_EQ(filter.calls[0].index, 0);
  EXPECT_EQ(filter.calls[0].unit, nullptr);
  EXPECT_EQ(filter.calls[1].kind, 'd');  // the base writeAtt goes through writeData
  EXPECT_EQ(filter.calls[1].index, 0);

  // An element that is both a variable and an attribute is passed on for each.
  filter.calls.clear();
  auto depth = data(NAV_DEPTH, false);
  EXPECT_EQ(filter.write(depth.get(), nullptr), 2u);
  ASSERT_EQ(filter.calls.size(), 3u);
  EXPECT_EQ(filter.calls[0].kind, 'd');
  EXPECT_EQ(filter.calls[0].unit, &Units::CENTIMETER);
  EXPECT_EQ(filter.calls[1].kind, 'a');
  EXPECT_EQ(filter.calls[1].index, 1);
  EXPECT_EQ(filter.calls[1].unit, nullptr);
}

TEST_F(FilterLogWriterTest, HeaderFooterCycleEndAndConfigAreForwarded) {
  output_->header = "H";
  output_->footer = "F";
  {
    NameList vars{"Nav.depth"};
    FilterLogWriter filter(output_, vars.count(), vars.get(), nullptr, false);
    // The filter registers itself as a parent when it is built. As the only one it deletes the
    // output at the end of this block, so output_ must not be used after it.
    EXPECT_EQ(output_->getParentCount(), 1);
    EXPECT_EQ(filter.writeHeader(), 1u);
    filter.endCycle();
    EXPECT_EQ(filter.writeFooter(), 1u);
    Logger logger("test");
    filter.config(logger);
    EXPECT_EQ(output_->headers, 1);
    EXPECT_EQ(output_->endCycles, 1);
    EXPECT_EQ(output_->footers, 1);
  }
  EXPECT_EQ(deletions_, 1);
}

TEST_F(FilterLogWriterTest, WithoutOutputNothingIsWritten) {
  // This raises deletions_ to 1, which keeps TearDown from deleting the output again.
  delete output_;
  output_ = nullptr;
  NameList vars{"Nav.depth"};
  FilterLogWriter filter(nullptr, vars.count(), vars.get(), nullptr, true);
  EXPECT_EQ(filter.writeHeader(), 0u);
  EXPECT_EQ(filter.writeFooter(), 0u);
  filter.endCycle();
  auto entry = data(NAV_DEPTH, true);
  EXPECT_EQ(filter.write(entry.get(), nullptr), 0u);
  EventEntry first = CycleStart(WHEN);
  // The second cycle start is the one that would be passed on, so it is the one that meets the
  // null output.
  EventEntry second = CycleStart(Timestamp(1600000001, 0));
  filter.write(&first, nullptr);
  EXPECT_EQ(filter.write(&second, nullptr), 0u);
}

TEST_F(FilterLogWriterTest, SharedOutputOutlivesTheFilter) {
  // The test takes a share of its own, so the end of the filter leaves the output alive, and
  // Release() gives up the last share and deletes it.
  output_->addParent();
  {
    NameList vars{"Nav.depth"};
    FilterLogWriter filter(output_, vars.count(), vars.get(), nullptr, false);
  }
  EXPECT_EQ(deletions_, 0);
  LogWriter::Release(output_);
  EXPECT_EQ(deletions_, 1);
}

}  // namespace
