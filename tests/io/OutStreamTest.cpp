// The encodings of OutStream, checked byte by byte on an in-memory stream.
#include "io/OutStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "support/MemoryStreams.h"
#include "utils/Str.h"

using testing_support::FromHex;
using testing_support::MemoryOutStream;
using testing_support::ToHex;

namespace {

// Builds a float from an exact pattern, so the bytes to be cut off can be chosen directly. memcpy
// keeps this free of aliasing trouble.
float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double DoubleFromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Pairs a value with its expected encoding as spaced hexadecimal text, in stream order with the
// low byte first.
struct CompactRow {
  long long value;
  const char* bytes;
};

// Both ends of every form's range and the values just outside it, worked out by hand from the
// layout: (value << k) | prefix, little-endian; the 9-byte form is 0xFF then the 8 value bytes.
const CompactRow LONG_LONG_COMPACT_ROWS[] = {
    {0, "00"},
    {1, "02"},
    {-1, "FE"},
    {63, "7E"},
    {-64, "80"},
    {64, "01 01"},
    {-65, "FD FE"},
    {8191, "FD 7F"},
    {-8192, "01 80"},
    {8192, "03 00 01"},
    {-8193, "FB FF FE"},
    {1048575, "FB FF 7F"},
    {-1048576, "03 00 80"},
    {1048576, "07 00 00 01"},
    {-1048577, "F7 FF FF FE"},
    {134217727, "F7 FF FF 7F"},
    {-134217728, "07 00 00 80"},
    {134217728, "0F 00 00 00 01"},
    {-134217729, "EF FF FF FF FE"},
    {(1LL << 34) - 1, "EF FF FF FF 7F"},
    {-(1LL << 34), "0F 00 00 00 80"},
    {1LL << 34, "1F 00 00 00 00 01"},
    {-(1LL << 34) - 1, "DF FF FF FF FF FE"},
    {(1LL << 41) - 1, "DF FF FF FF FF 7F"},
    {-(1LL << 41), "1F 00 00 00 00 80"},
    {1LL << 41, "3F 00 00 00 00 00 01"},
    {-(1LL << 41) - 1, "BF FF FF FF FF FF FE"},
    {(1LL << 48) - 1, "BF FF FF FF FF FF 7F"},
    {-(1LL << 48), "3F 00 00 00 00 00 80"},
    {1LL << 48, "7F 00 00 00 00 00 00 01"},
    {-(1LL << 48) - 1, "7F FF FF FF FF FF FF FE"},
    {(1LL << 55) - 1, "7F FF FF FF FF FF FF 7F"},
    {-(1LL << 55), "7F 00 00 00 00 00 00 80"},
    {1LL << 55, "FF 00 00 00 00 00 00 80 00"},
    {-(1LL << 55) - 1, "FF FF FF FF FF FF FF 7F FF"},
    {std::numeric_limits<long long>::max(), "FF FF FF FF FF FF FF FF 7F"},
    {std::numeric_limits<long long>::min(), "FF 00 00 00 00 00 00 00 80"},
};

// Kept apart from CompactRow because the unsigned encoding differs: its ranges start at 0 and its
// longest form carries the value unshifted after the prefix byte.
struct UShortCompactRow {
  unsigned short value;
  const char* bytes;
};

// The rows sit on both sides of the changes of length at 128 and 16384. For 0x1234 the two-byte
// form is (0x1234 << 2) | 1 = 0x48D1, written D1 48; 65535 is 03 followed by its two plain bytes.
const UShortCompactRow USHORT_COMPACT_ROWS[] = {
    {0, "00"},          {1, "02"},          {127, "FE"},        {128, "01 02"},
    {255, "FD 03"},     {16383, "FD FF"},   {16384, "03 00 40"}, {0x1234, "D1 48"},
    {65535, "03 FF FF"},
};

}  // namespace

class OutStreamTest : public ::testing::Test {
protected:
  std::string written() const { return ToHex(out_.bytes()); }

  // GoogleTest builds a new fixture for each test, so a test starts with an empty stream. Within a
  // test the bytes accumulate until clear().
  MemoryOutStream out_;
};

// Two rows traced: -65 is just below the one-byte range, and (-65 << 2) | 1 = -259 is FD FE in 16
// bits. 8192 is just above the two-byte range, and (8192 << 3) | 3 = 0x010003 is written 03 00 01.
TEST_F(OutStreamTest, LongLongCompactTakesTheShortestForm) {
  for (const CompactRow& row : LONG_LONG_COMPACT_ROWS) {
    SCOPED_TRACE(row.value);
    out_.clear();
    out_.writeLongLongCompact(row.value);
    // Passing the expected text through FromHex and ToHex gives both sides the same spelling, so a
    // difference means different bytes.
    EXPECT_EQ(written(), ToHex(FromHex(row.bytes)));
    EXPECT_EQ(out_.bytesWritten(), FromHex(row.bytes).size());
  }
}

