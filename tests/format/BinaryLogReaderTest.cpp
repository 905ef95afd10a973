/*
 * Feeds hand-built logs to a BinaryLogReader and checks what it passes on, counts and reports.
 * Records go from a LogBuilder into a memory stream or a scratch file; read() decodes at most one
 * per call, teaches the slate its directory records, and hands what the filters accept to a
 * LogEngine whose EntryCapture the tests inspect. Messages travel apart, through the process-wide
 * LogQueue. That queue, the slate and the time offset outlive a test, so the fixture resets them
 * around each one, and tests that decode several logs clear the slate in between.
 */
#include "format/BinaryLogReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "format/DirectoryEntry.h"
#include "dispatch/EntryRules.h"
#include "format/FileLogReader.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "support/LogBuilder.h"
#include "support/MemoryStreams.h"
#include "support/QueuedMessages.h"
#include "support/TempDir.h"
#include "io/CodedStr.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::CapturedEntry;
using testing_support::DrainMessages;
using testing_support::EntryCapture;
using testing_support::HasMessageStartingWith;
using testing_support::LogBuilder;
using testing_support::MemoryInStream;
using testing_support::TempDir;

const Timestamp T0(1600000000, 0);
const unsigned short NAV = 1;      // name code of the component that writes the data
const unsigned short MISSION = 2;  // name code of the watched component
const unsigned short OTHER = 3;
const unsigned short DEPTH = 1;  // accessor code

Timestamp At(double secondsAfterT0) { return T0 + Timespan(secondsAfterT0); }

class BinaryLogReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
    // The offset is static: it is put back in TearDown so that a test which moves the clock does
    // not shift the times seen by later tests.
    savedOffset_ = Timestamp::TimeOffset_;
    capture_ = new EntryCapture;
    capture_->addParent();  // kept until TearDown, after the engine is gone
    engine_ = std::make_unique<LogEngine>(queue_);
    engine_->addAssociation(capture_, nullptr);
  }
  void TearDown() override {
    // The engine goes first, while its queue and the capture it writes to still exist; only then
    // is the fixture's own hold on the capture given up.
    engine_.reset();
    LogWriter::Release(capture_);
    Timestamp::TimeOffset_ = savedOffset_;
    LogQueue::FlushQueues(true);
    Slate::ClearDirectory();
  }

  // The directory every test log begins with: names, the element Nav.depth and its accessor.
  static LogBuilder& Prelude(LogBuilder& log) {
    // These are six records: version, three names, element and accessor. The entry counts expected
    // below include them, so adding a record here changes those numbers.
    return log.version()
        .name(NAV, "Nav")
        .name(MISSION, "Mission")
        .name(OTHER, "Other")
        .element(0, "Nav", "depth")
        .accessor(DEPTH, NAV, 0);
  }

  // A reader writing to the test's engine.
  std::unique_ptr<BinaryLogReader> MakeReader(const Timestamp& start = Timestamp::NOT_SET_TIME,
                                              const Timestamp& end = Timestamp::NOT_SET_TIME,
                                              const Str& running = Str()) {
    // The arguments are stored in the fixture before the reader is built. The default arguments
    // are temporaries that end with the call, while the members live as long as the test. A second
    // call overwrites them, so use one reader at a time.
    start_ = start;
    end_ = end;
    running_ = running;
    // The last argument is the engine that would print messages. With null they stay in the
    // process-wide queue, where DrainMessages() finds them.
    return std::make_unique<BinaryLogReader>(logger_, start_, end_, running_, engine_.get(),
                                             nullptr);
  }

  // Calls read() until the stream is done; the sum of the results.
  static unsigned ReadAll(BinaryLogReader& reader, MemoryInStream& in) {
    reader.setInStream(in);
    unsigned total = 0;
    // A result of 0 does not prove the end of the data, because a rejected record gives 0 too.
    // Only MAX_EMPTY_READS such results in a row end the loop; a decoded record starts the count
    // again.
    for (unsigned misses = 0; misses < FileLogReader::MAX_EMPTY_READS;) {
      const unsigned count = reader.read();
      total += count;
      misses = count == 0 ? misses + 1 : 0;
    }
    return total;
  }

  // Reads `bytes` from a file through a FileLogReader, which resynchronises after damage.
  unsigned ReadFile(const std::string& bytes, BinaryLogReader* reader) {
    const std::string path = dir_.file("log");
    EXPECT_TRUE(testing_support::WriteFile(path, bytes));
    // Callers hand over a reader made with new and neither delete nor use it after this call.
    FileLogReader file(Str(path.c_str()), reader);
    const unsigned entries = file.readToEnd();
    EXPECT_EQ(entries, file.getEntriesRead());
    return entries;
  }

  // Times of the data entries that reached the capture, in the order they arrived; entries the
  // reader decoded but held back do not appear.
  std::vector<Timestamp> DataTimes() const {
    std::vector<Timestamp> times;
    for (const CapturedEntry& entry : capture_->ofType(LogEntry::DATA_LOG_ENTRY)) {
      times.push_back(entry.time);
    }
    return times;
  }

  Logger logger_{"ReaderTest"};
  LogQueue queue_;
  std::unique_ptr<LogEngine> engine_;
  EntryCapture* capture_ = nullptr;
  Timestamp start_;
  Timestamp end_;
  Str running_;
  Timespan savedOffset_;
  TempDir dir_;
};

