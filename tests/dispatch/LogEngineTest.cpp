/*
 * Drives LogEngine and LogAssociation with writers and rules that record what reaches them. An
 * entry comes in through processEntry or from a LogQueue through processQueue; each association
 * asks its rule, if it has one, before the entry goes to its writer. The writers note calls,
 * footers and cycle ends, while plain int counters, passed in by pointer, outlive the objects and
 * show when a writer or rule was deleted. Writers are shared by parent count and rules belong to
 * one association, so many tests check both the delivery and the release. The clock offset and the
 * count of destroyed entries are static, so the fixture handles them around each test.
 */
#include "dispatch/LogEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "dispatch/EntryRules.h"
#include "dispatch/LogAssociation.h"
#include "format/LogEntry.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "dispatch/Rule.h"
#include "support/RecordingLogWriter.h"
#include "support/TestLogEntry.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::RecordingLogWriter;
using testing_support::TestLogEntry;

// A rule whose answer is set by the test; it counts its checks and its destruction.
class FixedRule : public Rule {
public:
  // The counter is optional: with the default null pointer the destructor counts nothing. When
  // given, it must outlive the rule.
  explicit FixedRule(bool accepts, int* deletions = nullptr)
      : accepts_(accepts), deletions_(deletions) {}
  ~FixedRule() override {
    if (deletions_ != nullptr) ++*deletions_;
  }
  // The count goes up before the entry is looked at, so a test that finds zero checks knows the
  // rule was never asked, not just that it refused.
  bool check(const LogEntry* entry) override {
    ++checks;
    return entry != nullptr && accepts_;
  }
  Str toString() const override { return Str("fixed"); }

  int checks = 0;

private:
  bool accepts_;
  int* deletions_;
};

// Notes its id in a shared list for every call, to show the order of the associations.
class OrderWriter : public RecordingLogWriter {
public:
  // The list is held by reference and is still written to when the engine's destructor makes the
  // writers write their footers. Declare the vector before the engine, so that it is destroyed
  // after it.
  OrderWriter(int id, std::vector<int>& order) : id_(id), order_(order) {}
  unsigned write(const LogEntry* entry, const Unit* unit) override {
    order_.push_back(id_);
    return RecordingLogWriter::write(entry, unit);
  }
  unsigned writeFooter() override {
    order_.push_back(id_);
    return RecordingLogWriter::writeFooter();
  }
  void resetInputs() override {
    order_.push_back(id_);
    RecordingLogWriter::resetInputs();
  }
  // Only the id is noted here; unlike the other overrides, this one doesn't pass the call on to
  // the recording base.
  void config(Logger&) override { order_.push_back(id_); }

private:
  int id_;
  std::vector<int>& order_;
};

// Moves the clock ahead by `step` on every write, so that a time limit runs out after a known
// number of entries.
class ClockStepWriter : public RecordingLogWriter {
public:
  explicit ClockStepWriter(const Timespan& step) : step_(step) {}
  unsigned write(const LogEntry* entry, const Unit* unit) override {
    // The step is added to the current reading, so it accumulates: with a step of 10 s, three
    // writes put the clock 30 s ahead. The fixture's TearDown puts the offset back.
    Timestamp::SetNow(Timestamp::Now() + step_);
    return RecordingLogWriter::write(entry, unit);
  }

private:
  Timespan step_;
};

class LogEngineTest : public ::testing::Test {
protected:
  // Destroyed_ is static and would otherwise carry the count of the previous test into the exact
  // comparisons made here.
  void SetUp() override {
    TestLogEntry::Destroyed_ = 0;
    savedOffset_ = Timestamp::TimeOffset_;
  }
  // Restoring the offset keeps a clock moved by ClockStepWriter from leaking into later tests of
  // the same process.
  void TearDown() override { Timestamp::TimeOffset_ = savedOffset_; }

  // Entries meant for a queue come from the heap, because processQueue deletes what it takes out.
  // With processEntry the caller keeps the entry and must delete it.
  static TestLogEntry* Entry(int id, LogEntry::Type type = LogEntry::DATA_LOG_ENTRY) {
    return new TestLogEntry(type, Timestamp(1600000000, 0), id);
  }

  Timespan savedOffset_;
};