TEST_F(OutStreamTest, UShortCompactTakesTheShortestForm) {
  for (const UShortCompactRow& row : USHORT_COMPACT_ROWS) {
    SCOPED_TRACE(row.value);
    out_.clear();
    out_.writeUShortCompact(row.value);
    EXPECT_EQ(written(), ToHex(FromHex(row.bytes)));
    EXPECT_EQ(out_.bytesWritten(), FromHex(row.bytes).size());
  }
}

TEST_F(OutStreamTest, FixedFormsAreLittleEndian) {
  out_.writeChar(-1).writeShort(0x1234).writeInt(0x12345678).writeLongLong(0x0102030405060708LL);
  EXPECT_EQ(written(), "FF 34 12 78 56 34 12 08 07 06 05 04 03 02 01");
  // 15 bytes went out, but the counter describes the last call in the chain, the 8-byte
  // writeLongLong.
  EXPECT_EQ(out_.bytesWritten(), 8u);
}

TEST_F(OutStreamTest, FloatsAreTheirIeeeBytes) {
  // 1.0f is 0x3F800000 and -2.0 is 0xC000000000000000, both written low byte first, so the sign
  // and exponent come last.
  out_.writeFloat(1.0f).writeDouble(-2.0);
  EXPECT_EQ(written(), "00 00 80 3F 00 00 00 00 00 00 00 C0");
}

TEST_F(OutStreamTest, Int24WritesTheLowThreeBytes) {
  out_.writeInt24(-2);
  EXPECT_EQ(written(), "FE FF FF");
  EXPECT_EQ(out_.bytesWritten(), 3u);
  out_.clear();
  // A value that does not fit loses its top byte without an error: 0x12 is dropped and the count
  // would still be 3. Callers must keep to -8388608..8388607 for the value to survive.
  out_.writeInt24(0x12345678);
  EXPECT_EQ(written(), "78 56 34");
}

TEST_F(OutStreamTest, Float2KeepsTheTwoHighBytes) {
  // The high half 0x3F80 of 0x3F800000 holds the sign, the exponent and the top mantissa bits.
  // Those two bytes are kept, again low byte first.
  out_.writeFloat2(1.0f);
  EXPECT_EQ(written(), "80 3F");
  EXPECT_EQ(out_.bytesWritten(), 2u);
}

TEST_F(OutStreamTest, TruncatedFormsCutInsteadOfRounding) {
  // 0x3F80FFFF rounds up to 0x3F81 in two bytes; the encoding must cut it to 0x3F80.
  out_.writeFloat2(FloatFromBits(0x3F80FFFFu));
  EXPECT_EQ(written(), "80 3F");
  out_.clear();
  out_.writeFloat3(FloatFromBits(0x3F80FFFFu));
  EXPECT_EQ(written(), "FF 80 3F");
  out_.clear();
  // The low two bytes FF FF are dropped and the next two stay FF FF. Rounding would have carried
  // into them and produced 00 00 01 00 F0 3F.
  out_.writeDouble6(DoubleFromBits(0x3FF00000FFFFFFFFull));
  EXPECT_EQ(written(), "FF FF 00 00 F0 3F");
  EXPECT_EQ(out_.bytesWritten(), 6u);
}

TEST_F(OutStreamTest, TruncatedFormsKeepTheSign) {
  // -2.5f is 0xC0200000, giving 20 C0 and 00 20 C0. As a double it is 0xC004000000000000, whose
  // upper six bytes end in 04 C0. The sign sits in the last byte of each form.
  out_.writeFloat2(-2.5f).writeFloat3(-2.5f).writeDouble6(-2.5);
  EXPECT_EQ(written(), "20 C0 00 20 C0 00 00 00 00 04 C0");
}

