// The decodings of InStream on an in-memory stream: fixed, truncated, 24-bit, hexadecimal and
// compact forms, short reads, readUntil and readLine.
#include "io/InStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/MemoryStreams.h"

using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

namespace {

// Copying the bytes avoids the undefined behaviour of reading a float through an integer pointer.
// Comparing bits also shows exactly which mantissa bytes were kept.
uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The overload is picked by argument type, so a float has to be cast to double before its 64-bit
// pattern can be compared with a decoded double.
uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Range ends of the k-byte compact form, k = 1 .. 8: -2^(7k-1) .. 2^(7k-1) - 1.
long long CompactMax(unsigned k) { return (1LL << (7 * k - 1)) - 1; }
// For k = 1 the range is -64 to 63, for k = 2 it is -8192 to 8191. k must be at least 1: with 0
// the unsigned shift count wraps to a huge value.
long long CompactMin(unsigned k) { return -(1LL << (7 * k - 1)); }

}  // namespace

TEST(InStreamTest, FixedFormsAreLittleEndian) {
  MemoryInStream in(FromHex("FF 34 12 78 56 34 12 08 07 06 05 04 03 02 01 FF FF"));
  signed char c = 0;
  short s = 0;
  int i = 0;
  long long ll = 0;
  unsigned short us = 0;
  // The chain consumes 1 + 2 + 4 + 8 + 2 = 17 bytes. bytesRead() describes the last call, hence 2,
  // while the total adds up the whole chain. Ending exactly on the last byte does not yet raise
  // eof.
  in.readChar(c).readShort(s).readInt(i).readLongLong(ll).readShort(us);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(s, 0x1234);
  EXPECT_EQ(i, 0x12345678);
  EXPECT_EQ(ll, 0x0102030405060708LL);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(in.bytesRead(), 2u);
  EXPECT_EQ(in.getTotalBytesRead(), 17u);
  EXPECT_FALSE(in.eof());
}

TEST(InStreamTest, UnsignedCharAndFloats) {
  // The bytes split as C8 = 200, then 0x3F800000 = 1.0f, then 0xC000000000000000 = -2.0. An
  // unsigned char must not come back as -56.
  MemoryInStream in(FromHex("C8 00 00 80 3F 00 00 00 00 00 00 00 C0"));
  unsigned char uc = 0;
  float f = 0;
  double d = 0;
  in.readChar(uc).readFloat(f).readDouble(d);
  EXPECT_EQ(uc, 200);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.0);
}

TEST(InStreamTest, ShortFixedReadLeavesTheValueAndShowsEof) {
  MemoryInStream in(FromHex("01 02 03"));
  int value = 77;
  // The three available bytes are consumed and counted, but an incomplete integer is not stored,
  // so the caller's 77 remains. A caller detects the failure from the count or from eof.
  in.readInt(value);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(in.bytesRead(), 3u);
  EXPECT_TRUE(in.eof());
}

TEST(InStreamTest, EofOnlyAfterAReadMeetsTheEnd) {
  MemoryInStream in(FromHex("01 00"));
  short value = 0;
  in.readShort(value);
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(in.eof());
  // The first read took exactly what was there, so eof was still false. This one asks for more,
  // obtains nothing, and thereby sets both the zero count and eof.
  in.readShort(value);
  EXPECT_EQ(in.bytesRead(), 0u);
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(value, 1);
}

// Bit 23 is the sign: 00 00 80 is 0x800000, which extends to -8388608, while FF FF 7F has the bit
// clear and stays 8388607. Starting from 12345 shows that the upper byte of the int is replaced as
// well.
TEST(InStreamTest, Int24IsSignExtendedFromBit23) {
  struct Row {
    const char* bytes;
    int value;
  };
  const Row rows[] = {
      {"FE FF FF", -2},          {"FF FF 7F", 8388607}, {"00 00 80", -8388608},
      {"56 34 12", 0x123456},    {"00 00 00", 0},       {"FF FF FF", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    MemoryInStream in(FromHex(row.bytes));
    int value = 12345;
    in.readInt24(value);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(in.bytesRead(), 3u);
  }
}

TEST(InStreamTest, Int24RoundTripAndShortRead) {
  MemoryOutStream out;
  out.writeInt24(-2).writeInt24(-8388608).writeInt24(8388607);
  // The explicit length appends exactly two bytes, which leaves the fourth 24-bit read one byte
  // short. It must keep 99 and report 2.
  MemoryInStream in(out.bytes() + std::string("\x01\x02", 2));
  int a = 0, b = 0, c = 0, d = 99;
  in.readInt24(a).readInt24(b).readInt24(c).readInt24(d);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, -8388608);
  EXPECT_EQ(c, 8388607);
  EXPECT_EQ(d, 99);
  EXPECT_EQ(in.bytesRead(), 2u);
  EXPECT_TRUE(in.eof());
}

