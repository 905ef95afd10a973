/*
 * Checks the binary framing of log records: the packed timestamp field, the choice of record kind
 * by tag, the tag's bit layout, the base entry class and the pools that entries are allocated
 * from. Expected bytes are spelled out in hex, so writer and reader are held to a fixed format and
 * not merely to each other. FramingTest supplies the logger and puts back the shared log version;
 * ReadTest builds on it to pass composed records through LogEntry::Read. Messages reported while
 * decoding land in the process-wide LogQueue, from which the tests pop and delete them. The pool
 * tests compare block addresses and run the aborting requests in child processes.
 */
#include "format/LogEntry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/EntryPool.h"
#include "format/LogFormat.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/MemoryStreams.h"
#include "support/TestLogEntry.h"
#include "io/CodedStr.h"

namespace {

using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::TestLogEntry;
using testing_support::ToHex;

const Logger::TimePrecisionType MICROS = Logger::TIME_PRECISION_MICROS;
const Logger::TimePrecisionType MILLIS = Logger::TIME_PRECISION_MILLIS;

// The time base of the framing tests.
const Timestamp BASE(1600000000, 250000);

// Restores the log version in effect and empties the process-wide queue around each test.
class FramingTest : public ::testing::Test {
protected:
  // Messages left by earlier tests would upset the checks that the queue is empty or that the
  // popped message is the expected one.
  void SetUp() override { LogQueue::FlushQueues(true); }
  void TearDown() override {
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
    LogQueue::FlushQueues(true);
  }

