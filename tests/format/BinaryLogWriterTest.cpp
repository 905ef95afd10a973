/*
 * Pins down the byte stream a binary log writer produces, both as exact hex and by decoding it
 * again. The fixture builds a small directory holding one access record, code 7, for a depth in
 * metres, and the tests feed the writer cycle starts and depth records. A cycle start sets the
 * writer's time base, and later records store their time as a difference from it, so the order of
 * writes decides the bytes. The log version is a static shared with the decoder, which is why the
 * fixture saves, sets and restores it around each test.
 */
#include "format/BinaryLogWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "data/DataValue.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/DirectoryLog.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"

using testing_support::DirectoryLog;
using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::ToHex;

namespace {

// Both times share the whole second; the second argument counts microseconds, so 500000 puts the
// later one exactly 0.5 s after the cycle start.
const Timestamp CYCLE_TIME(1600000000, 0);
const Timestamp HALF_SECOND_LATER(1600000000, 500000);

// The start of cycle 1,600,000,000 s: tag 0x00, then the low 7 bytes, little-endian, of
// (seconds << 20) + microseconds = 0x5F5E1000_00000.
const char* const CYCLE_BYTES = "00 00 00 00 00 E1 F5 05";
// A data record of access code 7 (tag 7 * 8 + 2 = 58, the compact byte 0x74), 0.5 s after the
// time base in micro precision with a value (0x0B 0x12 0x7A), then 12.5 as a little-endian double.
const char* const DATA_BYTES = "74 0B 12 7A 00 00 00 00 00 00 29 40";

// Holds the directory state and the record builders shared by the tests. A fatal assertion in
// SetUp makes gtest skip the test body but still run TearDown, so the saved version is put back
// even then.
class BinaryLogWriterTest : public ::testing::Test {
protected:
  // The old version has to be saved before the static is overwritten, or TearDown would restore 8
  // instead of what was there.
  void SetUp() override {
    savedVersion_ = DirectoryEntry::CurrentLogVersion_;
    DirectoryEntry::CurrentLogVersion_ = 8;
    Slate::ClearDirectory();
    DirectoryLog log;
    log.name("Nav", 3)
        .element(0x12, "Nav", "depth")
        .access(7, 3, 0x12, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
    // Three records go in, a name, an element and an access record, and the count returned must
    // match before access code 7 is looked up.
    ASSERT_EQ(log.decodeIntoSlate(), 3);
    access_ = Slate::GetDataAccess(7);
    ASSERT_NE(access_, nullptr);
  }
  // Clearing the slate and flushing the queue keeps directory entries and queued messages from
  // reaching the next test in the same process.
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
  }

  EventEntry cycleStart(const Timestamp& when) const {
    return EventEntry(when, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE,
                      0.0);
  }
  // Builds an entry that holds its value as DOUBLE8, the type of access record 7. The fixed
  // `false` is the best flag, and `changed` decides whether the writer emits the value bytes.
  std::unique_ptr<DataEntry> depth(const Timestamp& when, double metres, bool changed = true) {
    return std::make_unique<DataEntry>(access_, Units::METER.dataValue(metres, DOUBLE8), when,
                                       false, changed);
  }

  // Decodes every record of `bytes`, starting from an unset time base.
  struct Decoded {
    std::unique_ptr<LogEntry> first;
    std::unique_ptr<LogEntry> second;
    bool error = false;
  };
  // Makes exactly two reads through one time base, so a cycle start in the first record sets the
  // time that the second is decoded against. The returned object owns both entries.
  Decoded readBack(const std::string& bytes) {
    MemoryInStream in(bytes);
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    Timespan timeAdjust;
    Logger logger("test");
    Decoded decoded;
    decoded.first.reset(LogEntry::Read(timeBase, timeAdjust, in, logger, decoded.error));
    decoded.second.reset(LogEntry::Read(timeBase, timeAdjust, in, logger, decoded.error));
    return decoded;
  }

