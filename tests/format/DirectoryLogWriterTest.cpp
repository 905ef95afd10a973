/*
 * Checks which bytes a DirectoryLogWriter puts in its stream and which records it sends through
 * the process-wide LogQueue instead. Six known directory records are decoded into Slate, a writer
 * gets an in-memory stream, and after writeHeader() the output is compared with the source
 * records' own bytes. The result turns on the constructor argument and on the static flags
 * Initialized_ and Restarted_, which outlive a writer. The fixture therefore resets them, the
 * slate, the queue and the log version around each test. A stream is set before each writeHeader()
 * call.
 */
#include "format/DirectoryLogWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "data/Slate.h"
#include "format/DirectoryEntry.h"
#include "dispatch/LogQueue.h"
#include "support/DirectoryLog.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"

using testing_support::DirectoryLog;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

namespace {

const char* const VERSION_RECORD = "*v 0008\n";

// The directory decoded from the log, as record indices of `log_` below.
enum Record { NAME_CTD, ELEMENT_TEMP, ACCESS_4, NAME_NAV, ELEMENT_DEPTH, ACCESS_7 };

class DirectoryLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedVersion_ = DirectoryEntry::CurrentLogVersion_;
    DirectoryEntry::CurrentLogVersion_ = 8;
    DirectoryLogWriter::Initialized_ = false;
    DirectoryLogWriter::Restarted_ = false;
    Slate::ClearDirectory();
    // Entries left over from an earlier test would otherwise show up in DrainQueuedRecords().
    LogQueue::FlushQueues(true);
    // Names, identifiers and access records interleaved, as a vehicle announces them.
    log_.name("Ctd", 5)
        .element(0x10, "Ctd", "temp")
        .access(4, 5, 0x10, ElementURI::NO_CODE, &Units::KELVIN, FLOAT4, 4)
        .name("Nav", 3)
        .element(0x12, "Nav", "depth")
        .access(7, 3, 0x12, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8, true,
                Logger::TIME_PRECISION_MILLIS);
    // A fatal failure here makes the framework skip the test body, whose expectations assume the
    // full directory.
    ASSERT_EQ(log_.decodeIntoSlate(), 6);
  }
  void TearDown() override {
    DirectoryLogWriter::Initialized_ = false;
    DirectoryLogWriter::Restarted_ = false;
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
  }

  // The enumerator is used directly as an index, so Record must list its values in the order in
  // which SetUp() announces the records.
  std::string record(Record which) const { return log_.records()[which]; }

  // Pops the queued directory entries and returns the records they write.
  static std::string DrainQueuedRecords() {
    MemoryOutStream out;
    // Empties the queue: each popped entry is deleted here whatever its type, but only directory
    // entries add bytes to the result.
    while (LogEntry* entry = LogQueue::Instance().pop()) {
      if (entry->getType() == LogEntry::DIRECTORY_LOG_ENTRY) {
        Timestamp timeBase = Timestamp::NOT_SET_TIME;
        entry->write(timeBase, out);
      }
      delete entry;
    }
    return out.bytes();
  }

  DirectoryLog log_;
  int savedVersion_ = 8;
};

TEST_F(DirectoryLogWriterTest, ForcedWriterCopiesTheKnownDirectoryNamesFirst) {
  MemoryOutStream out;
  DirectoryLogWriter writer(true);
  writer.setOutStream(out);
  EXPECT_TRUE(DirectoryLogWriter::Initialized_);
  // The returned count covers the 8-byte version record alone, although the copied directory is in
  // the stream as well.
  EXPECT_EQ(writer.writeHeader(), 8u);
  // Records are grouped by kind: names, then elements, then access records. Within the names, Ctd
  // (code 5) stays ahead of Nav (code 3), so they are not sorted by code.
  const std::string expected = VERSION_RECORD + record(NAME_CTD) + record(NAME_NAV) +
                               record(ELEMENT_TEMP) + record(ELEMENT_DEPTH) +
                               record(ACCESS_4) + record(ACCESS_7);
  EXPECT_EQ(out.bytes(), expected);
  EXPECT_FALSE(DirectoryLogWriter::Restarted_);
}

TEST_F(DirectoryLogWriterTest, DirectoryFileIsOneTextLinePerRecord) {
  MemoryOutStream out;
  DirectoryLogWriter writer(true);
  writer.setOutStream(out);
  writer.writeHeader();
  const std::string& text = out.bytes();
  int lines = 0;
  for (size_t start = 0; start < text.size(); ++lines) {
    const size_t end = text.find('\n', start);
    // Must be fatal: with end at npos, end + 1 wraps to 0 and the loop would start again from the
    // beginning without end.
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text[start], '*');
    start = end + 1;
  }
  // One version line plus the six directory records.
  EXPECT_EQ(lines, 7);
}