  // Declared before logger_, because members are built in order of declaration and logger_ is
  // given this object's address. A test below compares that address with the facility of a queued
  // message.
  CodedStr facility_{Str("FramingTest"), 5};
  Logger logger_{&facility_};

private:
  // Read while the fixture is built, before a test body assigns another version. GoogleTest builds
  // a new fixture for each test, so TearDown puts back what was in effect before that test.
  int savedVersion_ = DirectoryEntry::CurrentLogVersion_;
};

// ---- the timestamp field ----

struct FieldRow {
  const char* name;
  Logger::TimePrecisionType precision;
  Timespan offset;   // record time minus time base
  bool flag;
  const char* bytes;  // the field as written
  // Differs from offset where milli precision loses detail: 500000 us become 488 units of 1024 us
  // and come back as 499712 us.
  Timespan decoded;  // record time after decoding, minus time base
};

// P is seconds * 2^20 + microseconds at micro precision, or seconds * 1024 + units of 1024 us at
// milli. The number written is D = 2 * P + flag, low byte first. In these rows the lowest bits
// give the length: n - 1 ones and a zero for n bytes, with D above them. D = 1000001 takes 3
// bytes: 1000001 * 8 + 3 = 8000011, which is 7A120B in hex and so 0B 12 7A in the log.
const FieldRow FIELD_ROWS[] = {
    // P = 500000, D = 1000001.
    {"half a second, micro", MICROS, Timespan(0, 500000), true, "0B 12 7A", Timespan(0, 500000)},
    // P = 2 * 1024 + 488 = 2536, D = 5073; 488 units of 1024 us are 499712 us.
    {"2.5 s, milli", MILLIS, Timespan(2, 500000), true, "45 4F", Timespan(2, 499712)},
    // -0.25 s is seconds -1 and 750000 us: P = -298576, D = -597151.
    {"0.25 s before, micro", MICROS, Timespan(-1, 750000), true, "0B 1B B7",
     Timespan(-1, 750000)},
    // 750000 us are 732 units (bit 9 clear): P = -1024 + 732 = -292, D = -583.
    {"0.25 s before, milli", MILLIS, Timespan(-1, 750000), true, "E5 F6", Timespan(-1, 749568)},
    // An unchanged value at the time base itself.
    {"at the base without flag", MICROS, Timespan(0, 0), false, "00", Timespan(0, 0)},
    // 512 us rounds up to one unit: P = 1, D = 3.
    {"512 us rounds up, milli", MILLIS, Timespan(0, 512), true, "06", Timespan(0, 1024)},
    // P = 1024, D = 2048.
    {"one second without flag, milli", MILLIS, Timespan(1, 0), false, "01 20", Timespan(1, 0)},
    // P = 3600 * 2^20, D = 7549747201: the 5-byte form.
    {"an hour, micro", MICROS, Timespan(3600, 0), true, "2F 00 00 40 38", Timespan(3600, 0)},
    {"an hour before without flag, micro", MICROS, Timespan(-3600, 0), false, "0F 00 00 C0 C7",
     Timespan(-3600, 0)},
};

TEST_F(FramingTest, TimestampFieldsAreWrittenAndReadBack) {
  for (const FieldRow& row : FIELD_ROWS) {
    SCOPED_TRACE(row.name);
    TestLogEntry entry(LogEntry::DATA_LOG_ENTRY, BASE + row.offset);
    MemoryOutStream out;
    unsigned int written = entry.writeTimestamp(BASE, row.flag, out, row.precision);
    EXPECT_EQ(row.bytes, ToHex(out.bytes()));
    EXPECT_EQ(out.bytes().size(), written);

    MemoryInStream in(out.bytes());
    Timestamp time = BASE;
    // Starts from the opposite value, so that a read which leaves the flag alone fails the check
    // below.
    bool flag = !row.flag;
    ASSERT_TRUE(LogEntry::ReadTimestamp(time, flag, in, logger_, row.precision));
    EXPECT_EQ(BASE + row.decoded, time);
    EXPECT_EQ(row.flag, flag);
    // A byte left over here would be taken for the start of the next field of a record.
    EXPECT_EQ(0u, in.remaining());
  }
  EXPECT_TRUE(LogQueue::Instance().isEmpty());
}

struct VersionRow {
  const char* name;
  int version;
  Logger::TimePrecisionType precision;
  const char* bytes;
  Timespan decoded;
  bool flag;
};

// Up to version 3 the stored number is P itself, not doubled, and the flag is reported as true.
// The same bytes 0B 12 7A, holding 1000001, therefore mean 1.000001 s in version 3 and 0.5 s with
// the flag set in version 4.
const VersionRow VERSION_ROWS[] = {
    // Version 3 and lower: no flag bit, always micro: 1000001 packed microseconds are 0 s and
    // 1000001 us, normalised to 1.000001 s.
    {"version 3, micro", 3, MICROS, "0B 12 7A", Timespan(1, 1), true},
    {"version 3, milli read as micro", 3, MILLIS, "0B 12 7A", Timespan(1, 1), true},
    {"version 3, zero", 3, MICROS, "00", Timespan(0, 0), true},
    // -597151 packed microseconds: seconds -1, microseconds 451425.
    {"version 3, negative", 3, MICROS, "0B 1B B7", Timespan(-1, 451425), true},
    {"version 2", 2, MILLIS, "0B 12 7A", Timespan(1, 1), true},
    // From version 4 on the low bit is the flag.
    {"version 4", 4, MICROS, "0B 12 7A", Timespan(0, 500000), true},
    {"version 4 without flag", 4, MICROS, "00", Timespan(0, 0), false},
    {"version 8, milli", 8, MILLIS, "45 4F", Timespan(2, 499712), true},
};

TEST_F(FramingTest, OldLogsHaveNoFlagBitAndAlwaysMicroPrecision) {
  for (const VersionRow& row : VERSION_ROWS) {
    SCOPED_TRACE(row.name);
    // The version is process-wide state that ReadTimestamp consults, not an argument, so it must
    // be set before the read.
    DirectoryEntry::CurrentLogVersion_ = row.version;
    MemoryInStream in(FromHex(row.bytes));
    Timestamp time = BASE;
    bool flag = !row.flag;
    ASSERT_TRUE(LogEntry::ReadTimestamp(time, flag, in, logger_, row.precision));
    EXPECT_EQ(BASE + row.decoded, time);
    EXPECT_EQ(row.flag, flag);
  }
}

TEST_F(FramingTest, EndOfDataInATimestampFieldIsReportedWithoutChangingTheTime) {
  // No byte at all, two of the three bytes that 0B announces, and an FF that announces more than
  // the three bytes after it.
  const char* cases[] = {"", "0B 12", "FF 01 02 03"};
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes);
    MemoryInStream in(FromHex(bytes));
    Timestamp time = BASE;
    // True beforehand, so that the check for false shows that a failed read clears the flag.
    bool flag = true;
    EXPECT_FALSE(LogEntry::ReadTimestamp(time, flag, in, logger_, MILLIS));
    EXPECT_FALSE(flag);
    EXPECT_EQ(BASE, time);