  DataAccess* access_ = nullptr;
  int savedVersion_ = 8;
};

TEST_F(BinaryLogWriterTest, HeaderIsTheVersionRecordOnlyWithDirectory) {
  MemoryOutStream with;
  BinaryLogWriter withDirectory(with, true);
  EXPECT_EQ(withDirectory.writeHeader(), 8u);
  EXPECT_EQ(ToHex(with.bytes()), "2A 76 20 30 30 30 38 0A");  // "*v 0008\n"

  MemoryOutStream without;
  BinaryLogWriter plain(without, false);
  EXPECT_EQ(plain.writeHeader(), 0u);
  EXPECT_EQ(without.bytes(), "");
}

// The version is set before the writer is constructed, so this holds whether the writer picks it
// up on construction or when the header is written.
TEST_F(BinaryLogWriterTest, HeaderCarriesTheVersionInEffect) {
  DirectoryEntry::CurrentLogVersion_ = 5;
  MemoryOutStream out;
  BinaryLogWriter writer(out, true);
  writer.writeHeader();
  EXPECT_EQ(out.bytes(), "*v 0005\n");
}

// Records are always written with the timestamp flag bit; after a version-3 log (no flag bit) the
// written log must not declare version 3, or a reader would misread every time in it.
TEST_F(BinaryLogWriterTest, LogsAfterAVersionWithoutFlagBitsDeclareTheNewestVersion) {
  DirectoryEntry::CurrentLogVersion_ = 3;
  MemoryOutStream out;
  BinaryLogWriter writer(out, true);
  writer.writeHeader();
  const DirectoryEntry passedOn(static_cast<unsigned short>(3));
  // The entry says 3 but is written as 8, at the same length of 8 bytes, so the header and this
  // record together fill the first 16 bytes checked below.
  EXPECT_EQ(writer.write(&passedOn, nullptr), 8u);
  EventEntry start = cycleStart(CYCLE_TIME);
  writer.write(&start, nullptr);
  std::unique_ptr<DataEntry> data = depth(HALF_SECOND_LATER, 12.5);
  writer.write(data.get(), nullptr);
  EXPECT_EQ(out.bytes().substr(0, 16), "*v 0008\n*v 0008\n");

  // Read back by a later run (which starts at the newest version), the times come back exactly.
  DirectoryEntry::CurrentLogVersion_ = 8;
  MemoryInStream in(out.bytes());
  Timestamp timeBase = Timestamp::NOT_SET_TIME;
  Timespan timeAdjust;
  Logger logger("test");
  bool error = false;
  std::unique_ptr<LogEntry> entry;
  // The four records are two version records, the cycle start and the data record. Each reset
  // deletes the entry before it, so `entry` ends up holding the data record.
  for (int i = 0; i < 4; ++i) entry.reset(LogEntry::Read(timeBase, timeAdjust, in, logger, error));
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(error);
  EXPECT_EQ(DirectoryEntry::CurrentLogVersion_, 8);
  EXPECT_TRUE(entry->getTimestamp() == HALF_SECOND_LATER);
}

// The number written is the entry's own 4, not the 5 in effect. The writer was built with `false`,
// so that flag holds back the header but not a version record handed to write().
TEST_F(BinaryLogWriterTest, VersionRecordsWithFlagBitsPassUnchanged) {
  DirectoryEntry::CurrentLogVersion_ = 5;
  MemoryOutStream out;
  BinaryLogWriter writer(out, false);
  const DirectoryEntry passedOn(static_cast<unsigned short>(4));
  writer.write(&passedOn, nullptr);
  EXPECT_EQ(out.bytes(), "*v 0004\n");
}

// Covers two ways of having nowhere to write: no stream attached at all, and a stream that refuses
// output. Both report 0 bytes although a header was asked for.
TEST_F(BinaryLogWriterTest, NoHeaderWithoutAWritableStream) {
  BinaryLogWriter detached(true, false);
  EXPECT_EQ(detached.writeHeader(), 0u);
  MemoryOutStream out;
  out.setWritable(false);
  BinaryLogWriter closed(out, true);
  EXPECT_EQ(closed.writeHeader(), 0u);
  EventEntry start = cycleStart(CYCLE_TIME);
  EXPECT_EQ(detached.write(&start, nullptr), 0u);
}

// The counts follow from the layout: 1 tag byte plus 7 time bytes make 8, and 1 tag byte, 3 time
// bytes and an 8-byte double make 12.
TEST_F(BinaryLogWriterTest, CycleStartAndDataHalfASecondLaterGiveExactBytes) {
  MemoryOutStream out;
  BinaryLogWriter writer(out, false);
  EventEntry start = cycleStart(CYCLE_TIME);
  auto data = depth(HALF_SECOND_LATER, 12.5);
  EXPECT_EQ(writer.write(&start, nullptr), 8u);
  EXPECT_EQ(writer.write(data.get(), nullptr), 12u);
  EXPECT_EQ(ToHex(out.bytes()), std::string(CYCLE_BYTES) + " " + DATA_BYTES);
}

TEST_F(BinaryLogWriterTest, WrittenRecordsReadBackToTheSameTimesAndValue) {
  MemoryOutStream out;
  BinaryLogWriter writer(out, false);
  EventEntry start = cycleStart(CYCLE_TIME);
  auto data = depth(HALF_SECOND_LATER, 12.5);
  writer.write(&start, nullptr);
  writer.write(data.get(), nullptr);

  Decoded decoded = readBack(out.bytes());
  EXPECT_FALSE(decoded.error);
  ASSERT_NE(decoded.first, nullptr);
  ASSERT_EQ(decoded.first->getType(), LogEntry::EVENT_LOG_ENTRY);
  EXPECT_EQ(static_cast<EventEntry*>(decoded.first.get())->getEventType(),
            EventEntry::START_CYCLE);
  EXPECT_EQ(decoded.first->getTimestamp(), CYCLE_TIME);
  ASSERT_NE(decoded.second, nullptr);
  ASSERT_EQ(decoded.second->getType(), LogEntry::DATA_LOG_ENTRY);
  auto* readData = static_cast<DataEntry*>(decoded.second.get());
  EXPECT_EQ(readData->getTimestamp(), HALF_SECOND_LATER);
  EXPECT_EQ(readData->getDataAccess(), access_);
  ASSERT_NE(readData->getDataValue(), nullptr);
  double metres = 0;
  ASSERT_TRUE(readData->getDataValue()->copyTo(Units::METER, metres));
  EXPECT_EQ(metres, 12.5);
}

// The entry still holds 12.5, but `changed` is false. Its time equals the time base, so the
// difference and the value flag are both zero and the field is the single byte 00, giving 2 bytes
// with the tag.
TEST_F(BinaryLogWriterTest, UnchangedValueIsWrittenWithoutItsBytes) {
  MemoryOutStream out;
  BinaryLogWriter writer(out, false);
  EventEntry start = cycleStart(CYCLE_TIME);
  auto data = depth(CYCLE_TIME, 12.5, false);
  writer.write(&start, nullptr);
  EXPECT_EQ(writer.write(data.get(), nullptr), 2u);
  EXPECT_EQ(ToHex(out.bytes()), std::string(CYCLE_BYTES) + " 74 00");
}

// Three kinds of entry yield no bytes: a null pointer, a data entry with no value, and a syslog
// entry of severity NONE. The last one needs name 3 from SetUp, because the pointer returned by
// GetName is dereferenced.
TEST_F(BinaryLogWriterTest, EntriesWithoutRecordWriteNothing) {
  MemoryOutStream out;
  BinaryLogWriter writer(out, false);
  DataEntry empty(access_, nullptr, CYCLE_TIME, false, true);
  SyslogEntry silent(Str("quiet"), Syslog::NONE, *Slate::GetName(3), CYCLE_TIME);
  EXPECT_EQ(writer.write(nullptr, nullptr), 0u);
  EXPECT_EQ(writer.write(&empty, nullptr), 0u);
  EXPECT_EQ(writer.write(&silent, nullptr), 0u);
  EXPECT_EQ(out.bytes(), "");
}

TEST_F(BinaryLogWriterTest, RecordBeforeAnyCycleStartIsCodedAgainstTheUnsetTime) {
  MemoryOutStream out;
  BinaryLogWriter writer(out, false);
  auto data = depth(HALF_SECOND_LATER, 12.5);
  writer.write(data.get(), nullptr);
  ASSERT_GT(out.bytes().size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(out.bytes()[0]), 0x74);

  // The field is 2 * P + 1, P the compact micro form of the difference from NOT_SET_TIME
  // (-32445541 s + 999999 us): 1632445540 s and 500001 us.
  MemoryInStream in(out.bytes().substr(1));
  long long field = 0;
  in.readLongLongCompact(field);
  // The subtraction borrows a second: 500000 - 999999 us is negative, so 1632445541 s becomes
  // 1632445540 s and the rest is 1000000 - 499999 = 500001 us. Doubling makes room for the low
  // bit, which says that a value follows.
  EXPECT_EQ(field, 2 * ((1632445540LL << 20) + 500001) + 1);

  // A reader whose time base is a cycle start does not get the time back.
  MemoryOutStream later;
  BinaryLogWriter afterCycle(later, false);
  EventEntry start = cycleStart(CYCLE_TIME);
  afterCycle.write(&start, nullptr);
  // Here the reader adds that difference of 1632445540 s to the cycle start instead of to the
  // unset time, so the result lies far from half a second later.
  Decoded decoded = readBack(later.bytes() + out.bytes());
  ASSERT_NE(decoded.second, nullptr);
  EXPECT_NE(decoded.second->getTimestamp(), HALF_SECOND_LATER);
}

TEST_F(BinaryLogWriterTest, ResetTimeBaseMakesTheNextOutputIndependent) {
  MemoryOutStream first;
  BinaryLogWriter writer(first, false);
  EventEntry start = cycleStart(CYCLE_TIME);
  auto data = depth(HALF_SECOND_LATER, 12.5);
  writer.write(&start, nullptr);

  MemoryOutStream fresh;
  BinaryLogWriter unused(fresh, false);
  // A writer that has seen no cycle start supplies the reference bytes, so the reset is checked
  // against a new writer and not against a hand-written string.
  unused.write(data.get(), nullptr);

  MemoryOutStream second;
  writer.setOutStream(second);
  // Changing the stream does not clear the time base, as the last part of this test shows, so
  // starting an independent output takes both calls.
  writer.resetTimeBase();
  writer.write(data.get(), nullptr);
  EXPECT_EQ(second.bytes(), fresh.bytes());
  EXPECT_NE(ToHex(second.bytes()), DATA_BYTES);

  // Without the reset the record is coded against the last cycle start.
  MemoryOutStream third;
  BinaryLogWriter continuing(first, false);
  continuing.write(&start, nullptr);
  continuing.setOutStream(third);
  continuing.write(data.get(), nullptr);
  EXPECT_EQ(ToHex(third.bytes()), DATA_BYTES);
}

// In debug form each record is preceded by its text and followed by a line feed, and a data record
// also gets its two type codes. The returned counts stay 8 and 12, so they cover only the binary
// record.
TEST_F(BinaryLogWriterTest, DebugFormInterleavesTextAndTypes) {
  MemoryOutStream out;
  BinaryLogWriter writer(false, true);
  writer.setOutStream(out);
  EventEntry start = cycleStart(CYCLE_TIME);
  auto data = depth(HALF_SECOND_LATER, 12.5);
  EXPECT_EQ(writer.write(&start, nullptr), 8u);
  EXPECT_EQ(writer.write(data.get(), nullptr), 12u);

  const std::string startText = start.toString(nullptr).cStr();
  const std::string dataText = data->toString(nullptr).cStr();
  // DOUBLE8 is 31, 0x001F, for the access record and the value alike.
  const std::string expected = startText + FromHex(CYCLE_BYTES) + "\n" + dataText +
                               "!001F!001F!" + FromHex(DATA_BYTES) + "\n";
  EXPECT_EQ(out.bytes(), expected);
}

// The value is FLOAT4, 0x000F, while the access record says DOUBLE8, 0x001F. The marker is 17
// characters: 11 for the two codes with their three `!`, 5 for `?!?!?` and 1 for `|`.
TEST_F(BinaryLogWriterTest, DebugFormFlagsDifferingTypes) {
  MemoryOutStream out;
  BinaryLogWriter writer(false, true);
  writer.setOutStream(out);
  DataEntry data(access_, Units::METER.dataValue(12.5f, FLOAT4), HALF_SECOND_LATER, false, true);
  writer.write(&data, nullptr);
  const std::string text = data.toString(nullptr).cStr();
  // substr throws when its start lies past the end, so the length is asserted first.
  ASSERT_GE(out.bytes().size(), text.size() + 17);
  EXPECT_EQ(out.bytes().substr(text.size(), 17), "!001F!000F!?!?!?|");
}

}  // namespace
