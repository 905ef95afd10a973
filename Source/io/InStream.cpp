#include "io/InStream.h"

#include <sys/single_threaded.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the binary encodings copy the machine's own little-endian numbers");

namespace {

// Bytes after the first of a compact unsigned short: the form is told by the low two bits.
unsigned UShortRestLength(unsigned char first) {
  if ((first & 1) == 0) return 0;
  return (first & 2) == 0 ? 1 : 2;
}

// Bytes after the first of a compact long long: one per one-bit below the first zero-bit, or the
// whole 64-bit value after 0xFF.
unsigned LongLongRestLength(unsigned char first) {
  if (first == 0xFF) return 8;
  return static_cast<unsigned>(__builtin_ctz(~static_cast<unsigned>(first)));  // trailing ones
}

// The longest compact field: 0xFF and 8 bytes.
constexpr long MAX_FIELD = 9;

// The value of a compact unsigned short from its bytes.
unsigned short UShortOf(const unsigned char* bytes) {
  const unsigned first = bytes[0];
  if ((first & 1) == 0) return static_cast<unsigned short>(first >> 1);
  if ((first & 2) == 0) return static_cast<unsigned short>((first | (bytes[1] << 8)) >> 2);
  return static_cast<unsigned short>(bytes[1] | (bytes[2] << 8));
}

// The value of a compact long long from its bytes, of which 9 must be readable (the read-ahead
// window, or the zeroed field of a read through the stream): the field is taken as one 8-byte
// load, and the bytes beyond it land above bit 63 in the shifts and drop out.
long long LongLongOf(const unsigned char* bytes) {
  uint64_t raw;
  if (bytes[0] == 0xFF) {
    std::memcpy(&raw, bytes + 1, sizeof raw);
    return static_cast<long long>(raw);
  }
  // The length k is one more than the number of one-bits below the first zero-bit.
  const unsigned k = LongLongRestLength(bytes[0]) + 1;  // 1 to 8
  std::memcpy(&raw, bytes, sizeof raw);
  // 7k value bits above the prefix; shift them to the top and back to extend the sign.
  const unsigned unused = 64 - 7 * k;
  return static_cast<long long>(static_cast<int64_t>((raw >> k) << unused) >> unused);
}

}  // namespace

bool InStream::readFull(void* bytes, size_t count) {
  if (count > 0 && readFromWindow(bytes, count)) return true;
  const size_t totalBefore = totalBytesRead_;
  read(static_cast<char*>(bytes), count);
  return lastRead_ == count && totalBytesRead_ - totalBefore == count;
}

size_t InStream::readCompactField(unsigned char* bytes, unsigned (*restLength)(unsigned char)) {
  if (!readFull(bytes, 1)) return 0;
  const unsigned rest = restLength(bytes[0]);
  if (rest == 0) return 1;
  read(reinterpret_cast<char*>(bytes + 1), rest);
  lastRead_ += 1;
  return lastRead_;
}

InStream& InStream::readLine(char* buf, unsigned bufSize) {
  if (bufSize == 0) {
    lastRead_ = 0;
    return *this;
  }
  size_t count = 0;
  size_t stored = 0;
  while (count + 1 < bufSize && !eof()) {
    char c;
    read(&c, 1);
    if (lastRead_ != 1) break;
    ++count;
    if (c == '\n' && count == 1) continue;
    if (c == '\r' || c == '\n') break;
    buf[stored++] = c;
  }
  buf[stored] = 0;
  lastRead_ = count;
  return *this;
}

InStream& InStream::readUntil(char* buf, unsigned num, unsigned char match) {
  size_t stored = 0;
  while (stored < num) {
    read(buf + stored, 1);
    if (lastRead_ != 1) break;
    if (static_cast<unsigned char>(buf[stored++]) == match) break;
  }
  buf[stored] = 0;
  lastRead_ = stored;
  return *this;
}

InStream& InStream::readChar(signed char& value) {
  signed char v;
  if (readFull(&v, 1)) value = v;
  return *this;
}