    // The popped entry belongs to the test, which deletes it. The queue must then be empty, as one
    // failed read reports one message.
    LogEntry* message = LogQueue::Instance().pop();
    ASSERT_NE(nullptr, message);
    ASSERT_EQ(LogEntry::SYSLOG_LOG_ENTRY, message->getType());
    const SyslogEntry* syslog = static_cast<const SyslogEntry*>(message);
    EXPECT_EQ(Str("End of Binary File Reached while reading LogEntry Timestamp"),
              syslog->getMessage());
    EXPECT_EQ(Syslog::ERROR, syslog->getSeverity());
    // Compares addresses, not texts: the message must refer to the very facility object the logger
    // was given.
    EXPECT_EQ(&facility_, &syslog->getLoggerFacility());
    delete message;
    EXPECT_TRUE(LogQueue::Instance().isEmpty());
  }
}

TEST_F(FramingTest, NothingIsWrittenToAStreamThatIsNotWritable) {
  TestLogEntry entry(LogEntry::DATA_LOG_ENTRY, BASE + Timespan(1, 0));
  MemoryOutStream out;
  out.setWritable(false);
  EXPECT_EQ(0u, entry.writeTimestamp(BASE, true, out, MICROS));
  EXPECT_TRUE(out.bytes().empty());
}

// ---- reading a record ----

// A facility code these tests register for their syslog records.
const unsigned short FACILITY_CODE = 2001;

// The bytes of one record, composed field by field.
std::string Record(unsigned short tag, const std::string& rest = std::string()) {
  MemoryOutStream out;
  out.writeUShortCompact(tag);
  return out.bytes() + rest;
}

std::string SyslogRecord(const char* message) {
  MemoryOutStream out;
  // P = 2 * 1024 = 2048, so D = 2 * 2048 + 1 = 4097. Two whole seconds lose nothing at milli
  // precision, so the decoded time can be compared exactly.
  out.writeLongLongCompact(2 * 2048 + 1);  // 2 s after the base, milli precision, flag
  // The length goes before the text, which has no terminator in the record.
  out.writeUShortCompact(static_cast<unsigned short>(std::string(message).size()));
  out.write(message);
  return Record(LogFormat::SyslogTag(FACILITY_CODE, Syslog::INFO), out.bytes());
}

// Drops the queued messages, returning whether one of them has the text `text`.
bool QueuedMessage(const char* text) {
  bool found = false;
  // Keeps popping after a match, so the queue is empty on return and the next check starts afresh.
  // Some callers need only this draining and ignore the result.
  while (LogEntry* entry = LogQueue::Instance().pop()) {
    if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY &&
        static_cast<SyslogEntry*>(entry)->getMessage() == text) {
      found = true;
    }
    delete entry;
  }
  return found;
}

class ReadTest : public FramingTest {
protected:
  void SetUp() override {
    FramingTest::SetUp();
    // The Slate outlives a single test, so the name is registered once and found again by later
    // tests in the same process.
    if (Slate::GetName(FACILITY_CODE) == nullptr) {
      Slate::RegisterCodedName(new CodedStr(Str("FramingNav"), FACILITY_CODE));
    }
    ASSERT_NE(nullptr, Slate::GetName(FACILITY_CODE));
  }

  // Reads one record of `bytes` from the time base BASE.
  LogEntry* ReadOne(const std::string& bytes) {
    // The stream lives for this call only, so bytes after the first record are dropped. Time base
    // and error flag are reset below, which makes calls within one test independent.
    MemoryInStream in(bytes);
    timeBase_ = BASE;
    error_ = false;
    return LogEntry::Read(timeBase_, timeAdjust_, in, logger_, error_);
  }

  Timestamp timeBase_;
  Timespan timeAdjust_ = Timespan::ZERO_TIMESPAN;
  bool error_ = false;
};

TEST_F(ReadTest, TheEndOfTheLogAtARecordBoundaryIsSilent) {
  // An empty log, and a two-byte tag of which only the first byte is there.
  for (const char* bytes : {"", "01"}) {
    SCOPED_TRACE(bytes);
    // A null entry alone does not mean failure: at the end of the log the error flag stays false
    // and nothing is queued.
    EXPECT_EQ(nullptr, ReadOne(FromHex(bytes)));
    EXPECT_FALSE(error_);
    EXPECT_TRUE(LogQueue::Instance().isEmpty());
  }
}

