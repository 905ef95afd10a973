/*
 * Checks how SyslogEntry turns a log record into bytes, back into an entry, and into text lines.
 * Most tests walk a table of rows: each row is fed to write, to SyslogEntry::Read through the
 * fixture's Decode, or to the two string renderings, and the outcome is compared with bytes or
 * text worked out by hand. Decoding takes a time base and a clock correction by reference, so the
 * tests also check when these move and when they must stay put. Facilities, the log version and
 * the message queue are process-wide state, which the fixture sets before each test and puts back
 * or empties afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "format/DirectoryEntry.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/MemoryStreams.h"
#include "support/QueuedMessages.h"
#include "io/CodedStr.h"

namespace {

using testing_support::DrainSyslogMessages;
using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::Message;
using testing_support::ToHex;

// The time base of most records here.
const Timestamp BASE(1600000000, 0);

// A syslog record of facility 1 ("Nav", INFO) at the time base (D = 1, the byte 0x02) with a
// message shorter than 128 bytes.
std::string NavRecordAtBase(const std::string& message) {
  // The length byte is the size shifted left by one, its clear low bit marking the one-byte form.
  // A 24-byte message gives 0x30; from 128 bytes on the shifted value no longer fits in one byte.
  return std::string("\x4E\x02", 2) + char(message.size() << 1) + message;
}

struct Decoded {
  // Null whenever Read yields no entry, which also happens without an error, as for an empty
  // message.
  std::unique_ptr<SyslogEntry> entry;
  bool error = false;
  size_t consumed = 0;  // bytes taken from the input, the tag included
};

// A clean slate with the facilities "Nav" (code 1) and "Sonar" (code 2), the newest log version,
// and an empty process-wide queue.
class SyslogEntryTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    // Messages left by an earlier test would otherwise be counted by the checks that drain the
    // queue.
    LogQueue::FlushQueues(true);
    nav_ = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 1));
    sonar_ = Slate::RegisterCodedName(new CodedStr(Str("Sonar"), 2));
    // Later comparisons use these addresses: an entry must refer to the very object held in the
    // slate, not to an equal name.
    ASSERT_NE(nav_, nullptr);
    ASSERT_NE(sonar_, nullptr);
  }
  void TearDown() override {
    // Entries refer to their facility by address, so the queue is emptied while the slate still
    // holds the facilities.
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
    Slate::ClearDirectory();
  }

  // Reads the tag and decodes the rest of one record with SyslogEntry::Read.
  Decoded Decode(const std::string& bytes, Timestamp& timeBase, Timespan& timeAdjust) {
    // The stream ends with this function while the entry lives on, so callers that look at the
    // message afterwards rely on the entry holding its own text.
    MemoryInStream in(bytes);
    unsigned short tag = 0;
    in.readUShortCompact(tag);
    Decoded result;
    result.entry.reset(SyslogEntry::Read(timeBase, timeAdjust, in, tag, logger_, result.error));
    result.consumed = in.tell();
    return result;
  }
  Decoded Decode(const std::string& bytes) {
    // Base and correction are throwaway copies here; tests that check how they move use the other
    // overload.
    Timestamp timeBase = BASE;
    Timespan timeAdjust = Timespan::ZERO_TIMESPAN;
    return Decode(bytes, timeBase, timeAdjust);
  }

  CodedStr* nav_ = nullptr;
  CodedStr* sonar_ = nullptr;
  // Declared before logger_, which takes its address. Members are initialised in the order of
  // declaration.
  CodedStr diagnostics_{Str("SyslogEntryTest"), 9};
  Logger logger_{&diagnostics_};

private:
  // Initialised when the fixture is constructed, before SetUp sets version 8, so it holds the
  // value to restore.
  int savedVersion_ = DirectoryEntry::CurrentLogVersion_;
};

// ---- the record bytes ----

struct RecordRow {
  const char* name;
  unsigned short facilityCode;  // "Nav" 1, "Sonar" 2, or a name registered by the row
  Syslog::Severity severity;
  // Negative times keep the microseconds positive: 0.25 s before the base is -1 s plus 750000 us.
  Timespan offset;  // record time minus time base
  const char* message;
  const char* bytes;
  // Can be earlier than offset, because the field counts units of 1024 us and drops the remainder:
  // 500000 / 1024 gives 488 units, which read back as 499712 us.
  Timespan decoded;  // record time after decoding, minus time base
};

const RecordRow RECORD_ROWS[] = {
    // Tag 1 * 32 | 4 | 3 = 39 (0x4E); D = 2 * (2 * 1024) + 1 = 4097; length 2 (0x04).
    {"info 2 s after", 1, Syslog::INFO, Timespan(2, 0), "hi", "4E 05 40 04 68 69", Timespan(2, 0)},
    // Tag 35 is the byte 0x46; P = 2 * 1024 + 488, D = 5073; 488 units are 499712 us.
    {"debug 2.5 s after", 1, Syslog::DEBUG, Timespan(2, 500000), "ok", "46 45 4F 04 6F 6B",
     Timespan(2, 499712)},
    // Tag 2 * 32 | 12 | 3 = 79 (0x9E); D = 1 at the base itself (the byte 0x02).
    {"important at the base", 2, Syslog::IMPORTANT, Timespan(0, 0), "GPS", "9E 02 06 47 50 53",
     Timespan(0, 0)},
    // Tag 291 * 32 | 20 | 3 = 9335: (9335 << 2) | 1 = 0x91DD. -0.25 s is -1 s + 750000 us:
    // 732 units, P = -292, D = -583, (-583 << 2) | 1 = 0xF6E5 as 16 bits.
    {"fault 0.25 s before, two-byte tag", 291, Syslog::FAULT, Timespan(-1, 750000), "x",
     "DD 91 E5 F6 02 78", Timespan(-1, 749568)},
    // Tag 2 * 32 | 16 | 3 = 83 (0xA6); an hour: P = 3600 * 1024, D = 7372801, 4-byte form
    // (7372801 << 4) | 7 = 0x07080017.
    {"critical an hour after", 2, Syslog::CRITICAL, Timespan(3600, 0), "z", "A6 17 00 08 07 02 7A",
     Timespan(3600, 0)},
};

TEST_F(SyslogEntryTest, RecordBytesWrittenAndReadBack) {
  // The fault row needs this code. Its tag, 9335, is above 127 and so takes the two-byte form.
  ASSERT_NE(Slate::RegisterCodedName(new CodedStr(Str("Far"), 291)), nullptr);
  for (const RecordRow& row : RECORD_ROWS) {
    SCOPED_TRACE(row.name);
    const CodedStr* facility = Slate::GetName(row.facilityCode);
    ASSERT_NE(facility, nullptr);
    SyslogEntry entry(Str(row.message), row.severity, *facility, BASE + row.offset);
    Timestamp writerBase = BASE;
    MemoryOutStream out;
    unsigned int written = entry.write(writerBase, out);
    std::string expected = FromHex(row.bytes);
    EXPECT_EQ(ToHex(out.bytes()), ToHex(expected));
    EXPECT_EQ(written, expected.size());
    // Writing leaves the base as it was, and so does reading an ordinary message further down; in
    // these tests it moves only when a GPS fix is decoded.
    EXPECT_EQ(writerBase, BASE);

    Timestamp readerBase = BASE;
    Timespan adjust = Timespan::ZERO_TIMESPAN;
    Decoded decoded = Decode(expected, readerBase, adjust);
    ASSERT_NE(decoded.entry, nullptr);
    EXPECT_FALSE(decoded.error);
    EXPECT_EQ(decoded.consumed, expected.size());
    EXPECT_EQ(decoded.entry->getType(), LogEntry::SYSLOG_LOG_ENTRY);
    EXPECT_EQ(decoded.entry->getSeverity(), row.severity);
    EXPECT_EQ(&decoded.entry->getLoggerFacility(), facility);
    EXPECT_EQ(decoded.entry->getMessage(), row.message);
    EXPECT_EQ(decoded.entry->getTimestamp(), BASE + row.decoded);
    EXPECT_EQ(readerBase, BASE);
    EXPECT_EQ(adjust, Timespan::ZERO_TIMESPAN);

    // Read, write, read: the same bytes and the same entry.
    MemoryOutStream again;
    // The second pass can reproduce the bytes exactly because the decoded time is already a whole
    // number of units: 499712 us is 488 * 1024, so nothing more is lost.
    Timestamp againBase = BASE;
    decoded.entry->write(againBase, again);
    EXPECT_EQ(ToHex(again.bytes()), ToHex(expected));
    Decoded twice = Decode(again.bytes());
    ASSERT_NE(twice.entry, nullptr);
    EXPECT_EQ(twice.entry->getTimestamp(), decoded.entry->getTimestamp());
    EXPECT_EQ(twice.entry->getMessage(), decoded.entry->getMessage());
    EXPECT_EQ(twice.entry->getSeverity(), decoded.entry->getSeverity());
  }
  // A diagnostic logged while any row was written or read would still be queued here.
  EXPECT_TRUE(DrainSyslogMessages().empty());
}

TEST_F(SyslogEntryTest, TagByte46IsFacilityOneAtDebug) {
  // 0x46 is 70, and 70 >> 1 is tag 35 = 1 * 32 | 0 | 3, so DEBUG is the severity whose bits are
  // all zero. The rest is D = 1 (the base itself), length 1 and the letter a.
  Decoded decoded = Decode(FromHex("46 02 02 61"));
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_EQ(&decoded.entry->getLoggerFacility(), nav_);
  EXPECT_EQ(decoded.entry->getSeverity(), Syslog::DEBUG);
  EXPECT_EQ(decoded.entry->getMessage(), "a");
}

TEST_F(SyslogEntryTest, UndefinedSeverityBitsAreKept) {
  // Tag 1 * 32 | 24 | 3 = 59, the byte 0x76.
  Decoded decoded = Decode(FromHex("76 02 02 61"));
  ASSERT_NE(decoded.entry, nullptr);
  // The value 24 matches no named severity, yet it is neither rejected nor mapped to another one.
  // Writing the entry back must therefore give the same tag byte.
  EXPECT_EQ(static_cast<int>(decoded.entry->getSeverity()), 24);
  MemoryOutStream out;
  Timestamp base = BASE;
  decoded.entry->write(base, out);
  EXPECT_EQ(ToHex(out.bytes()), "76 02 02 61");
}

struct LengthRow {
  const char* name;
  size_t messageLength;
  const char* lengthBytes;  // the compact length field
  // Differs from messageLength only where the message is cut to the largest length an unsigned
  // short can hold.
  size_t writtenLength;     // message bytes written
};

// One byte holds length << 1, so 127 gives 0xFE. Two bytes hold (length << 2) | 1, low byte first,
// so 128 gives 0x0201, stored as 01 02. From 16384 on, a byte 03 is followed by the plain 16-bit
// value, low byte first.
const LengthRow LENGTH_ROWS[] = {
    {"127 bytes, one-byte length", 127, "FE", 127},
    {"128 bytes, two-byte length", 128, "01 02", 128},
    {"16384 bytes, three-byte length", 16384, "03 00 40", 16384},
    {"65535 bytes", 65535, "03 FF FF", 65535},
    {"70000 bytes are cut to 65535", 70000, "03 FF FF", 65535},
};

TEST_F(SyslogEntryTest, MessageLengthForms) {
  for (const LengthRow& row : LENGTH_ROWS) {
    SCOPED_TRACE(row.name);
    std::string text(row.messageLength, 'm');
    SyslogEntry entry(Str(text.data(), text.size()), Syslog::INFO, *nav_, BASE);
    Timestamp base = BASE;
    MemoryOutStream out;
    unsigned int written = entry.write(base, out);
    std::string expected =
        FromHex("4E 02") + FromHex(row.lengthBytes) + std::string(row.writtenLength, 'm');
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 65535 message bytes.
    EXPECT_TRUE(out.bytes() == expected);
    EXPECT_EQ(written, expected.size());

    Decoded decoded = Decode(out.bytes());
    ASSERT_NE(decoded.entry, nullptr);
    EXPECT_EQ(decoded.entry->getMessage().length(), row.writtenLength);
    EXPECT_EQ(decoded.consumed, expected.size());
  }
}

TEST_F(SyslogEntryTest, SeverityNoneWritesNothing) {
  // An entry of this severity has no record form at all: neither a tag nor an empty message
  // reaches the stream, and the returned count is 0.
  SyslogEntry entry(Str("quiet"), Syslog::NONE, *nav_, BASE);
  Timestamp base = BASE;
  MemoryOutStream out;
  EXPECT_EQ(entry.write(base, out), 0u);
  EXPECT_TRUE(out.bytes().empty());
}

TEST_F(SyslogEntryTest, WriteReportsOnlyTheBytesStored) {
  SyslogEntry entry(Str("hi"), Syslog::INFO, *nav_, BASE + Timespan(2, 0));
  Timestamp base = BASE;
  MemoryOutStream full;
  // The whole record takes 6 bytes. With room for 3, the tag and the two-byte time field fit and
  // the length does not, so the result must be 3 and not the size that was asked for.
  full.setCapacity(3);
  EXPECT_EQ(entry.write(base, full), 3u);
  EXPECT_EQ(ToHex(full.bytes()), "4E 05 40");

  MemoryOutStream closed;
  closed.setWritable(false);
  closed.setCapacity(0);
  EXPECT_EQ(entry.write(base, closed), 0u);
  EXPECT_TRUE(closed.bytes().empty());
}

// ---- decoding failures and oddities ----

struct FailureRow {
  const char* name;
  const char* bytes;    // tag included
  const char* message;  // the diagnostic logged at ERROR, or "" for none
  // Set for a facility code that is not registered. Running out of data leaves it false, so a
  // caller has to tell that case by other means, such as the stream's end.
  bool error;
  // Shows where decoding stopped: right after the tag for an unknown facility, after the last
  // available byte when the data ends early.
  size_t consumed;
};

// In the row that ends inside the message, the length byte 06 announces 3 bytes and only 2 follow.
// The last row has length 0: no entry, no diagnostic and no error, and exactly 4 bytes are taken,
// so the next read starts at the following tag 4E.
const FailureRow FAILURE_ROWS[] = {
    // Tag 5 * 32 | 4 | 3 = 167: (167 << 2) | 1 = 0x029D. Nothing after the tag is read.
    {"unknown facility", "9D 02 05 40 04 68 69", "No LoggerFacility found for code 5", true, 2},
    // Tag 2047 * 32 | 0 | 3 = 65507: the three-byte form.
    {"unknown facility, highest code", "03 E3 FF 03 02 61", "No LoggerFacility found for code 2047",
     true, 3},
    {"end inside the timestamp field", "4E",
     "End of Binary File Reached while reading LogEntry Timestamp", false, 1},
    {"end inside a two-byte timestamp field", "4E 05",
     "End of Binary File Reached while reading LogEntry Timestamp", false, 2},
    {"end before the length", "4E 05 40", "Encountered eof while reading Syslog entry length",
     false, 3},
    {"end inside a two-byte length", "4E 05 40 01",
     "Encountered eof while reading Syslog entry length", false, 4},
    {"end inside the message", "4E 05 40 06 68 69", "Encountered eof while reading Syslog message",
     false, 6},
    // The next record follows at once.
    {"empty message", "4E 05 40 00 4E 02 02 61", "", false, 4},
};

TEST_F(SyslogEntryTest, DecodingFailures) {
  for (const FailureRow& row : FAILURE_ROWS) {
    SCOPED_TRACE(row.name);
    Timestamp base = BASE;
    Timespan adjust = Timespan::ZERO_TIMESPAN;
    Decoded decoded = Decode(FromHex(row.bytes), base, adjust);
    EXPECT_EQ(decoded.entry, nullptr);
    EXPECT_EQ(decoded.error, row.error);
    EXPECT_EQ(decoded.consumed, row.consumed);
    // A failed record must not disturb the clock state, since records read later are still timed
    // from it.
    EXPECT_EQ(base, BASE);
    EXPECT_EQ(adjust, Timespan::ZERO_TIMESPAN);
    // Draining inside the loop gives each row an empty queue, so a message cannot be credited to
    // the wrong row.
    std::vector<Message> messages = DrainSyslogMessages();
    if (row.message[0] == 0) {
      EXPECT_TRUE(messages.empty());
    } else {
      // ASSERT stops the test here, because the next lines index the first message.
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, row.message);
      EXPECT_EQ(messages[0].severity, Syslog::ERROR);
    }
  }
}

TEST_F(SyslogEntryTest, ErrorFlagIsOnlyEverSet) {
  // A decoder never clears a flag its caller has raised.
  MemoryInStream in(FromHex("05 40 04 68 69"));
  Timestamp base = BASE;
  Timespan adjust = Timespan::ZERO_TIMESPAN;
  bool error = true;
  // Tag 39 (1 * 32 | 4 | 3) is handed over directly, so the bytes above begin at the time field.
  // The record is valid, which leaves the raised flag as the one thing in question.
  std::unique_ptr<SyslogEntry> entry(SyslogEntry::Read(base, adjust, in, 39, logger_, error));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(error);
}

struct ZeroByteRow {
  const char* name;
  const char* bytes;
  const char* message;
};

// The length bytes 06 and 0A announce 3 and 5 bytes, zeros included. A message that starts with a
// zero still yields an entry, with empty text, unlike a record whose length field is 0.
const ZeroByteRow ZERO_BYTE_ROWS[] = {
    {"first byte zero", "4E 02 06 00 41 42", ""},
    {"zero inside", "4E 02 0A 68 69 00 78 79", "hi"},
    {"zero last", "4E 02 06 68 69 00", "hi"},
};

TEST_F(SyslogEntryTest, MessageEndsAtTheFirstZeroByte) {
  for (const ZeroByteRow& row : ZERO_BYTE_ROWS) {
    SCOPED_TRACE(row.name);
    std::string bytes = FromHex(row.bytes);
    Decoded decoded = Decode(bytes);
    ASSERT_NE(decoded.entry, nullptr);
    EXPECT_FALSE(decoded.error);
    EXPECT_EQ(decoded.entry->getMessage(), row.message);
    // Checks the length apart from the text, so that bytes kept behind the zero would show.
    EXPECT_EQ(decoded.entry->getMessage().length(), strlen(row.message));
    EXPECT_EQ(decoded.consumed, bytes.size());  // the dropped bytes are consumed
  }
}

TEST_F(SyslogEntryTest, OldLogVersionReadsTheFieldAsMicroseconds) {
  // Version 3 has no flag bit: the field 0x40 0x05 (D = 4097) is 4097 packed microseconds.
  DirectoryEntry::CurrentLogVersion_ = 3;
  Decoded decoded = Decode(FromHex("4E 05 40 04 68 69"));
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_EQ(decoded.entry->getTimestamp(), BASE + Timespan(0, 4097));
}

// ---- the clock correction of GPS fixes ----

struct GpsRow {
  const char* name;
  const char* message;
  // INVALID stands for a log with local time only; a fix then changes neither the entry's time nor
  // the base.
  Timespan adjustBefore;
  Timespan shift;  // how far the entry's time, the time base and the correction move; 0 if not
};

const Timespan INVALID = Timespan::INVALID_TIMESPAN;
const Timespan ZERO = Timespan::ZERO_TIMESPAN;

// The records are logged at the base, so the shift is the fix minus 1600000000: 1600000100.5 gives
// 100.5 s, and 1599999990.25 gives -9.75 s, held as -10 s plus 250000 us. The hexadecimal row
// would be 1600000100 if it were read as such, so an unmoved clock shows that it is not. A
// rejected fix still yields an ordinary entry with its full text.
const GpsRow GPS_ROWS[] = {
    {"the worked fix", "GPS fix at: 1600000100.5", ZERO, Timespan(100, 500000)},
    {"a correction is carried on", "GPS fix at: 1600000100.5", Timespan(10, 0),
     Timespan(100, 500000)},
    {"a fix behind the logged time", "GPS fix at: 1599999990.25", ZERO, Timespan(-10, 250000)},
    {"leading white space, trailing text", "GPS fix at:  \t1600000100.5 UTC", ZERO,
     Timespan(100, 500000)},
    {"exponent form", "GPS fix at: 1.6000001005e9", ZERO, Timespan(100, 500000)},
    {"explicit plus sign", "GPS fix at: +1600000001", ZERO, Timespan(1, 0)},
    {"whole seconds then a point", "GPS fix at: 1600000002.", ZERO, Timespan(2, 0)},
    {"an exponent without digits is not taken", "GPS fix at: 1600000003e", ZERO, Timespan(3, 0)},
    {"microseconds rounded", "GPS fix at: 1600000000.0000004", ZERO, Timespan(0, 0)},
    {"local time only: no correction", "GPS fix at: 1600000100.5", INVALID, Timespan(0, 0)},
    {"zero", "GPS fix at: 0", ZERO, Timespan(0, 0)},
    {"negative", "GPS fix at: -1600000100", ZERO, Timespan(0, 0)},
    {"no number", "GPS fix at: soon", ZERO, Timespan(0, 0)},
    {"nothing after the prefix", "GPS fix at: ", ZERO, Timespan(0, 0)},
    {"hexadecimal is not decimal", "GPS fix at: 0x5F5E1064", ZERO, Timespan(0, 0)},
    {"infinity", "GPS fix at: inf", ZERO, Timespan(0, 0)},
    {"not a number", "GPS fix at: nan", ZERO, Timespan(0, 0)},
    {"too large to be finite", "GPS fix at: 1e999", ZERO, Timespan(0, 0)},
    {"too large for a time", "GPS fix at: 1e300", ZERO, Timespan(0, 0)},
    {"the prefix is case sensitive", "gps fix at: 1600000100.5", ZERO, Timespan(0, 0)},
    {"the prefix needs its blank", "GPS fix at:1600000100.5", ZERO, Timespan(0, 0)},
    {"the prefix must open the message", " GPS fix at: 1600000100.5", ZERO, Timespan(0, 0)},
};

TEST_F(SyslogEntryTest, GpsFixCorrectsTheClock) {
  for (const GpsRow& row : GPS_ROWS) {
    SCOPED_TRACE(row.name);
    Timestamp base = BASE;
    Timespan adjust = row.adjustBefore;
    Decoded decoded = Decode(NavRecordAtBase(row.message), base, adjust);
    ASSERT_NE(decoded.entry, nullptr);
    EXPECT_FALSE(decoded.error);
    EXPECT_EQ(decoded.entry->getMessage(), row.message);
    EXPECT_EQ(decoded.entry->getTimestamp(), BASE + row.shift);
    EXPECT_EQ(base, BASE + row.shift);
    // An invalid correction has to come out unchanged, not as a sum with the shift.
    if (row.adjustBefore == INVALID) {
      EXPECT_EQ(adjust, INVALID);
    } else {
      // The shift is added to the correction already in force: 10 s before and a shift of 100.5 s
      // make 110.5 s.
      EXPECT_EQ(adjust, row.adjustBefore + row.shift);
    }
  }
  // Malformed or out-of-range fixes are passed over silently, without a diagnostic.
  EXPECT_TRUE(DrainSyslogMessages().empty());
}

TEST_F(SyslogEntryTest, GpsFixAfterAZeroByteIsNotSeen) {
  Timestamp base = BASE;
  Timespan adjust = ZERO;
  // The explicit size of 25 is needed because the constructor without one would stop at the
  // leading zero. Decoding cuts the message there too, so no prefix is left to recognise.
  std::string message("\0GPS fix at: 1600000100.5", 25);
  Decoded decoded = Decode(NavRecordAtBase(message), base, adjust);
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_EQ(decoded.entry->getTimestamp(), BASE);
  EXPECT_EQ(base, BASE);
}

TEST_F(SyslogEntryTest, GpsFixTextEndsAtAZeroByte) {
  Timestamp base = BASE;
  Timespan adjust = ZERO;
  // The literal is split because \0 followed directly by 00 would be read as the single octal
  // escape \000, which would swallow two digits of the number.
  std::string message(
      "GPS fix at: 16000001\0"
      "00.5",
      25);
  Decoded decoded = Decode(NavRecordAtBase(message), base, adjust);
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_EQ(decoded.entry->getMessage(), "GPS fix at: 16000001");
  // The digits behind the zero do not count, so the fix is 16000001 and not 1600000100.5. It lies
  // far before the base and is still applied: the size of a backward jump does not rule a fix out.
  EXPECT_EQ(decoded.entry->getTimestamp(), Timestamp(16000001, 0));
  EXPECT_EQ(adjust, Timestamp(16000001, 0) - BASE);
}

TEST_F(SyslogEntryTest, GpsFixOfARecordAfterTheBase) {
  // Logged 2 s after the base: the correction is the fix minus the logged time.
  Timestamp base = BASE;
  Timespan adjust = ZERO;
  std::string message = "GPS fix at: 1600000100.5";
  // The field 05 40 is D = 4097, that is 2048 units or 2 s after the base.
  std::string bytes = FromHex("4E 05 40") + char(message.size() << 1) + message;
  Decoded decoded = Decode(bytes, base, adjust);
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_EQ(decoded.entry->getTimestamp(), Timestamp(1600000100, 500000));
  EXPECT_EQ(adjust, Timespan(98, 500000));
  // Base and correction move by the same 98.5 s. The moved base plus the record's 2 s gives the
  // fix time again, 100.5 s after BASE, so later records are timed on the corrected clock.
  EXPECT_EQ(base, BASE + Timespan(98, 500000));
}

// ---- text renderings ----

struct TextRow {
  const char* name;
  Syslog::Severity severity;
  Timestamp time;
  const char* message;
  const char* text;
  // Carries no severity, and cuts the time to whole seconds instead of rounding it.
  const char* kml;
};

// In the fault row, 999600 us round to 1000 ms and carry into second 41 of the log line, while the
// KML form stays at 40. Severity NONE gives an empty log line, yet its KML text is still produced.
const TextRow TEXT_ROWS[] = {
    {"the worked example", Syslog::INFO, Timestamp(1600000000, 250000), "hi",
     "2020-09-13T12:26:40.250Z,1600000000.250 [Nav](INFO): hi", "20200913T122640 [Nav]:hi"},
    {"debug", Syslog::DEBUG, Timestamp(1600000000, 250000), "a b",
     "2020-09-13T12:26:40.250Z,1600000000.250 [Nav](DEBUG): a b", "20200913T122640 [Nav]:a b"},
    {"error at the epoch", Syslog::ERROR, Timestamp(0, 0), "boot",
     "1970-01-01T00:00:00.000Z,0.000 [Nav](ERROR): boot", "19700101T000000 [Nav]:boot"},
    {"important", Syslog::IMPORTANT, Timestamp(1600000000, 1000), "x",
     "2020-09-13T12:26:40.001Z,1600000000.001 [Nav](IMPORTANT): x", "20200913T122640 [Nav]:x"},
    {"critical, empty message", Syslog::CRITICAL, Timestamp(1600000000, 0), "",
     "2020-09-13T12:26:40.000Z,1600000000.000 [Nav](CRITICAL): ", "20200913T122640 [Nav]:"},
    {"fault, rounding up to the next second", Syslog::FAULT, Timestamp(1600000000, 999600), "y",
     "2020-09-13T12:26:41.000Z,1600000001.000 [Nav](FAULT): y", "20200913T122640 [Nav]:y"},
    {"undefined severity", static_cast<Syslog::Severity>(24), Timestamp(1600000000, 0), "z",
     "2020-09-13T12:26:40.000Z,1600000000.000 [Nav]((undefined)): z", "20200913T122640 [Nav]:z"},
    {"severity none", Syslog::NONE, Timestamp(1600000000, 0), "z", "", "20200913T122640 [Nav]:z"},
};

TEST_F(SyslogEntryTest, TextRenderings) {
  for (const TextRow& row : TEXT_ROWS) {
    SCOPED_TRACE(row.name);
    SyslogEntry entry(Str(row.message), row.severity, *nav_, row.time);
    EXPECT_EQ(std::string(entry.toString(nullptr).cStr()), row.text);
    // The comparison above stops at the first zero byte; the length check also catches extra bytes
    // behind it.
    EXPECT_EQ(entry.toString(nullptr).length(), strlen(row.text));
    EXPECT_EQ(std::string(entry.toKmlString(nullptr).cStr()), row.kml);
  }
}

TEST_F(SyslogEntryTest, TextKeepsBytesAfterAZeroOfAConstructedMessage) {
  // A message made by a component may hold any bytes; the line carries them all.
  SyslogEntry entry(Str("a\0b", 3), Syslog::INFO, *nav_, Timestamp(0, 0));
  // Zero bytes end a message only when it is decoded from a record. Here the text must be taken
  // with its length: 44 bytes of heading plus the 3 message bytes make 47.
  Str line = entry.toString(nullptr);
  EXPECT_EQ(std::string(line.cStr(), line.length()),
            std::string("1970-01-01T00:00:00.000Z,0.000 [Nav](INFO): a\0b", 47));
}

// ---- construction and pool ----

TEST_F(SyslogEntryTest, ConstructionAndCopy) {
  // Without a time argument the constructor stamps the entry itself, so its time must lie between
  // two readings of the clock taken around it.
  Timestamp before = Timestamp::Now();
  SyslogEntry stamped(Str("now"), Syslog::INFO, *sonar_);
  Timestamp after = Timestamp::Now();
  EXPECT_GE(stamped.getTimestamp(), before);
  EXPECT_LE(stamped.getTimestamp(), after);

  Str text("kept");
  SyslogEntry original(text, Syslog::ERROR, *sonar_, BASE);
  text = "changed";
  EXPECT_EQ(original.getMessage(), "kept");  // an own copy

  std::unique_ptr<SyslogEntry> copy(new SyslogEntry(original));
  EXPECT_EQ(copy->getMessage(), "kept");
  EXPECT_EQ(copy->getSeverity(), Syslog::ERROR);
  // The copy shares the facility object with the original; only the address proves that.
  EXPECT_EQ(&copy->getLoggerFacility(), sonar_);
  EXPECT_EQ(copy->getTimestamp(), BASE);
  EXPECT_EQ(copy->getType(), LogEntry::SYSLOG_LOG_ENTRY);
}

class OversizedSyslogEntry : public SyslogEntry {
public:
  using SyslogEntry::SyslogEntry;
  // Makes the derived object larger than a SyslogEntry while it still inherits the base class's
  // allocation function.
  double extra_ = 0.0;
};

TEST_F(SyslogEntryTest, PoolRefusesOtherSizes) {
  // The sizes come from sizeof, so the text holds on platforms with other layouts. It is matched
  // as a regular expression and contains no special characters.
  std::string expected = "Aborting: Requested " + std::to_string(sizeof(OversizedSyslogEntry)) +
                         " bytes for a " + std::to_string(sizeof(SyslogEntry)) +
                         " byte SyslogEntry";
  // The statement runs in a child process whose standard error is what gets matched, hence the
  // redirection of standard output. Despite the word Aborting, the process must leave through a
  // normal exit with code 1, not through a signal.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
        new OversizedSyslogEntry(Str("x"), Syslog::INFO, *nav_, BASE);
      },
      ::testing::ExitedWithCode(1), expected);
}

}  // namespace