TEST(InStreamTest, TruncatedFloatsFillTheLowBytesWithZero) {
  // The stored bytes are the high ones. 80 3F becomes 0x3F800000, FF 80 3F becomes 0x3F80FF00, six
  // bytes become 0x3FF00000FFFF0000, and 20 C0 becomes 0xC0200000, which is -2.5f.
  MemoryInStream in(FromHex("80 3F  FF 80 3F  FF FF 00 00 F0 3F  20 C0"));
  float f2 = 0, f3 = 0, negative = 0;
  double d6 = 0;
  in.readFloat2(f2).readFloat3(f3).readDouble6(d6).readFloat2(negative);
  EXPECT_EQ(f2, 1.0f);
  EXPECT_EQ(BitsOf(f3), 0x3F80FF00u);
  EXPECT_EQ(BitsOf(d6), 0x3FF00000FFFF0000ull);
  EXPECT_EQ(negative, -2.5f);
}

TEST(InStreamTest, TruncatedFloatRoundTripKeepsTheHighBits) {
  const float values[] = {0.0f, 1.0f, -1.0f, 3.14159f, -1.0e-20f, 6.02e23f};
  for (float value : values) {
    SCOPED_TRACE(value);
    MemoryOutStream out;
    out.writeFloat2(value).writeFloat3(value).writeDouble6(value);
    MemoryInStream in(out.bytes());
    float f2 = 0, f3 = 0;
    double d6 = 0;
    in.readFloat2(f2).readFloat3(f3).readDouble6(d6);
    // The masks state what survives: the upper 16 of 32 bits, the upper 24 of 32, and the upper 48
    // of 64. The last compares with the value widened to double, since that is what writeDouble6
    // received.
    EXPECT_EQ(BitsOf(f2), BitsOf(value) & 0xFFFF0000u);
    EXPECT_EQ(BitsOf(f3), BitsOf(value) & 0xFFFFFF00u);
    EXPECT_EQ(BitsOf(d6), BitsOf(static_cast<double>(value)) & 0xFFFFFFFFFFFF0000ull);
  }
}

TEST(InStreamTest, ShortTruncatedReadLeavesTheValue) {
  MemoryInStream in(FromHex("80"));
  float value = 5.0f;
  // One byte of two arrives. It is counted, but no half-built float reaches the caller.
  in.readFloat2(value);
  EXPECT_EQ(value, 5.0f);
  EXPECT_EQ(in.bytesRead(), 1u);
  EXPECT_TRUE(in.eof());
}

TEST(InStreamTest, HexFormsAcceptEitherCase) {
  // The sixteen characters are taken as 4 + 4 + 4 + 2 + 2. FFFE and the final fe are read as bit
  // patterns, so the signed targets become -2, while the unsigned targets give 65535 and 0x7F.
  MemoryInStream in("01a2FFFEffff7Ffe");
  short a = 0, b = 0;
  unsigned short c = 0;
  unsigned char d = 0;
  signed char e = 0;
  in.readShortHex(a);
  EXPECT_EQ(a, 0x01A2);
  EXPECT_EQ(in.bytesRead(), 4u);
  in.readShortHex(b).readUShortHex(c).readUCharHex(d).readCharHex(e);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 65535);
  EXPECT_EQ(d, 0x7F);
  EXPECT_EQ(e, -2);
  EXPECT_EQ(in.bytesRead(), 2u);
}

TEST(InStreamTest, ShortHexReadReportsTheCharactersObtained) {
  MemoryInStream in("1B");
  unsigned short value = 0;
  // Unlike the binary forms, a short hexadecimal read still converts what it got: two characters
  // give 0x1B. The next read gets none and overwrites that value with 0, so callers must check the
  // count, not the value.
  in.readUShortHex(value);
  EXPECT_EQ(in.bytesRead(), 2u);
  EXPECT_EQ(value, 0x1B);
  EXPECT_TRUE(in.eof());
  in.readUShortHex(value);
  EXPECT_EQ(in.bytesRead(), 0u);
  EXPECT_EQ(value, 0);
}