TEST_F(LogEngineTest, AssociationWithoutRuleReceivesEveryKind) {
  const LogEntry::Type kinds[] = {LogEntry::EVENT_LOG_ENTRY, LogEntry::DIRECTORY_LOG_ENTRY,
                                  LogEntry::DATA_LOG_ENTRY, LogEntry::SYSLOG_LOG_ENTRY,
                                  LogEntry::NOT_LOG_ENTRY};
  LogQueue queue;
  // Here and below the queue is declared before the engine: the engine's destructor still drains
  // it, so the queue has to be destroyed last.
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter;
  engine.addAssociation(writer, nullptr);
  for (LogEntry::Type kind : kinds) {
    SCOPED_TRACE(LogEntry::TypeToString(kind));
    // An entry on the stack is fine for processEntry, which doesn't take ownership.
    TestLogEntry entry(kind);
    const size_t before = writer->calls.size();
    engine.processEntry(&entry);
    ASSERT_EQ(before + 1, writer->calls.size());
    EXPECT_EQ(&entry, writer->calls.back().entry);
    // The engine hands over no unit, so the writer sees a null pointer there and must cope with
    // it.
    EXPECT_EQ(nullptr, writer->calls.back().unit);
  }
}

TEST_F(LogEngineTest, RuleSelectsTheEntries) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter;
  engine.addAssociation(writer, new TypeRule(LogEntry::SYSLOG_LOG_ENTRY));
  TestLogEntry data(LogEntry::DATA_LOG_ENTRY);
  TestLogEntry syslog(LogEntry::SYSLOG_LOG_ENTRY);
  engine.processEntry(&data);
  engine.processEntry(&syslog);
  ASSERT_EQ(1u, writer->calls.size());
  EXPECT_EQ(&syslog, writer->calls[0].entry);
}

TEST_F(LogEngineTest, InactiveRuleBlocksWhateverTheEntry) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter;
  auto* rule = new FixedRule(true);
  // The rule would accept every non-null entry, so a refusal can come only from its being
  // inactive.
  rule->deactivate();
  LogAssociation* association = engine.addAssociation(writer, rule);
  for (LogEntry::Type kind : {LogEntry::EVENT_LOG_ENTRY, LogEntry::DATA_LOG_ENTRY}) {
    TestLogEntry entry(kind);
    EXPECT_FALSE(association->matchAndProcess(&entry));
  }
  EXPECT_TRUE(writer->calls.empty());
  // The active state is looked at first and check isn't called at all. A refused entry also leaves
  // the cycle unmarked.
  EXPECT_EQ(0, rule->checks);
  EXPECT_FALSE(association->wroteInCycle());

  rule->activate();
  TestLogEntry entry;
  EXPECT_TRUE(association->matchAndProcess(&entry));
  EXPECT_EQ(1u, writer->calls.size());
}

TEST_F(LogEngineTest, InactiveWriterReceivesNothing) {
  auto* writer = new RecordingLogWriter;
  auto* rule = new FixedRule(true);
  LogAssociation association(writer, rule);
  writer->deactivate();
  TestLogEntry entry;
  EXPECT_FALSE(association.matchAndProcess(&entry));
  EXPECT_TRUE(writer->calls.empty());
  // An inactive writer ends the matter before the rule is asked, which matters for rules that
  // count or keep state in check.
  EXPECT_EQ(0, rule->checks);
  association.endCycle();
  // Nothing was written, so endCycle has nothing to pass on to the writer.
  EXPECT_EQ(0, writer->endCycles);
}

TEST_F(LogEngineTest, NullEntryAndNullWriterAreRefused) {
  auto* writer = new RecordingLogWriter;
  LogAssociation association(writer, nullptr);
  // There is no rule here to turn the null entry away, so the association itself must do so before
  // it reaches the writer.
  EXPECT_FALSE(association.matchAndProcess(nullptr));
  EXPECT_TRUE(writer->calls.empty());

  // The rule accepts, so it is the missing writer that makes the match fail. The calls that follow
  // must each do nothing rather than follow the null pointer.
  LogAssociation withoutWriter(nullptr, new FixedRule(true));
  TestLogEntry entry;
  EXPECT_FALSE(withoutWriter.matchAndProcess(&entry));
  withoutWriter.endCycle();
  withoutWriter.writeFooter();
  withoutWriter.resetInputs();
  Logger logger("EngineTest");
  withoutWriter.configLogWriter(logger);
  EXPECT_EQ(nullptr, withoutWriter.getWriter());
}