TEST_F(BinaryLogReaderTest, PassesEveryRecordWithoutFilters) {
  LogBuilder log;
  Prelude(log)
      .cycle(T0)
      .data(DEPTH, At(0.5), 12.5)
      .syslog(At(1), NAV, Syslog::INFO, "hello")
      .run(At(2), MISSION, 1);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  // Six records of the prelude plus cycle, data, syslog and run make 10.
  EXPECT_EQ(10u, ReadAll(*reader, in));
  EXPECT_FALSE(reader->hasError());

  EXPECT_EQ(6u, capture_->ofType(LogEntry::DIRECTORY_LOG_ENTRY).size());
  EXPECT_EQ((std::vector<Timestamp>{T0, At(0.5), At(1), At(2)}), capture_->timedTimes());
  const std::vector<CapturedEntry> data = capture_->ofType(LogEntry::DATA_LOG_ENTRY);
  ASSERT_EQ(1u, data.size());
  EXPECT_NE(std::string::npos, data[0].text.find("Nav.depth=12.5")) << data[0].text;
  EXPECT_EQ(T0, reader->getFirstTime());
  EXPECT_EQ(At(2), reader->getLastTime());
}

TEST_F(BinaryLogReaderTest, OneEntryPerCallAndNothingAtTheEnd) {
  LogBuilder log;
  log.version().cycle(T0);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  reader->setInStream(in);
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(1u, capture_->entries.size());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ(2u, capture_->entries.size());
  EXPECT_EQ(0u, reader->read());
  EXPECT_FALSE(reader->hasError());
  EXPECT_EQ(0u, reader->read());
  // The list is compared whole: reaching the end of the stream, even twice, must add no message to
  // that of the version record.
  EXPECT_EQ((std::vector<std::string>{"Got version 8 from memory"}), DrainMessages());
}

TEST_F(BinaryLogReaderTest, WithoutAStreamNothingIsRead) {
  auto reader = MakeReader();
  EXPECT_FALSE(reader->isValid());
  EXPECT_EQ(0u, reader->read());
  MemoryInStream in("\x2A");
  // Validity is asked of the stream each time, not settled in setInStream(): the same reader turns
  // valid below once the stream is readable again.
  in.setReadable(false);
  reader->setInStream(in);
  EXPECT_FALSE(reader->isValid());
  EXPECT_EQ(0u, reader->read());
  in.setReadable(true);
  EXPECT_TRUE(reader->isValid());
}