TEST(InStreamTest, HexConversionStopsAtANonDigit) {
  MemoryInStream in("1\"23");
  unsigned short value = 0;
  // All four characters are consumed although conversion ends at the quote after the 1. The
  // position therefore moves by the field width, whatever the text contains.
  in.readUShortHex(value);
  EXPECT_EQ(in.bytesRead(), 4u);
  EXPECT_EQ(value, 1);
}

// The conversion follows strtol with base 16: leading space, a sign and a 0x prefix are accepted
// within the four characters. 01G2 stops at G and gives 1, G123 has no digits and gives 0, and
// 8000 is 32768, which becomes -32768 in a short.
TEST(InStreamTest, HexTextIsConvertedAsBase16CText) {
  struct Row {
    const char* text;
    short value;
  };
  const Row rows[] = {
      {"01G2", 0x01}, {" 1A2", 0x1A2}, {"+1a2", 0x1A2}, {"-001", -1}, {"0x1F", 0x1F},
      {"G123", 0},    {"7FFF", 0x7FFF}, {"8000", -32768},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    MemoryInStream in(row.text);
    short value = 99;
    in.readShortHex(value);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(in.bytesRead(), 4u);
  }
  MemoryInStream in("-1");
  signed char c = 0;
  in.readCharHex(c);
  EXPECT_EQ(c, -1);
}