TEST_F(OutStreamTest, HexFormsAreUpperCaseMostSignificantFirst) {
  struct Row {
    const char* name;
    // The methods take different argument types, so each row wraps its call in a lambda without
    // captures, which converts to this one pointer type.
    void (*write)(OutStream&);
    const char* text;
  };
  const Row rows[] = {
      {"short -2", [](OutStream& o) { o.writeShortHex(-2); }, "FFFE"},
      {"ushort 0x01A2", [](OutStream& o) { o.writeUShortHex(0x01A2); }, "01A2"},
      {"ushort 0", [](OutStream& o) { o.writeUShortHex(0); }, "0000"},
      {"char -1", [](OutStream& o) { o.writeCharHex(-1); }, "FF"},
      {"char 10", [](OutStream& o) { o.writeCharHex(10); }, "0A"},
      {"uchar 0xB7", [](OutStream& o) { o.writeUCharHex(0xB7); }, "B7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    out_.clear();
    row.write(out_);
    EXPECT_EQ(out_.bytes(), row.text);
    EXPECT_EQ(out_.bytesWritten(), std::strlen(row.text));
  }
}

TEST_F(OutStreamTest, WriteHexOfBytesAndText) {
  // The length is needed because the first byte is 0 and would end a text. The counter reports
  // characters, two for each input byte.
  out_.writeHex("\x00\xAB\x7F", 3);
  EXPECT_EQ(out_.bytes(), "00AB7F");
  EXPECT_EQ(out_.bytesWritten(), 6u);
  out_.clear();
  out_.writeHex("AZ");
  EXPECT_EQ(out_.bytes(), "415A");
  EXPECT_EQ(out_.bytesWritten(), 4u);
}

TEST_F(OutStreamTest, WriteHexOfALongBufferWritesEveryByte) {
  std::string bytes;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    // The cast keeps the low eight bits, so the 1000 bytes run through all 256 values several
    // times. The expected digits are taken from the same eight bits of i.
    bytes.push_back(static_cast<char>(i));
    expected += OutStream::HEX_CHARS[(i >> 4) & 0x0F];
    expected += OutStream::HEX_CHARS[i & 0x0F];
  }
  out_.writeHex(bytes.data(), bytes.size());
  EXPECT_EQ(out_.bytes(), expected);
  EXPECT_EQ(out_.bytesWritten(), 2000u);
}

TEST_F(OutStreamTest, HexCharsTable) { EXPECT_STREQ(OutStream::HEX_CHARS, "0123456789ABCDEF"); }

TEST_F(OutStreamTest, WriteTextLeavesOutTheTerminator) {
  out_.write("abc");
  EXPECT_EQ(out_.bytes(), "abc");
  EXPECT_EQ(out_.bytesWritten(), 3u);
  // Null text is accepted as nothing to write and sets the count to 0. That differs from an
  // unwritable stream, which keeps its earlier count.
  out_.write(static_cast<const char*>(nullptr));
  EXPECT_EQ(out_.bytes(), "abc");
  EXPECT_EQ(out_.bytesWritten(), 0u);
}

TEST_F(OutStreamTest, WriteIntegerInARadix) {
  struct Row {
    int number;
    unsigned radix;
    const char* text;
  };
  const Row rows[] = {
      {0, 10, "0"},     {-42, 10, "-42"},  {255, 16, "FF"},
      {5, 1, "101"},    {99, 0, "99"},     {-2147483647 - 1, 10, "-2147483648"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    out_.clear();
    // Unusable radixes are replaced: 1 acts as 2, so 5 gives 101, and 0 acts as 10. The smallest
    // int is included because its magnitude does not fit in an int, so simply negating it would
    // overflow.
    out_.writeInteger(row.number, row.radix);
    EXPECT_EQ(out_.bytes(), row.text);
    EXPECT_EQ(out_.bytesWritten(), std::strlen(row.text));
  }
}

TEST_F(OutStreamTest, ShiftOperatorsWriteText) {
  // Str carries an explicit length, so the 0 byte inside it is written. The final count of 3
  // belongs to "-17", the last operand, not to the nine bytes of the expression.
  out_ << Str("a\0b", 3) << "cd" << 'e' << -17;
  EXPECT_EQ(out_.bytes(), std::string("a\0bcde-17", 9));
  EXPECT_EQ(out_.bytesWritten(), 3u);
}

TEST_F(OutStreamTest, ShortWriteReportsTheBytesStored) {
  out_.setCapacity(2);
  // Two of four bytes fit. They are the low ones, 04 and 03, and the count tells the caller that
  // the integer is incomplete.
  out_.writeInt(0x01020304);
  EXPECT_EQ(out_.bytesWritten(), 2u);
  EXPECT_EQ(written(), "04 03");
}

TEST_F(OutStreamTest, HexWriteStopsAtAFullStream) {
  out_.setCapacity(700);
  std::string bytes(1000, 'x');
  // 1000 bytes would need 2000 characters, but 700 fit. The count must equal what was stored, even
  // if the text is handed over in several pieces.
  out_.writeHex(bytes.data(), bytes.size());
  EXPECT_EQ(out_.bytesWritten(), 700u);
  EXPECT_EQ(out_.bytes().size(), 700u);
}

TEST_F(OutStreamTest, UnwritableStreamWritesNothingAndKeepsTheCount) {
  out_.writeShort(1);
  out_.setWritable(false);
  // The chain continues on a stream that refuses output, since the methods still return the
  // stream. The count of 2 from the earlier writeShort must survive these calls.
  out_.writeLongLongCompact(1LL << 40).writeHex("abc").writeUShortHex(7).writeInteger(12, 10);
  out_ << "text";
  EXPECT_EQ(written(), "01 00");
  EXPECT_EQ(out_.bytesWritten(), 2u);
}