TEST_F(DirectoryLogWriterTest, EntriesPassedOnAfterTheHeaderAreWritten) {
  MemoryOutStream out;
  DirectoryLogWriter writer(true);
  writer.setOutStream(out);
  writer.writeHeader();
  // Drops the header so that the final comparison sees just the entry passed on.
  out.clear();
  DirectoryLog more;
  more.element(0x14, "Nav", "speed");
  MemoryInStream in(more.bytes());
  Timestamp timeBase = Timestamp::NOT_SET_TIME;
  Timespan timeAdjust;
  Logger logger("test");
  bool error = false;
  LogEntry* entry = LogEntry::Read(timeBase, timeAdjust, in, logger, error);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(writer.write(entry, nullptr), more.bytes().size());
  // The entry still belongs to the test after write().
  delete entry;
  EXPECT_EQ(out.bytes(), more.bytes());
}

TEST_F(DirectoryLogWriterTest, FirstUnforcedWriterNumbersTheDirectoryThroughTheQueue) {
  // The slate now knows the name, but it stays without a code until a writer numbers the
  // directory.
  CodedStr* fresh = Slate::GetCodedName(Str("Fresh"));
  ASSERT_EQ(fresh->getCode(), CodedStr::NO_CODE);
  MemoryOutStream out;
  DirectoryLogWriter writer(false);
  writer.setOutStream(out);
  EXPECT_FALSE(DirectoryLogWriter::Initialized_);
  EXPECT_EQ(writer.writeHeader(), 8u);
  EXPECT_EQ(out.bytes(), VERSION_RECORD);
  EXPECT_TRUE(DirectoryLogWriter::Initialized_);
  EXPECT_NE(fresh->getCode(), CodedStr::NO_CODE);
  // The newly numbered name is announced; the objects already in their slots are not.
  const std::string queued = DrainQueuedRecords();
  DirectoryLog expected;
  expected.name("Fresh", fresh->getCode());
  EXPECT_NE(queued.find(expected.bytes()), std::string::npos);
  EXPECT_EQ(queued.find(record(NAME_NAV)), std::string::npos);
}

TEST_F(DirectoryLogWriterTest, LaterUnforcedWriterWritesOnlyTheVersion) {
  // Puts the process in the state after an earlier writer has numbered the directory, so this
  // writer leaves the new name without a code.
  DirectoryLogWriter::Initialized_ = true;
  CodedStr* fresh = Slate::GetCodedName(Str("Later"));
  MemoryOutStream out;
  DirectoryLogWriter writer(false);
  writer.setOutStream(out);
  EXPECT_EQ(writer.writeHeader(), 8u);
  EXPECT_EQ(out.bytes(), VERSION_RECORD);
  EXPECT_EQ(fresh->getCode(), CodedStr::NO_CODE);
}

TEST_F(DirectoryLogWriterTest, SecondHeaderOfAnInitialisedWriterCopiesTheDirectoryAgain) {
  DirectoryLogWriter::Initialized_ = true;
  MemoryOutStream first;
  DirectoryLogWriter writer(false);
  writer.setOutStream(first);
  writer.writeHeader();
  EXPECT_EQ(first.bytes(), VERSION_RECORD);
  MemoryOutStream second;
  // The same writer moves to a new stream. Its second header carries the directory itself, even
  // though the writer was built with false.
  writer.setOutStream(second);
  writer.writeHeader();
  EXPECT_EQ(second.bytes().substr(0, 8), VERSION_RECORD);
  EXPECT_NE(second.bytes().find(record(ACCESS_7)), std::string::npos);
}

TEST_F(DirectoryLogWriterTest, AfterUninitializeTheDirectoryIsQueuedNotWritten) {
  DirectoryLogWriter::Uninitialize();
  EXPECT_FALSE(DirectoryLogWriter::Initialized_);
  EXPECT_TRUE(DirectoryLogWriter::Restarted_);
  MemoryOutStream out;
  DirectoryLogWriter writer(true);
  writer.setOutStream(out);
  writer.writeHeader();
  // Even a forced writer puts just the version in its stream after Uninitialize(). The directory
  // goes to the queue, and the restart flag is used up in the process.
  EXPECT_EQ(out.bytes(), VERSION_RECORD);
  EXPECT_FALSE(DirectoryLogWriter::Restarted_);
  const std::string queued = DrainQueuedRecords();
  EXPECT_NE(queued.find(record(NAME_NAV)), std::string::npos);
  EXPECT_NE(queued.find(record(ACCESS_4)), std::string::npos);
}

TEST_F(DirectoryLogWriterTest, UnwritableStreamGivesNoHeaderBytes) {
  MemoryOutStream out;
  out.setWritable(false);
  DirectoryLogWriter writer(true);
  writer.setOutStream(out);
  EXPECT_EQ(writer.writeHeader(), 0u);
  EXPECT_EQ(out.bytes(), "");
}

}  // namespace