TEST_F(ReadTest, TheTagSelectsTheKind) {
  // Start of cycle at 1600000100.5 s: (seconds << 20) + microseconds in 7 bytes.
  int64_t packed = (int64_t(1600000100) << 20) + 500000;
  // The tag byte 00 is the value 0, a start of cycle. Its time is absolute and has neither flag
  // bit nor length bits, unlike the timestamp field of other records.
  std::string cycle(1, '\0');
  for (int i = 0; i < 7; ++i) cycle += static_cast<char>(packed >> (8 * i));
  LogEntry* event = ReadOne(cycle);
  ASSERT_NE(nullptr, event);
  EXPECT_EQ(LogEntry::EVENT_LOG_ENTRY, event->getType());
  // A start of cycle moves the time base to its own time, whereas the syslog record below is timed
  // from the base and leaves it unchanged.
  EXPECT_EQ(Timestamp(1600000100, 500000), timeBase_);
  delete event;

  LogEntry* syslog = ReadOne(SyslogRecord("hi"));
  ASSERT_NE(nullptr, syslog);
  EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, syslog->getType());
  EXPECT_EQ(Str("hi"), static_cast<SyslogEntry*>(syslog)->getMessage());
  EXPECT_EQ(BASE + Timespan(2, 0), syslog->getTimestamp());
  EXPECT_EQ(BASE, timeBase_);
  EXPECT_FALSE(error_);
  delete syslog;
  EXPECT_TRUE(LogQueue::Instance().isEmpty());
}

TEST_F(ReadTest, TheEndOfTheLogInsideATimestampFieldIsReported) {
  std::string tagOnly = Record(LogFormat::SyslogTag(FACILITY_CODE, Syslog::INFO));
  EXPECT_EQ(nullptr, ReadOne(tagOnly));
  // Running out of data after a complete tag is reported through a queued message, not through the
  // error flag.
  EXPECT_FALSE(error_);
  EXPECT_TRUE(QueuedMessage("End of Binary File Reached while reading LogEntry Timestamp"));
}

// Apart from its facility the syslog row is well formed: 05 40 is the timestamp number 4097 and 04
// is the length 2 of "hi". The first row has 1 in its low two bits, the directory kind, but is not
// the one directory tag.
TEST_F(ReadTest, BytesThatDoNotFrameAsARecordSetTheErrorFlag) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"directory tag other than 21", Record(1, "v 0008\n")},
      {"syslog record of an unknown facility",
       Record(LogFormat::SyslogTag(2047, Syslog::INFO), FromHex("05 40 04") + "hi")},
      {"data record of an unknown accessor", Record(LogFormat::DataTag(8191, false), "\x01")},
  };
  // The rows depend on these codes being unregistered; otherwise the records could decode and
  // would test something else.
  ASSERT_EQ(nullptr, Slate::GetName(2047));
  ASSERT_EQ(nullptr, Slate::GetDataAccess(8191));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Deleting null is harmless, so this works whether or not the read also returns an entry.
    delete ReadOne(row.bytes);
    EXPECT_TRUE(error_);
    QueuedMessage("");
  }
}

// ---- the tag layout ----

struct TagRow {
  const char* name;
  unsigned short tag;
  unsigned short value;
  // Null where only the composed value is checked, not its encoding.
  const char* bytes;
};

// The low two bits hold the kind: 0 event, 1 directory, 2 data, 3 syslog. The other fields lie
// above them, so accessor 5 marked best is 40 + 4 + 2 = 46.
const TagRow TAG_ROWS[] = {
    {"start of cycle", LogFormat::EventTag(LogFormat::EVENT_START_OF_CYCLE, 0), 0, "00"},
    {"directory", LogFormat::DIRECTORY_TAG, 21, "2A"},
    // Facility 1, DEBUG: (1 * 32) | 0 | 3.
    {"syslog facility 1 DEBUG", LogFormat::SyslogTag(1, Syslog::DEBUG), 35, "46"},
    {"syslog facility 1 INFO", LogFormat::SyslogTag(1, Syslog::INFO), 39, "4E"},
    // Accessor 5, best: (5 * 8) | 4 | 2.
    {"data accessor 5 best", LogFormat::DataTag(5, true), 46, nullptr},
    // Actor 3, component action: (3 * 16) | 12 | 0.
    {"component action of actor 3",
     LogFormat::EventTag(LogFormat::EVENT_COMPONENT_ACTION, 3), 60, nullptr},
};

TEST(LogFormatTest, TagsAreComposedFromTheirFields) {
  for (const TagRow& row : TAG_ROWS) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value, row.tag);
    if (row.bytes == nullptr) continue;
    MemoryOutStream out;
    out.writeUShortCompact(row.tag);
    EXPECT_EQ(row.bytes, ToHex(out.bytes()));
  }
  // A tag below 128 is written as one byte holding twice its value: 2 * 21 = 42, the character
  // '*'.
  EXPECT_EQ(LogFormat::DIRECTORY_TAG_BYTE, static_cast<unsigned char>('*'));
}