TEST_F(LogEngineTest, WriterResultIsNotExamined) {
  auto* writer = new RecordingLogWriter;
  // A write that reports zero bytes still counts as a match and still marks the cycle as written.
  writer->reportedBytes = 0;
  LogAssociation association(writer, nullptr);
  TestLogEntry entry;
  EXPECT_TRUE(association.matchAndProcess(&entry));
  EXPECT_TRUE(association.wroteInCycle());
}

TEST_F(LogEngineTest, AssociationOwnsItsRuleAndSharesItsWriter) {
  int writerDeletions = 0;
  int ruleDeletions = 0;
  auto* writer = new RecordingLogWriter(&writerDeletions);
  {
    LogAssociation association(writer, new FixedRule(true, &ruleDeletions));
    // A new writer starts without parents; the association adds the first share. That share is the
    // only one, so the end of the scope deletes the writer together with the rule.
    EXPECT_EQ(1, writer->getParentCount());
    EXPECT_NE(nullptr, association.getRule());
  }
  EXPECT_EQ(1, ruleDeletions);
  EXPECT_EQ(1, writerDeletions);
}

TEST_F(LogEngineTest, SharedWriterGoesWithTheLastAssociation) {
  int deletions = 0;
  auto* writer = new RecordingLogWriter(&deletions);
  auto* first = new LogAssociation(writer, nullptr);
  auto* second = new LogAssociation(writer, new FixedRule(true));
  EXPECT_EQ(2, writer->getParentCount());
  delete first;
  // Dropping one of two shares takes the count from 2 to 1 and must leave the writer usable for
  // the second association.
  EXPECT_EQ(0, deletions);
  EXPECT_EQ(1, writer->getParentCount());
  delete second;
  EXPECT_EQ(1, deletions);
}

TEST_F(LogEngineTest, SetWriterMovesTheShare) {
  int oldDeletions = 0;
  int newDeletions = 0;
  auto* oldWriter = new RecordingLogWriter(&oldDeletions);
  auto* newWriter = new RecordingLogWriter(&newDeletions);
  {
    LogAssociation association(oldWriter, nullptr);
    // Giving up the old share before taking the new one would bring the count from 1 to 0 and
    // delete the very writer being set.
    association.setWriter(oldWriter);  // the same writer again keeps its single share
    EXPECT_EQ(1, oldWriter->getParentCount());
    EXPECT_EQ(0, oldDeletions);
    // The old writer loses its last share and is deleted at once, not when the association goes.
    association.setWriter(newWriter);
    EXPECT_EQ(1, oldDeletions);
    EXPECT_EQ(1, newWriter->getParentCount());
    EXPECT_EQ(newWriter, association.getWriter());
  }
  EXPECT_EQ(1, newDeletions);
}

TEST_F(LogEngineTest, EveryAssociationIsTriedInOrderOfAddition) {
  std::vector<int> order;
  LogQueue queue;
  LogEngine engine(queue);
  auto* refusing = new FixedRule(false);
  engine.addAssociation(new OrderWriter(1, order), nullptr);
  engine.addAssociation(new OrderWriter(2, order), refusing);
  engine.addAssociation(new OrderWriter(3, order), nullptr);
  engine.addAssociation(new OrderWriter(4, order), new FixedRule(true));
  TestLogEntry entry;
  engine.processEntry(&entry);
  // Id 2 is absent because its rule refused, yet 3 and 4 follow: neither a refusal nor an earlier
  // match stops the walk through the list. The single check shows that the refusing rule was
  // really asked.
  EXPECT_EQ((std::vector<int>{1, 3, 4}), order);
  EXPECT_EQ(1, refusing->checks);
}

TEST_F(LogEngineTest, ProcessEntryLeavesTheEntryWithTheCaller) {
  LogQueue queue;
  LogEngine engine(queue);
  engine.addAssociation(new RecordingLogWriter, nullptr);
  TestLogEntry* entry = Entry(1);
  engine.processEntry(entry);
  EXPECT_EQ(0, TestLogEntry::Destroyed_);
  delete entry;
}