InStream& InStream::readChar(unsigned char& value) {
  unsigned char v;
  if (readFull(&v, 1)) value = v;
  return *this;
}

InStream& InStream::readShort(short& value) {
  short v;
  if (readFull(&v, sizeof v)) value = v;
  return *this;
}

InStream& InStream::readShort(unsigned short& value) {
  unsigned short v;
  if (readFull(&v, sizeof v)) value = v;
  return *this;
}

InStream& InStream::readInt24(int& value) {
  uint32_t v = 0;
  if (!readFull(&v, 3)) return *this;
  // Move bit 23 to the sign bit and back, extending the sign.
  value = static_cast<int32_t>(v << 8) >> 8;
  return *this;
}

InStream& InStream::readInt(int& value) {
  int v;
  if (readFull(&v, sizeof v)) value = v;
  return *this;
}

InStream& InStream::readLongLong(long long& value) {
  long long v;
  if (readFull(&v, sizeof v)) value = v;
  return *this;
}

InStream& InStream::readFloat(float& value) {
  float v;
  if (readFull(&v, sizeof v)) value = v;
  return *this;
}

InStream& InStream::readDouble(double& value) {
  double v;
  if (readFull(&v, sizeof v)) value = v;
  return *this;
}

InStream& InStream::readFloat2(float& value) {
  char bytes[sizeof(float)] = {};
  if (readFull(bytes + 2, 2)) std::memcpy(&value, bytes, sizeof value);
  return *this;
}

InStream& InStream::readFloat3(float& value) {
  char bytes[sizeof(float)] = {};
  if (readFull(bytes + 1, 3)) std::memcpy(&value, bytes, sizeof value);
  return *this;
}

InStream& InStream::readDouble6(double& value) {
  char bytes[sizeof(double)] = {};
  if (readFull(bytes + 2, 6)) std::memcpy(&value, bytes, sizeof value);
  return *this;
}

unsigned InStream::readHexDigits(unsigned count) {
  char text[5] = {};
  read(text, count);
  // An unreadable stream leaves lastRead_ as it was, possibly above `count`.
  text[lastRead_ < count ? lastRead_ : count] = 0;
  return static_cast<unsigned>(std::strtol(text, nullptr, 16));
}

InStream& InStream::readCharHex(signed char& value) {
  value = static_cast<signed char>(readHexDigits(2));
  return *this;
}

InStream& InStream::readUCharHex(unsigned char& value) {
  value = static_cast<unsigned char>(readHexDigits(2));
  return *this;
}

InStream& InStream::readShortHex(short& value) {
  value = static_cast<short>(readHexDigits(4));
  return *this;
}

InStream& InStream::readUShortHex(unsigned short& value) {
  value = static_cast<unsigned short>(readHexDigits(4));
  return *this;
}

bool InStream::ushortFromWindow(unsigned short& value) {
  if (!__libc_single_threaded || windowEnd_ - window_ < MAX_FIELD) return false;
  const size_t length = 1 + UShortRestLength(window_[0]);
  value = UShortOf(window_);
  window_ += length;
  lastRead_ = length;
  totalBytesRead_ += length;
  return true;
}

bool InStream::longLongFromWindow(long long& value) {
  if (!__libc_single_threaded || windowEnd_ - window_ < MAX_FIELD) return false;
  const size_t length = 1 + LongLongRestLength(window_[0]);
  value = LongLongOf(window_);
  window_ += length;
  lastRead_ = length;
  totalBytesRead_ += length;
  return true;
}

InStream& InStream::readUShortCompact(unsigned short& value) {
  if (ushortFromWindow(value)) return *this;
  unsigned char bytes[3] = {};  // bytes that do not arrive decode as 0
  if (readCompactField(bytes, UShortRestLength) == 0) return *this;
  value = UShortOf(bytes);
  return *this;
}

InStream& InStream::readLongLongCompact(long long& value) {
  if (longLongFromWindow(value)) return *this;
  unsigned char bytes[9] = {};  // bytes that do not arrive decode as 0
  if (readCompactField(bytes, LongLongRestLength) == 0) return *this;
  value = LongLongOf(bytes);
  return *this;
}