// Codes near the top of their fields show that nothing is cut off in 16 bits: 8190 * 8 + 4 + 2 =
// 65526.
TEST(LogFormatTest, TagsAreTakenApartIntoTheirFields) {
  unsigned short data = LogFormat::DataTag(8190, true);
  EXPECT_EQ(LogFormat::DATA_KIND, LogFormat::KindOf(data));
  EXPECT_EQ(LogEntry::DATA_LOG_ENTRY, data & LogEntry::TYPE_MASK);
  EXPECT_TRUE(LogFormat::IsBest(data));
  EXPECT_EQ(8190, LogFormat::AccessCodeOf(data));
  EXPECT_FALSE(LogFormat::IsBest(LogFormat::DataTag(8190, false)));

  unsigned short syslog = LogFormat::SyslogTag(2047, Syslog::FAULT);
  EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, LogFormat::KindOf(syslog));
  EXPECT_EQ(Syslog::FAULT, LogFormat::SeverityOf(syslog));
  EXPECT_EQ(2047, LogFormat::FacilityCodeOf(syslog));
  EXPECT_EQ(Syslog::SEVERITY_MASK, LogFormat::SEVERITY_MASK);

  unsigned short event = LogFormat::EventTag(LogFormat::EVENT_SET_DATA_STATE, 4095);
  EXPECT_EQ(LogEntry::EVENT_LOG_ENTRY, LogFormat::KindOf(event));
  EXPECT_EQ(LogFormat::EVENT_SET_DATA_STATE, LogFormat::EventTypeOf(event));
  EXPECT_EQ(4095, LogFormat::ActorCodeOf(event));
  EXPECT_EQ(LogEntry::DIRECTORY_LOG_ENTRY, LogFormat::KindOf(LogFormat::DIRECTORY_TAG));
}

// ---- the base class ----

struct TypeRow {
  // An int, so that the table can list numbers which name no type.
  int type;
  const char* text;
};

const TypeRow TYPE_ROWS[] = {
    {-1, "NOT_LOG_ENTRY"}, {0, "EVENT"},         {1, "DIRECTORY"},     {2, "DATA"},
    {3, "SYSLOG"},         {4, "(undefined)"},   {-2, "(undefined)"}, {100, "(undefined)"},
};

TEST(LogEntryTest, TypesHaveTheirTexts) {
  EXPECT_EQ(3, LogEntry::TYPE_MASK);
  for (const TypeRow& row : TYPE_ROWS) {
    SCOPED_TRACE(row.type);
    EXPECT_STREQ(row.text, LogEntry::TypeToString(static_cast<LogEntry::Type>(row.type)));
  }
}

TEST(LogEntryTest, UnknownNamesReadUnknown) { EXPECT_EQ(Str("Unknown"), LogEntry::UNKNOWN); }

TEST(LogEntryTest, AnEntryKeepsItsKindAndTime) {
  TestLogEntry entry(LogEntry::EVENT_LOG_ENTRY, BASE);
  EXPECT_EQ(LogEntry::EVENT_LOG_ENTRY, entry.getType());
  EXPECT_EQ(BASE, entry.getTimestamp());
  entry.setTimestamp(Timestamp(12, 34));
  EXPECT_EQ(Timestamp(12, 34), entry.getTimestamp());
  // A plain number is taken as seconds: 1.5 becomes 1 s and 500000 us.
  entry.setTimestamp(1.5);
  EXPECT_EQ(Timestamp(1, 500000), entry.getTimestamp());
}

TEST(LogEntryTest, AnEntryWithoutTimeIsStampedNow) {
  // Bracketing the construction with two clock readings avoids relying on an exact time; equality
  // is allowed because the clock may not have advanced.
  Timestamp before = Timestamp::Now();
  TestLogEntry entry(LogEntry::SYSLOG_LOG_ENTRY, Timestamp::NOT_SET_TIME);
  Timestamp after = Timestamp::Now();
  EXPECT_LE(before, entry.getTimestamp());
  EXPECT_GE(after, entry.getTimestamp());
}

// ---- the entry pools ----

// A pooled kind used by these tests only, so that its free list holds nothing else.
class PooledEntry : public LogEntry {
public:
  PooledEntry() : LogEntry(EVENT_LOG_ENTRY, BASE) {}
  unsigned int write(Timestamp&, OutStream&) const override { return 0; }
  Str toString(const Unit*) const override { return Str(); }