TEST(InStreamTest, HexReadOnUnreadableStreamStaysInItsBuffer) {
  MemoryInStream in("01A2");
  in.setReadable(false);
  // An unreadable stream leaves this stale count in place. At 100 it is far larger than the
  // four-digit text, so the decoder must not take it as the number of characters it holds or as
  // the index of a terminator. With no text obtained the result is 0, not the previous 7.
  in.setBytesRead(100);
  unsigned short value = 7;
  in.readUShortHex(value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(in.bytesRead(), 100u);
}

TEST(InStreamTest, HexRoundTrip) {
  MemoryOutStream out;
  // Negative values travel as two's complement digits: -12345 is CFC7 and -128 is 80. Reading them
  // back must restore the sign by narrowing to the target type.
  out.writeShortHex(-12345).writeUShortHex(0xBEEF).writeCharHex(-128).writeUCharHex(0x0F);
  MemoryInStream in(out.bytes());
  short a = 0;
  unsigned short b = 0;
  signed char c = 0;
  unsigned char d = 0;
  in.readShortHex(a).readUShortHex(b).readCharHex(c).readUCharHex(d);
  EXPECT_EQ(a, -12345);
  EXPECT_EQ(b, 0xBEEF);
  EXPECT_EQ(c, -128);
  EXPECT_EQ(d, 0x0F);
}

// The run of one bits at the low end of the first byte tells how many bytes follow. 7E has none:
// 126 >> 1 = 63. 01 01 has one: 0x0101 >> 2 = 64. 0F has four, so five bytes are read and shifted
// right by 5. FF means that eight plain value bytes follow. The shift must carry the sign, so FE
// gives -1.
TEST(InStreamTest, LongLongCompactReadsTheExamples) {
  struct Row {
    const char* bytes;
    long long value;
  };
  const Row rows[] = {
      {"00", 0},
      {"7E", 63},
      {"FE", -1},
      {"80", -64},
      {"01 01", 64},
      {"F7 FF FF 7F", 134217727},
      {"07 00 00 80", -134217728},
      {"0F 00 00 00 01", 134217728},
      {"7F FF FF FF FF FF FF 7F", (1LL << 55) - 1},
      {"FF 00 00 00 00 00 00 80 00", 1LL << 55},
      {"FF 00 00 00 00 00 00 00 80", std::numeric_limits<long long>::min()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    MemoryInStream in(FromHex(row.bytes));
    long long value = 999;
    in.readLongLongCompact(value);
    EXPECT_EQ(value, row.value);
    // The count covers the whole encoding, first byte included, although the decoder cannot know
    // the length before it has seen that byte. No byte beyond the encoding may be requested, or
    // eof would be set.
    EXPECT_EQ(in.bytesRead(), FromHex(row.bytes).size());
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_FALSE(in.eof());
  }
}

TEST(InStreamTest, LongLongCompactRoundTripForAllLengths) {
  std::vector<long long> values;
  for (unsigned k = 1; k <= 8; ++k) {
    const long long lo = CompactMin(k), hi = CompactMax(k);
    // The ends of each range and their inner neighbours catch errors of one in the choice of
    // length. The divided values add ordinary bit patterns of a similar size.
    for (long long v : {lo, lo + 1, hi - 1, hi, hi / 3, lo / 3, -hi / 7, 0LL}) values.push_back(v);
  }
  values.push_back(std::numeric_limits<long long>::max());
  values.push_back(std::numeric_limits<long long>::min());
  // One step outside the 8-byte range, on either side, has to switch to the 9-byte form.
  values.push_back(CompactMax(8) + 1);
  values.push_back(CompactMin(8) - 1);
  // A deterministic spread over the whole range.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 2000; ++i) {
    // The arithmetic is unsigned so that overflow wraps in a defined way, and the sequence is the
    // same on every run.
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // The varying shift shrinks the magnitude. Without it nearly all of these values would need 9
    // bytes and the shorter forms would hardly be exercised.
    values.push_back(static_cast<long long>(x) >> (i % 64));
  }
  for (long long value : values) {
    SCOPED_TRACE(value);
    MemoryOutStream out;
    out.writeLongLongCompact(value);
    const size_t length = out.bytesWritten();
    // Nine is the fallback when no range fits. The search goes upward, so the first hit is the
    // shortest length: 64 lies outside -64..63 but inside -8192..8191, which gives 2.
    unsigned expected = 9;
    for (unsigned k = 1; k <= 8; ++k) {
      if (value >= CompactMin(k) && value <= CompactMax(k)) {
        expected = k;
        break;
      }
    }
    EXPECT_EQ(length, expected);
    MemoryInStream in(out.bytes());
    long long back = 0;
    in.readLongLongCompact(back);
    EXPECT_EQ(back, value);
    EXPECT_EQ(in.bytesRead(), length);
    EXPECT_EQ(in.remaining(), 0u);
  }
}

// Each row promises more than it holds: 01 announces 2 bytes, 03 announces 3, 7F announces 8 and
// FF announces 9. The count includes the first byte. The value after such a read is not checked,
// so callers should not rely on it.
TEST(InStreamTest, LongLongCompactShortReads) {
  struct Row {
    const char* bytes;
    size_t obtained;
  };
  const Row rows[] = {
      {"01", 1}, {"03 00", 2}, {"7F 01 02 03", 4}, {"FF 01 02 03 04 05 06 07", 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    MemoryInStream in(FromHex(row.bytes));
    long long value = 0;
    in.readLongLongCompact(value);
    EXPECT_EQ(in.bytesRead(), row.obtained);
    EXPECT_TRUE(in.eof());
  }
  MemoryInStream empty;
  long long value = 42;
  // With no first byte there is nothing to decode, and the variable keeps 42.
  empty.readLongLongCompact(value);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(empty.bytesRead(), 0u);
  EXPECT_TRUE(empty.eof());
}

// A clear bit 0 means one byte, shifted right by 1: FE gives 127. Low bits 01 mean two bytes,
// shifted right by 2: 01 02 is 0x0201, giving 128. Low bits 11 mean that the next two bytes are
// the plain little-endian value, so 03 00 40 gives 16384.
TEST(InStreamTest, UShortCompactReadsEveryForm) {
  struct Row {
    const char* bytes;
    unsigned short value;
  };
  const Row rows[] = {
      {"00", 0},        {"FE", 127},        {"01 02", 128},    {"FD FF", 16383},
      {"03 00 40", 16384}, {"03 FF FF", 65535},
      // Only the low two bits of the first byte select the 3-byte form; the rest is ignored.
      {"FF 34 12", 0x1234}, {"07 02 00", 2},
      // A longer form than needed still decodes.
      {"05 00", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    MemoryInStream in(FromHex(row.bytes));
    unsigned short value = 999;
    in.readUShortCompact(value);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(in.bytesRead(), FromHex(row.bytes).size());
    EXPECT_FALSE(in.eof());
  }
}

TEST(InStreamTest, UShortCompactRoundTripOfEveryValue) {
  MemoryOutStream out;
  // The counter is wider than the value. An unsigned short would wrap from 65535 to 0 and the loop
  // would not end.
  for (unsigned v = 0; v <= 65535; ++v) out.writeUShortCompact(static_cast<unsigned short>(v));
  // 128 values take one byte, 16256 take two and 49152 take three, 180096 bytes together. A single
  // value encoded too long would change the sum.
  EXPECT_EQ(out.bytes().size(), 128u * 1 + (16384u - 128u) * 2 + (65536u - 16384u) * 3);
  MemoryInStream in(out.bytes());
  for (unsigned v = 0; v <= 65535; ++v) {
    unsigned short back = 0;
    in.readUShortCompact(back);
    // The values lie back to back, so one wrong length misaligns the rest. ASSERT stops at the
    // first mismatch instead of reporting thousands of follow-up failures.
    ASSERT_EQ(back, v);
  }
  EXPECT_EQ(in.remaining(), 0u);
}

// The rows are cut after the first byte of the two-byte form and after the first and second bytes
// of the three-byte form.
TEST(InStreamTest, UShortCompactShortReads) {
  const char* rows[] = {"01", "03", "03 40"};
  for (const char* bytes : rows) {
    SCOPED_TRACE(bytes);
    MemoryInStream in(FromHex(bytes));
    unsigned short value = 0;
    in.readUShortCompact(value);
    EXPECT_EQ(in.bytesRead(), FromHex(bytes).size());
    EXPECT_TRUE(in.eof());
  }
  MemoryInStream empty;
  unsigned short value = 42;
  empty.readUShortCompact(value);
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(empty.eof());
}

TEST(InStreamTest, UnreadableStreamKeepsItsCounts) {
  MemoryInStream in(FromHex("01 02 03 04"));
  in.setReadable(false);
  in.setBytesRead(7);
  int value = 5;
  // The read is refused before any counting, so 7 stays and the total remains 0. eof is true even
  // though four bytes are still stored, so a loop that runs until eof ends on an unreadable
  // stream.
  in.readInt(value);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(in.bytesRead(), 7u);
  EXPECT_EQ(in.getTotalBytesRead(), 0u);
  EXPECT_TRUE(in.eof());
}

TEST(InStreamTest, ByteCounters) {
  MemoryInStream in("abcdef");
  char buffer[4];
  in.read(buffer, 4);
  EXPECT_EQ(in.bytesRead(), 4u);
  // Manual increments raise the per-call counter from 4 to 7 but leave the total at 4, which
  // reflects actual reads. The two counters are also reset separately.
  in.incBytesRead();
  in.incBytesRead(2);
  EXPECT_EQ(in.bytesRead(), 7u);
  in.zeroBytesRead();
  EXPECT_EQ(in.bytesRead(), 0u);
  EXPECT_EQ(in.getTotalBytesRead(), 4u);
  in.zeroTotalBytesRead();
  // Four bytes are requested but only "ef" is left, so the fresh total is 2.
  in.read(buffer, 4);
  EXPECT_EQ(in.getTotalBytesRead(), 2u);
}

// readUntil

struct UntilRow {
  const char* name;
  std::string input;
  // The limit counts stored bytes without the terminating 0, so the buffer needs room for num + 1
  // bytes.
  unsigned num;
  // The matching byte is itself consumed, stored and counted.
  char match;
  std::string stored;   // the bytes before the terminating 0
  size_t counted;       // bytesRead()
  // True when the data ran out first. Stopping at the match or at the limit leaves it false, even
  // with a limit of 0.
  bool eof;
  std::string rest;     // what the stream still holds
};

TEST(InStreamTest, ReadUntil) {
  const UntilRow rows[] = {
      {"match", "abc\"rest", 255, '"', "abc\"", 4, false, "rest"},
      {"match first", "\"x", 255, '"', "\"", 1, false, "x"},
      {"limit", "abcdef", 3, 'x', "abc", 3, false, "def"},
      {"match at the limit", "ab\"c", 3, '"', "ab\"", 3, false, "c"},
      {"end before match", "abc", 10, '"', "abc", 3, true, ""},
      {"empty", "", 10, '"', "", 0, true, ""},
      {"zero limit", "abc", 0, 'a', "", 0, false, "abc"},
      {"zero byte match", std::string("ab\0cd", 5), 10, '\0', std::string("ab\0", 3), 3, false,
       "cd"},
      {"high byte match", "a\xF0z", 10, '\xF0', "a\xF0", 2, false, "z"},
  };
  for (const UntilRow& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryInStream in(row.input);
    char buffer[300];
    // The filler is not 0, so finding a 0 at the expected index proves that readUntil wrote the
    // terminator.
    std::memset(buffer, 'Q', sizeof buffer);
    // Where char is signed, '\xF0' is -16. The cast passes it as 240, the value an unsigned byte
    // comparison needs.
    in.readUntil(buffer, row.num, static_cast<unsigned char>(row.match));
    EXPECT_EQ(in.bytesRead(), row.counted);
    // Built with a length, so a 0 inside the stored bytes is compared too and does not end the
    // string early.
    EXPECT_EQ(std::string(buffer, row.counted), row.stored);
    EXPECT_EQ(buffer[row.counted], '\0');
    EXPECT_EQ(in.eof(), row.eof);
    // Draining the stream changes the counters, so it comes after the checks on them.
    std::string rest(in.remaining(), ' ');
    in.read(&rest[0], rest.size());
    EXPECT_EQ(rest, row.rest);
  }
}

// readLine

struct LineRow {
  const char* name;
  std::string input;
  // The size includes the terminator: 4 yields pieces of up to three characters. It must not
  // exceed the 64 bytes of the buffer in the test.
  unsigned bufSize;
  std::vector<std::string> lines;  // successive results
  // Needs one entry for each entry of lines, since both are indexed together. Counts include the
  // line end and a skipped LF.
  std::vector<size_t> counts;      // successive bytesRead()
};

TEST(InStreamTest, ReadLine) {
  const LineRow rows[] = {
      {"line feeds", "hello\nworld\n", 64, {"hello", "world", ""}, {6, 6, 0}},
      // The LF of a CR LF pair is skipped at the start of the next line and counted there.
      {"CR LF", "one\r\ntwo\r\n", 64, {"one", "two", ""}, {4, 5, 1}},
      {"carriage returns", "a\rb", 64, {"a", "b"}, {2, 1}},
      {"no final line end", "tail", 64, {"tail", ""}, {4, 0}},
      // An LF as the first byte is always skipped, so an empty LF line is absorbed.
      {"empty LF line", "a\n\nb\n", 64, {"a", "b"}, {2, 3}},
      {"long line in pieces", "abcdefgh\n", 4, {"abc", "def", "gh"}, {3, 3, 3}},
      {"buffer of one", "abc", 1, {"", ""}, {0, 0}},
      {"empty input", "", 64, {""}, {0}},
  };
  for (const LineRow& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryInStream in(row.input);
    // One stream serves the successive calls because the LF after a CR shows up in the next call:
    // "one" counts 4 with its CR, "two" counts 5 with the LF before it and the CR after it, and
    // the last LF alone counts 1.
    for (size_t i = 0; i < row.lines.size(); ++i) {
      SCOPED_TRACE(i);
      char buffer[64];
      std::memset(buffer, 'Q', sizeof buffer);
      in.readLine(buffer, row.bufSize);
      EXPECT_STREQ(buffer, row.lines[i].c_str());
      EXPECT_EQ(in.bytesRead(), row.counts[i]);
    }
  }
}

TEST(InStreamTest, ReadLineEndsAtTheEndOfData) {
  MemoryInStream in("last");
  char buffer[16];
  // No line end is present, so the read runs into the end of data. The text is still delivered and
  // eof is already set after this first call.
  in.readLine(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "last");
  EXPECT_TRUE(in.eof());
}

TEST(InStreamTest, ReadLineWithNoBufferReadsNothing) {
  MemoryInStream in("abc");
  char buffer[1] = {'Q'};
  // With size 0 there is no room even for the terminator, so the buffer must stay untouched. A
  // size of 1 differs: it stores an empty string.
  in.readLine(buffer, 0);
  EXPECT_EQ(buffer[0], 'Q');
  EXPECT_EQ(in.bytesRead(), 0u);
  EXPECT_EQ(in.remaining(), 3u);
}