TEST_F(BinaryLogReaderTest, TimeWindowBoundsAreInclusive) {
  const Timespan oneMicro(0, 1);
  struct Row {
    const char* name;
    Timestamp start;
    Timestamp end;
    std::vector<Timestamp> passed;  // times of the data entries passed
  };
  // The bounds are moved by one microsecond around the entry at 0.2 s, which shows that an entry
  // exactly on a bound passes. The last row runs from 0.200001 s to 0.299999 s and so falls
  // between two entries.
  const Row rows[] = {
      {"no window", Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME, {At(0.1), At(0.2), At(0.3)}},
      {"start at an entry", At(0.2), Timestamp::NOT_SET_TIME, {At(0.2), At(0.3)}},
      {"start just after it", At(0.2) + oneMicro, Timestamp::NOT_SET_TIME, {At(0.3)}},
      {"start just before it", At(0.2) - oneMicro, Timestamp::NOT_SET_TIME, {At(0.2), At(0.3)}},
      {"end at an entry", Timestamp::NOT_SET_TIME, At(0.2), {At(0.1), At(0.2)}},
      {"end just before it", Timestamp::NOT_SET_TIME, At(0.2) - oneMicro, {At(0.1)}},
      {"end just after it", Timestamp::NOT_SET_TIME, At(0.2) + oneMicro, {At(0.1), At(0.2)}},
      {"both at one entry", At(0.2), At(0.2), {At(0.2)}},
      {"empty window", At(0.2) + oneMicro, At(0.3) - oneMicro, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row decodes the prelude again, so the directory and the entries of the row before must
    // go first.
    Slate::ClearDirectory();
    capture_->entries.clear();
    LogBuilder log;
    Prelude(log)
        .cycle(T0)
        .data(DEPTH, At(0.1), 1)
        .data(DEPTH, At(0.2), 2)
        .data(DEPTH, At(0.3), 3);
    MemoryInStream in(log.bytes());
    auto reader = MakeReader(row.start, row.end);
    EXPECT_EQ(10u, ReadAll(*reader, in));  // every record is decoded, passed or not
    EXPECT_EQ(row.passed, DataTimes());
    if (row.passed.empty()) {
      // All ten records were decoded, yet with none passed on the last time stays unset.
      EXPECT_EQ(Timestamp::NOT_SET_TIME, reader->getLastTime());
    } else {
      EXPECT_EQ(row.passed.back(), reader->getLastTime());
    }
  }
}

TEST_F(BinaryLogReaderTest, PastEndTimeKeepsDirectoryEntriesOutButTheSlateLearns) {
  LogBuilder log;
  Prelude(log).cycle(T0).data(DEPTH, At(0.5), 7);
  MemoryInStream in(log.bytes());
  // The end lies ten seconds after T0, later than each timed entry of this log but long before the
  // present. The timed entries pass and the directory entries do not, so their place in the log
  // does not decide. The slate is filled either way, since later data records need the accessor to
  // be decoded.
  auto reader = MakeReader(Timestamp::NOT_SET_TIME, At(10));
  ReadAll(*reader, in);
  EXPECT_TRUE(capture_->ofType(LogEntry::DIRECTORY_LOG_ENTRY).empty());
  EXPECT_EQ((std::vector<Timestamp>{T0, At(0.5)}), capture_->timedTimes());
  EXPECT_NE(nullptr, Slate::GetDataAccess(DEPTH));
  ASSERT_NE(nullptr, Slate::FindCodedName(Str("Mission")));
  EXPECT_EQ(MISSION, Slate::FindCodedName(Str("Mission"))->getCode());
}

TEST_F(BinaryLogReaderTest, StartTimeInThePastLetsDirectoryEntriesThrough) {
  LogBuilder log;
  Prelude(log).cycle(T0);
  MemoryInStream in(log.bytes());
  // The mirror case: the start lies after T0, so the cycle is held back, while the six directory
  // entries pass. They do not count as a first time.
  auto reader = MakeReader(At(10));
  ReadAll(*reader, in);
  EXPECT_EQ(6u, capture_->ofType(LogEntry::DIRECTORY_LOG_ENTRY).size());
  EXPECT_TRUE(capture_->timedTimes().empty());
  EXPECT_EQ(Timestamp::NOT_SET_TIME, reader->getFirstTime());
}

TEST_F(BinaryLogReaderTest, RunningFilterPassesFromTheFirstRunEventThroughTheStop) {
  LogBuilder log;
  Prelude(log)
      .cycle(T0)
      .data(DEPTH, At(0.5), 0)
      .run(At(1), OTHER, 1)  // another component's run changes nothing
      .run(At(2), MISSION, 1)
      .data(DEPTH, At(2.5), 1)
      .run(At(3), MISSION, -1)
      .data(DEPTH, At(3.5), 2)
      .cycle(At(4))
      .run(At(5), MISSION, 0)
      .data(DEPTH, At(5.5), 3)
      .run(At(6), OTHER, 0);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader(Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME, Str("Mission"));
  ReadAll(*reader, in);

  EXPECT_TRUE(capture_->ofType(LogEntry::DIRECTORY_LOG_ENTRY).empty());
  // The data at 0.5 s comes before the first run event of Mission and is dropped. The preemption
  // at 3 s does not close the filter, so 3.5 s and 4 s pass; the stop at 5 s is itself passed and
  // closes it, which drops 5.5 s.
  EXPECT_EQ((std::vector<Timestamp>{At(2), At(2.5), At(3), At(3.5), At(4), At(5)}),
            capture_->timedTimes());
  const std::vector<CapturedEntry> events = capture_->ofType(LogEntry::EVENT_LOG_ENTRY);
  // Three run events of Mission and the start of cycle at 4 s, which is an event entry as well and
  // stands at index 2.
  ASSERT_EQ(4u, events.size());
  EXPECT_NE(std::string::npos, events[0].text.find("Running Loop=1")) << events[0].text;
  EXPECT_NE(std::string::npos, events[1].text.find("Preempted")) << events[1].text;
  EXPECT_NE(std::string::npos, events[3].text.find("Stopped")) << events[3].text;
  EXPECT_EQ(At(2), reader->getFirstTime());
  EXPECT_EQ(At(5), reader->getLastTime());
}

TEST_F(BinaryLogReaderTest, RunningFilterStartsAgainAfterAStop) {
  LogBuilder log;
  Prelude(log)
      .cycle(T0)
      .run(At(1), MISSION, 3)
      .run(At(2), MISSION, 0)
      .data(DEPTH, At(2.5), 1)
      .run(At(3), MISSION, 4)
      .data(DEPTH, At(3.5), 2);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader(Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME, Str("Mission"));
  ReadAll(*reader, in);
  // The stop at 2 s passes but the data at 2.5 s does not; the run event at 3 s opens the filter
  // again without a new start of cycle.
  EXPECT_EQ((std::vector<Timestamp>{At(1), At(2), At(3), At(3.5)}), capture_->timedTimes());
}

TEST_F(BinaryLogReaderTest, UnknownComponentNamePassesNothing) {
  LogBuilder log;
  Prelude(log).cycle(T0).run(At(1), MISSION, 1).data(DEPTH, At(1.5), 1);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader(Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME, Str("Nobody"));
  // The count is of decoded records, six of the prelude and three more, and says nothing about how
  // many were passed on.
  EXPECT_EQ(9u, ReadAll(*reader, in));
  EXPECT_TRUE(capture_->entries.empty());
  EXPECT_EQ(Timestamp::NOT_SET_TIME, reader->getFirstTime());
}

TEST_F(BinaryLogReaderTest, DirectoryOnlyFileLeavesTheTimesUnset) {
  LogBuilder log;
  Prelude(log);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  EXPECT_EQ(6u, ReadAll(*reader, in));
  EXPECT_EQ(6u, capture_->entries.size());
  EXPECT_EQ(Timestamp::NOT_SET_TIME, reader->getFirstTime());
  EXPECT_EQ(Timestamp::NOT_SET_TIME, reader->getLastTime());
}

TEST_F(BinaryLogReaderTest, LastTimeSkipsATrailingDirectoryEntry) {
  LogBuilder log;
  // A name record may come after the timed ones. It is passed on last but must not overwrite the
  // last time, which stays that of the data at 0.5 s.
  Prelude(log).cycle(T0).data(DEPTH, At(0.5), 1).name(9, "Late");
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  ReadAll(*reader, in);
  ASSERT_FALSE(capture_->entries.empty());
  EXPECT_EQ(LogEntry::DIRECTORY_LOG_ENTRY, capture_->entries.back().type);  // passed all the same
  EXPECT_EQ(T0, reader->getFirstTime());
  EXPECT_EQ(At(0.5), reader->getLastTime());
}

TEST_F(BinaryLogReaderTest, TimesAreThoseOfEntriesPassedOn) {
  LogBuilder log;
  Prelude(log).cycle(T0).data(DEPTH, At(0.5), 1).data(DEPTH, At(0.7), 2).data(DEPTH, At(0.9), 3);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader(At(0.5), At(0.7));
  ReadAll(*reader, in);
  // T0 was decoded first but lies before the window, so the first time is that of the data at 0.5
  // s; in the same way the entry at 0.9 s does not become the last time.
  EXPECT_EQ(At(0.5), reader->getFirstTime());
  EXPECT_EQ(At(0.7), reader->getLastTime());
}

TEST_F(BinaryLogReaderTest, WithoutWriteEngineEntriesAreDecodedOnly) {
  LogBuilder log;
  Prelude(log).cycle(T0).data(DEPTH, At(0.5), 1);
  MemoryInStream in(log.bytes());
  // Named objects rather than temporaries, so that they live as long as the reader built from
  // them.
  const Timestamp none = Timestamp::NOT_SET_TIME;
  const Str noName;
  BinaryLogReader reader(logger_, none, none, noName, nullptr, nullptr);
  EXPECT_EQ(8u, ReadAll(reader, in));
  EXPECT_EQ(Timestamp::NOT_SET_TIME, reader.getFirstTime());
  // The time base follows decoding, not passing on: the start of cycle sets it although there is
  // no engine to write to and the first time stays unset.
  EXPECT_EQ(T0, reader.getTimeBase());
  EXPECT_NE(nullptr, Slate::GetDataAccess(DEPTH));
}

TEST_F(BinaryLogReaderTest, FutureTimeIsReportedAndForgetsTheTimeBase) {
  // The upper bound on times is relative to the current time, so the clock is set to T0 to make 40
  // days ahead too far whenever the test runs.
  Timestamp::SetNow(T0);
  LogBuilder log;
  Prelude(log).cycle(T0);
  // The sizes taken while building are byte offsets into the log: goodPart is where the bad record
  // begins and badEnd is where the one after it begins.
  const size_t goodPart = log.size();
  log.data(DEPTH, At(40 * 86400.0), 1);
  const size_t badEnd = log.size();
  log.data(DEPTH, At(0.5), 2).cycle(At(1)).data(DEPTH, At(1.5), 3);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  reader->setInStream(in);
  while (in.tell() < goodPart) ASSERT_EQ(1u, reader->read());
  // Drops the message of the version record, so that the exact comparison below sees only what the
  // bad record causes.
  DrainMessages();

  EXPECT_EQ(0u, reader->read());
  EXPECT_TRUE(reader->hasError());
  EXPECT_EQ(Timestamp::NOT_SET_TIME, reader->getTimeBase());
  char position[32];
  std::snprintf(position, sizeof position, "inStream at 0x%zX", badEnd);
  // The first message gives the time base the record was coded against, here T0, and not the
  // rejected time. The second gives the stream position, which is already past the whole bad
  // record.
  EXPECT_EQ((std::vector<std::string>{"LogEntry timebase value of 1600000000.00 is out of bounds.",
                                      position}),
            DrainMessages());

  // The next record is coded against the lost time base: rejected as well.
  EXPECT_EQ(0u, reader->read());
  EXPECT_TRUE(reader->hasError());
  std::vector<std::string> messages = DrainMessages();
  ASSERT_EQ(2u, messages.size());
  // The value printed is now the unset time base, since the record before made the reader forget
  // T0.
  EXPECT_EQ("LogEntry timebase value of -32445540.00 is out of bounds.", messages[0]);

  // A start of cycle sets a valid time base again.
  EXPECT_EQ(1u, reader->read());
  EXPECT_FALSE(reader->hasError());
  EXPECT_EQ(1u, reader->read());
  EXPECT_EQ((std::vector<Timestamp>{T0, At(1), At(1.5)}), capture_->timedTimes());
}

TEST_F(BinaryLogReaderTest, PlausibleTimesReachAMonthAhead) {
  Timestamp::SetNow(T0);
  struct Row {
    double secondsAhead;
    bool accepted;
  };
  // The comparison is made in single precision, whose step near these times is 128 s.
  const Row rows[] = {{0, true}, {2627000, true}, {2629000, false}, {-86400, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.secondsAhead);
    Slate::ClearDirectory();
    capture_->entries.clear();
    LogBuilder log;
    Prelude(log).cycle(T0).data(DEPTH, At(row.secondsAhead), 1);
    MemoryInStream in(log.bytes());
    auto reader = MakeReader();
    ReadAll(*reader, in);
    EXPECT_EQ(row.accepted ? 1u : 0u, DataTimes().size());
    // A row is either accepted in silence or rejected with a message; a record dropped without one
    // would fail here.
    EXPECT_EQ(!row.accepted, HasMessageStartingWith(DrainMessages(), "LogEntry timebase value"));
  }
}

TEST_F(BinaryLogReaderTest, TimesBeforeTheEpochAreRejected) {
  struct Row {
    Timestamp time;
    bool accepted;
  };
  const Row rows[] = {{Timestamp::EPOCH_START_TIME, true},
                      {Timestamp::EPOCH_START_TIME - Timespan(0, 1), false},
                      {Timestamp(0, 1), true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time.toString(6).cStr());
    Slate::ClearDirectory();
    capture_->entries.clear();
    LogBuilder log;
    // The cycle starts half a second after the epoch, so the data records carry negative
    // differences: 500000 us back reaches the epoch exactly and is accepted, 500001 us back is
    // rejected.
    Prelude(log).cycle(Timestamp(0, 500000)).data(DEPTH, row.time, 1);
    MemoryInStream in(log.bytes());
    auto reader = MakeReader();
    ReadAll(*reader, in);
    EXPECT_EQ(row.accepted ? 1u : 0u, DataTimes().size());
    EXPECT_EQ(!row.accepted, HasMessageStartingWith(DrainMessages(), "LogEntry timebase value"));
  }
}

TEST_F(BinaryLogReaderTest, RecordsBeforeTheFirstStartOfCycleAreLost) {
  const Timestamp unset = Timestamp::NOT_SET_TIME;
  LogBuilder log;
  // The early times are given relative to the unset time, which is the time base in force until a
  // start of cycle is read.
  Prelude(log)
      .data(DEPTH, unset + Timespan(0.5), 1.1)
      .data(DEPTH, unset + Timespan(0.6), 2.2)
      .syslog(unset + Timespan(0.7), NAV, Syslog::INFO, "early")
      .cycle(T0)
      .data(DEPTH, At(0.1), 3);
  auto* reader = new BinaryLogReader(logger_, Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME,
                                     running_, engine_.get(), nullptr);
  // Six directory records, the start of cycle and the data after it. The directory records count
  // although they too come before the first start of cycle, as they need no time base.
  EXPECT_EQ(8u, ReadFile(log.bytes(), reader));
  EXPECT_EQ((std::vector<Timestamp>{T0, At(0.1)}), capture_->timedTimes());
  EXPECT_EQ(6u, capture_->ofType(LogEntry::DIRECTORY_LOG_ENTRY).size());
  EXPECT_TRUE(capture_->ofType(LogEntry::SYSLOG_LOG_ENTRY).empty());
  const std::vector<std::string> messages = DrainMessages();
  // Three records are rejected, so more messages may follow; only the first two are pinned down.
  ASSERT_LE(2u, messages.size());
  EXPECT_EQ("Got version 8 from " + dir_.file("log"), messages[0]);
  EXPECT_EQ("LogEntry timebase value of -32445540.00 is out of bounds.", messages[1]);
}

TEST_F(BinaryLogReaderTest, RecordAtTheUnsetTimeBaseIsRejected) {
  // A data record whose time field is zero before any start of cycle: its decoded time is the
  // unset time base itself, which an entry would take for "now".
  testing_support::MemoryOutStream record;
  // The tag holds the accessor code above its three low bits: 1 << 3 | 2 gives 10, which fits in
  // one byte.
  record.writeUShortCompact(DEPTH << 3 | 2);
  record.writeLongLongCompact(1);  // no difference, value present
  record.writeDouble(3.5);
  LogBuilder log;
  Prelude(log).raw(record.bytes()).cycle(T0).data(DEPTH, At(0.5), 4.5);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  ReadAll(*reader, in);
  EXPECT_EQ((std::vector<Timestamp>{T0, At(0.5)}), capture_->timedTimes());
  const std::vector<std::string> messages = DrainMessages();
  ASSERT_LE(3u, messages.size());
  EXPECT_EQ("LogEntry timebase value of -32445540.00 is out of bounds.", messages[1]);
  // The rejected record came first in the log but leaves no trace in the first time.
  EXPECT_EQ(T0, reader->getFirstTime());
}

TEST_F(BinaryLogReaderTest, DamagedTimeLosesTheRecordsUpToTheNextStartOfCycle) {
  Timestamp::SetNow(T0 + Timespan(3600, 0));
  LogBuilder log;
  Prelude(log).cycle(T0).data(DEPTH, At(0.1), 1);
  // Taken before the record is appended, so log.size() is the offset of its one-byte tag and the
  // time field follows it.
  const size_t damaged = log.size() + 1;  // the first byte of the next record's time field
  // The value 0.1 matters because its bytes become part of the damaged time. A value such as 2,
  // whose bytes are mostly zero, would give a different difference.
  log.data(DEPTH, At(0.2), 0.1)
      .data(DEPTH, At(0.3), 2)
      .syslog(At(0.4), NAV, Syslog::INFO, "lost")
      .cycle(At(1))
      .data(DEPTH, At(1.1), 4)
      .syslog(At(1.2048), NAV, Syslog::INFO, "kept");  // 200 units of 1024 us: exact
  std::string bytes = log.bytes();
  // The 8-byte form: the time field now reaches into the value, whose bytes make the difference
  // enormous and negative.
  bytes[damaged] = '\x7F';
  auto* reader = new BinaryLogReader(logger_, Timestamp::NOT_SET_TIME, Timestamp::NOT_SET_TIME,
                                     running_, engine_.get(), nullptr);
  ReadFile(bytes, reader);
  // The records at 0.2, 0.3 and 0.4 s are lost, though only the first was damaged, because those
  // after it depend on the time base. The start of cycle at 1 s brings its own.
  EXPECT_EQ((std::vector<Timestamp>{T0, At(0.1), At(1), At(1.1), At(1.2048)}),
            capture_->timedTimes());
  const std::vector<CapturedEntry> syslogs = capture_->ofType(LogEntry::SYSLOG_LOG_ENTRY);
  ASSERT_EQ(1u, syslogs.size());
  EXPECT_NE(std::string::npos, syslogs[0].text.find("kept"));
  EXPECT_TRUE(HasMessageStartingWith(DrainMessages(), "LogEntry timebase value of "));
}

TEST_F(BinaryLogReaderTest, UnframedRecordSetsTheErrorUntilTheNextRead) {
  LogBuilder log;
  Prelude(log).cycle(T0);
  const size_t goodPart = log.size();
  log.raw(std::string("\x94", 1)).data(DEPTH, At(0.5), 1);  // data tag of an unknown accessor
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  reader->setInStream(in);
  while (in.tell() < goodPart) ASSERT_EQ(1u, reader->read());
  EXPECT_EQ(0u, reader->read());
  EXPECT_TRUE(reader->hasError());
  EXPECT_TRUE(HasMessageStartingWith(DrainMessages(), "No DataAccessor found for code 0x"));
  EXPECT_EQ(T0, reader->getTimeBase());  // a framing error keeps the time base
  // The failed read left the stream at the next record, and since T0 was kept that record decodes
  // to 0.5 s without waiting for a start of cycle.
  EXPECT_EQ(1u, reader->read());
  EXPECT_FALSE(reader->hasError());
  EXPECT_EQ((std::vector<Timestamp>{At(0.5)}), DataTimes());
}

TEST_F(BinaryLogReaderTest, SyslogEngineIsDrainedAfterEveryCall) {
  LogEngine printer;  // on the process-wide queue
  auto* printed = new EntryCapture;
  // The rule lets only syslog entries through to this capture. It is not held with addParent() as
  // the fixture's is, so use it only while the printer exists.
  printer.addAssociation(printed, new TypeRule(LogEntry::SYSLOG_LOG_ENTRY));
  LogBuilder log;
  log.version().raw(std::string("\x94", 1)).version();
  MemoryInStream in(log.bytes());
  const Timestamp none = Timestamp::NOT_SET_TIME;
  const Str noName;
  BinaryLogReader reader(logger_, none, none, noName, engine_.get(), &printer);
  reader.setInStream(in);

  EXPECT_EQ(1u, reader.read());  // the version record logs "Got version 8 from memory"
  ASSERT_EQ(1u, printed->entries.size());
  EXPECT_NE(std::string::npos, printed->entries[0].text.find("Got version 8 from memory"));
  EXPECT_EQ(0u, reader.read());
  // One entry from the version record and two from the failed read: a call that returns 0 drains
  // the queue as well.
  EXPECT_EQ(3u, printed->entries.size());  // the two messages of the unknown accessor
  EXPECT_TRUE(LogQueue::Instance().isEmpty());

  EXPECT_EQ(1u, reader.read());
  EXPECT_EQ(0u, reader.read());  // the end of the data, met by this read: drained
  logger_.syslog("after the end", Syslog::INFO);
  EXPECT_EQ(0u, reader.read());  // at the end already: returns at once
  // The message stays queued because a read that begins at the end does no draining; TearDown
  // flushes it.
  EXPECT_FALSE(LogQueue::Instance().isEmpty());
}

TEST_F(BinaryLogReaderTest, ClockCorrectionMovesTheCycleStarts) {
  LogBuilder log;
  Prelude(log).cycle(T0).data(DEPTH, At(0.5), 1);
  MemoryInStream in(log.bytes());
  auto reader = MakeReader();
  reader->setTimeAdjust(Timespan(10, 0));
  EXPECT_EQ(Timespan(10, 0), reader->getTimeAdjust());
  ReadAll(*reader, in);
  // Only the start of cycle is corrected directly, from 0 s to 10 s. The data follows because it
  // is coded as 0.5 s after the time base, which gives 10.5 s; the correction is not added twice.
  EXPECT_EQ((std::vector<Timestamp>{At(10), At(10.5)}), capture_->timedTimes());
  EXPECT_EQ(At(10), reader->getFirstTime());
}

}  // namespace