TEST_F(LogEngineTest, ProcessQueueOffersAndDeletesEveryEntry) {
  LogQueue queue;
  LogEngine engine(queue);
  std::vector<int> ids;
  struct IdWriter : RecordingLogWriter {
    explicit IdWriter(std::vector<int>& idsIn) : ids(idsIn) {}
    unsigned write(const LogEntry* entry, const Unit* unit) override {
      // The cast holds because this test queues nothing but TestLogEntry objects.
      ids.push_back(static_cast<const TestLogEntry*>(entry)->getId());
      return RecordingLogWriter::write(entry, unit);
    }
    std::vector<int>& ids;
  };
  engine.addAssociation(new IdWriter(ids), nullptr);
  for (int id = 1; id <= 3; ++id) queue.push(Entry(id));
  engine.processQueue(Timespan::ZERO_TIMESPAN);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), ids);
  // Deletion comes after the entry was offered, as the writer could still read each id.
  EXPECT_EQ(3, TestLogEntry::Destroyed_);
  EXPECT_TRUE(queue.isEmpty());
}

TEST_F(LogEngineTest, EndOfCycleReachesOnlyWritersThatWrote) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* wrote = new RecordingLogWriter;
  auto* idle = new RecordingLogWriter;
  engine.addAssociation(wrote, nullptr);
  engine.addAssociation(idle, new FixedRule(false));
  TestLogEntry entry;
  // processEntry marks the association as having written but doesn't end the cycle; that is left
  // to the next processQueue.
  engine.processEntry(&entry);

  engine.processQueue(Timespan::ZERO_TIMESPAN);  // empty queue: only the end of cycle
  EXPECT_EQ(1, wrote->endCycles);
  EXPECT_EQ(0, idle->endCycles);

  // The first end of cycle cleared the mark, so a second run without a write in between adds no
  // call.
  engine.processQueue(Timespan::ZERO_TIMESPAN);  // nothing written since
  EXPECT_EQ(1, wrote->endCycles);
  EXPECT_EQ(0, idle->endCycles);
}

TEST_F(LogEngineTest, SharedWriterEndsOneCyclePerAssociationThatWrote) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter;
  engine.addAssociation(writer, new TypeRule(LogEntry::DATA_LOG_ENTRY));
  engine.addAssociation(writer, new TypeRule(LogEntry::SYSLOG_LOG_ENTRY));
  queue.push(Entry(1, LogEntry::DATA_LOG_ENTRY));
  engine.processQueue(Timespan::ZERO_TIMESPAN);
  // Only the association with the data rule wrote, so the shared writer gets one call although it
  // is associated twice.
  EXPECT_EQ(1, writer->endCycles);
  queue.push(Entry(2, LogEntry::DATA_LOG_ENTRY));
  queue.push(Entry(3, LogEntry::SYSLOG_LOG_ENTRY));
  engine.processQueue(Timespan::ZERO_TIMESPAN);
  // The second run wrote through both associations and adds two calls to the first one: 1 + 2 = 3.
  // The mark is kept per association, not per writer.
  EXPECT_EQ(3, writer->endCycles);
}

TEST_F(LogEngineTest, TimeLimitIsCheckedBeforeEachEntry) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new ClockStepWriter(Timespan(10, 0));
  engine.addAssociation(writer, nullptr);
  for (int id = 1; id <= 4; ++id) queue.push(Entry(id));

  // The first entry takes the clock 10 s ahead, beyond the limit of 5 s: the rest stays queued.
  engine.processQueue(Timespan(5, 0));
  EXPECT_EQ(1u, writer->calls.size());
  EXPECT_EQ(1, TestLogEntry::Destroyed_);
  // Running out of time doesn't skip the end of cycle for what was written before.
  EXPECT_EQ(1, writer->endCycles);
  ASSERT_FALSE(queue.isEmpty());
  // Entry 2 was only looked at, not taken out: the limit is tested before the queue gives up an
  // entry, so none is lost.
  EXPECT_EQ(2, static_cast<TestLogEntry*>(queue.peek())->getId());

  // A limit of 25 s lets three entries begin (after 0, 10 and 20 s).
  queue.push(Entry(5));
  engine.processQueue(Timespan(25, 0));
  // One entry from the first run plus entries 2, 3 and 4 from this one. The clock then stands 30 s
  // after the start of the run, past 25 s, so entry 5 stays at the front.
  EXPECT_EQ(4u, writer->calls.size());
  EXPECT_EQ(5, static_cast<TestLogEntry*>(queue.peek())->getId());

  // No limit drains the queue.
  engine.processQueue(Timespan::ZERO_TIMESPAN);
  EXPECT_EQ(5u, writer->calls.size());
  EXPECT_TRUE(queue.isEmpty());
}