  static void* operator new(size_t size) {
    return EntryPool<PooledEntry>::Allocate(size, "PooledEntry");
  }
  // Deleting through a LogEntry pointer reaches this operator only if the base destructor is
  // virtual.
  static void operator delete(void* block) { EntryPool<PooledEntry>::Release(block); }
};

// A subclass that does not declare operators of its own: its objects are the wrong size.
class OversizedEntry : public PooledEntry {
public:
  // Makes the object larger than PooledEntry. The inherited operator new is then called with the
  // larger size, which the pool refuses.
  double extra_[4] = {};
};

std::set<LogEntry*> AllocateSome(size_t count) {
  // Holding addresses in a set lets two batches be compared whatever order the pool hands blocks
  // out in. The caller owns the entries.
  std::set<LogEntry*> entries;
  while (entries.size() < count) entries.insert(new PooledEntry);
  return entries;
}

void DeleteAll(const std::set<LogEntry*>& entries) {
  for (LogEntry* entry : entries) delete entry;
}

TEST(EntryPoolTest, ReleasedBlocksAreHandedOutAgain) {
  std::set<LogEntry*> first = AllocateSome(8);
  DeleteAll(first);
  std::set<LogEntry*> second = AllocateSome(8);
  // Only the addresses are compared; the entries in first are already deleted and must not be
  // dereferenced.
  EXPECT_EQ(first, second);
  DeleteAll(second);
}

TEST(EntryPoolTest, EntriesMayBeReleasedOnAnotherThread) {
  std::set<LogEntry*> made = AllocateSome(64);
  std::thread releaser([&made] { DeleteAll(made); });
  releaser.join();
  std::set<LogEntry*> again = AllocateSome(64);
  // Blocks released by the other thread come back to this one, so they are not tied to the thread
  // that released them.
  EXPECT_EQ(made, again);

  // Creating and releasing on several threads at once.
  std::vector<std::thread> workers;
  // Nothing is compared here; the 4 * 500 * 3 = 6000 allocations put the pool under contention.
  // The 64 entries in again stay alive meanwhile and are deleted after the workers have joined.
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([] {
      for (int i = 0; i < 500; ++i) DeleteAll(AllocateSome(3));
    });
  }
  for (std::thread& worker : workers) worker.join();
  DeleteAll(again);
}

TEST(EntryPoolDeathTest, AWrongSizeStopsTheProcess) {
  // The anchors make the message the whole of the child's output, and the sizes come from sizeof
  // because they vary by platform.
  std::string expected = "^Aborting: Requested " + std::to_string(sizeof(OversizedEntry)) +
                         " bytes for a " + std::to_string(sizeof(PooledEntry)) +
                         " byte PooledEntry\n$";
  // The message goes to standard output, which the child sends to standard error to be matched.
  EXPECT_EXIT(
      {
        fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        delete new OversizedEntry;
      },
      ::testing::ExitedWithCode(1), expected);
}

// Asks the pool of kind T for a block of its size plus 8.
template <typename T>
void RequestOversized() {
  // Text still buffered for standard output must leave before the redirection, or it would precede
  // the message and break the match at ^.
  fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // If the pool did return a block, it is released and the child comes back from the statement,
  // which EXPECT_EXIT counts as a failure.
  T::operator delete(T::operator new(sizeof(T) + 8));
}

template <typename T>
std::string AbortText(const char* kind) {
  // The 8 must match the excess asked for in RequestOversized. For a 40-byte type the text would
  // read "Requested 48 bytes for a 40 byte" and then the kind.
  return "^Aborting: Requested " + std::to_string(sizeof(T) + 8) + " bytes for a " +
         std::to_string(sizeof(T)) + " byte " + kind + "\n$";
}

TEST(EntryPoolDeathTest, EveryKindNamesItselfWhenStopping) {
  struct Row {
    const char* kind;
    void (*request)();
    std::string text;
  } rows[] = {
      {"DirectoryEntry", RequestOversized<DirectoryEntry>,
       AbortText<DirectoryEntry>("DirectoryEntry")},
      {"DataEntry", RequestOversized<DataEntry>, AbortText<DataEntry>("DataEntry")},
      {"EventEntry", RequestOversized<EventEntry>, AbortText<EventEntry>("EventEntry")},
      {"SyslogEntry", RequestOversized<SyslogEntry>, AbortText<SyslogEntry>("SyslogEntry")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EXIT(row.request(), ::testing::ExitedWithCode(1), row.text);
  }
}

}  // namespace