TEST_F(LogEngineTest, ExpiredLimitStillEndsTheCycle) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter;
  engine.addAssociation(writer, nullptr);
  TestLogEntry entry;
  // This write sets the mark that the expired run below has to honour; the queued entry itself is
  // never offered in that run.
  engine.processEntry(&entry);
  queue.push(Entry(1));
  engine.processQueue(Timespan(-1, 0));  // no time is below a negative limit
  EXPECT_EQ(1u, writer->calls.size());
  EXPECT_FALSE(queue.isEmpty());
  EXPECT_EQ(1, writer->endCycles);
}

TEST_F(LogEngineTest, DefaultEngineDrainsTheProcessWideQueue) {
  // The process-wide queue is shared with other tests, and an entry left in it would push the
  // counts below above one.
  LogQueue::FlushQueues(true);
  LogEngine engine;
  auto* writer = new RecordingLogWriter;
  engine.addAssociation(writer, nullptr);
  LogQueue::Instance().push(Entry(7));
  engine.processQueue(Timespan::ZERO_TIMESPAN);
  EXPECT_EQ(1u, writer->calls.size());
  EXPECT_TRUE(LogQueue::Instance().isEmpty());
  EXPECT_EQ(1, TestLogEntry::Destroyed_);
}

TEST_F(LogEngineTest, RemoveAssociationOfAWriterAssociatedTwiceRemovesTheFirst) {
  int deletions = 0;
  int ruleDeletions = 0;
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter(&deletions);
  engine.addAssociation(writer, new FixedRule(true, &ruleDeletions));
  engine.addAssociation(new RecordingLogWriter, nullptr);
  engine.addAssociation(writer, new TypeRule(LogEntry::SYSLOG_LOG_ENTRY));
  EXPECT_EQ(2, writer->getParentCount());

  // The search goes by writer and stops at the first hit. The rule of that association is deleted
  // with it, while the writer drops from two shares to one and lives on.
  engine.removeAssociation(writer);
  EXPECT_EQ(2u, engine.getAssociationCount());
  EXPECT_EQ(1, ruleDeletions);
  EXPECT_EQ(0, deletions);
  EXPECT_EQ(1, writer->getParentCount());

  // What is left is the association with the syslog rule.
  TestLogEntry data(LogEntry::DATA_LOG_ENTRY);
  TestLogEntry syslog(LogEntry::SYSLOG_LOG_ENTRY);
  engine.processEntry(&data);
  engine.processEntry(&syslog);
  ASSERT_EQ(1u, writer->calls.size());
  EXPECT_EQ(&syslog, writer->calls[0].entry);

  // This takes the writer's last share and deletes it, so the pointer must not be used from here
  // on. The unrelated association in the middle is the one that remains.
  engine.removeAssociation(writer);
  EXPECT_EQ(1, deletions);
  EXPECT_EQ(1u, engine.getAssociationCount());
}

TEST_F(LogEngineTest, RemoveAssociationOfAnUnknownWriterChangesNothing) {
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter;
  engine.addAssociation(writer, nullptr);
  // This writer lives on the stack and was never associated, so the engine must not release it.
  RecordingLogWriter stranger;
  engine.removeAssociation(&stranger);
  engine.removeAssociation(nullptr);
  EXPECT_EQ(1u, engine.getAssociationCount());
  EXPECT_EQ(1, writer->getParentCount());
}

TEST_F(LogEngineTest, ResetInputsAndConfigReachEveryAssociationInOrder) {
  std::vector<int> order;
  LogQueue queue;
  LogEngine engine(queue);
  // The refusing rule is there to show that resetInputs and config bypass the rules, which decide
  // on entries only.
  engine.addAssociation(new OrderWriter(1, order), new FixedRule(false));
  engine.addAssociation(new OrderWriter(2, order), nullptr);
  engine.resetInputs();
  EXPECT_EQ((std::vector<int>{1, 2}), order);
  // Without this the second comparison would still see the ids noted by resetInputs.
  order.clear();
  Logger logger("EngineTest");
  engine.configAssociatedLogWriters(logger);
  EXPECT_EQ((std::vector<int>{1, 2}), order);
}

TEST_F(LogEngineTest, UninitializeDrainsWritesFootersAndReleasesEverything) {
  std::vector<int> order;
  int deletions = 0;
  int ruleDeletions = 0;
  LogQueue queue;
  LogEngine engine(queue);
  struct CountedOrderWriter : OrderWriter {
    CountedOrderWriter(int id, std::vector<int>& order, int* deletionsIn)
        : OrderWriter(id, order), deletions(deletionsIn) {}
    // Counts deletions through a pointer, because the writers are gone by the time the test looks.
    ~CountedOrderWriter() override { ++*deletions; }
    int* deletions;
  };
  engine.addAssociation(new CountedOrderWriter(1, order, &deletions),
                        new FixedRule(true, &ruleDeletions));
  engine.addAssociation(new CountedOrderWriter(2, order, &deletions),
                        new FixedRule(false, &ruleDeletions));
  queue.push(Entry(9));

  engine.uninitialize();
  // Writer 1 received the queued entry, then both wrote their footers in order.
  EXPECT_EQ((std::vector<int>{1, 1, 2}), order);
  EXPECT_EQ(1, TestLogEntry::Destroyed_);
  EXPECT_EQ(2, deletions);
  EXPECT_EQ(2, ruleDeletions);
  EXPECT_EQ(0u, engine.getAssociationCount());

  engine.uninitialize();  // nothing left to do
  // The associations are gone after the first call, so no footer is written twice; the destructor
  // relies on this too when the engine goes out of scope.
  EXPECT_EQ(3u, order.size());
}

TEST_F(LogEngineTest, DestructionFinishesTheWriters) {
  int deletions = 0;
  auto* writer = new RecordingLogWriter(&deletions);
  // Without this extra share the engine's destructor would delete the writer, and its records
  // could not be read afterwards.
  writer->addParent();  // kept alive by the test
  LogQueue queue;
  {
    LogEngine engine(queue);
    engine.addAssociation(writer, nullptr);
    queue.push(Entry(1));
  }
  EXPECT_EQ(1u, writer->calls.size());
  EXPECT_EQ(1, writer->footers);
  EXPECT_EQ(1, writer->endCycles);
  EXPECT_EQ(0, deletions);
  EXPECT_EQ(1, writer->getParentCount());
  // Gives back the share taken above; as the last one, it deletes the writer.
  LogWriter::Release(writer);
  EXPECT_EQ(1, deletions);
}

TEST_F(LogEngineTest, CleanupAllReleasesWithoutFooters) {
  int deletions = 0;
  LogQueue queue;
  LogEngine engine(queue);
  auto* writer = new RecordingLogWriter(&deletions);
  writer->addParent();
  engine.addAssociation(writer, nullptr);
  engine.addAssociation(writer, nullptr);
  // The writer has three shares here, one from the test and one from each association. Both
  // associations give theirs back, which leaves one, and no footer is written on this path.
  engine.cleanupAll();
  EXPECT_EQ(0u, engine.getAssociationCount());
  EXPECT_EQ(0, writer->footers);
  EXPECT_EQ(1, writer->getParentCount());
  LogWriter::Release(writer);
  EXPECT_EQ(1, deletions);
}

TEST_F(LogEngineTest, FullListRefusesAndReleasesTheAssociation) {
  LogQueue queue;
  LogEngine engine(queue);
  // Associations without writer and rule are accepted and take up a place, which makes them a
  // cheap way to fill the list to its limit of 16384.
  for (int i = 0; i < 16384; ++i) ASSERT_NE(nullptr, engine.addAssociation(nullptr, nullptr));
  int deletions = 0;
  int ruleDeletions = 0;
  // Ownership passes to the engine even when it refuses: writer and rule are deleted before the
  // call returns. A caller that gets null back must not use or delete either of them.
  EXPECT_EQ(nullptr, engine.addAssociation(new RecordingLogWriter(&deletions),
                                           new FixedRule(true, &ruleDeletions)));
  EXPECT_EQ(16384u, engine.getAssociationCount());
  EXPECT_EQ(1, deletions);
  EXPECT_EQ(1, ruleDeletions);
}

}  // namespace
