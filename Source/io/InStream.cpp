#include "io/InStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the binary encodings copy the machine's own little-endian numbers");

bool InStream::readFull(void* bytes, size_t count) {
  read(static_cast<char*>(bytes), count);
  return lastRead_ == count;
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

InStream& InStream::readUShortCompact(unsigned short& value) {
  unsigned char first;
  if (!readFull(&first, 1)) return *this;
  if ((first & 1) == 0) {
    value = first >> 1;
    return *this;
  }
  if ((first & 2) == 0) {
    unsigned char second = 0;
    read(reinterpret_cast<char*>(&second), 1);
    lastRead_ += 1;
    value = static_cast<unsigned short>((first | (second << 8)) >> 2);
    return *this;
  }
  unsigned char word[2] = {0, 0};
  read(reinterpret_cast<char*>(word), 2);
  lastRead_ += 1;
  value = static_cast<unsigned short>(word[0] | (word[1] << 8));
  return *this;
}

InStream& InStream::readLongLongCompact(long long& value) {
  unsigned char first;
  if (!readFull(&first, 1)) return *this;
  if (first == 0xFF) {
    uint64_t raw = 0;
    read(reinterpret_cast<char*>(&raw), sizeof raw);
    lastRead_ += 1;
    value = static_cast<long long>(raw);
    return *this;
  }
  // The length k is one more than the number of one-bits below the first zero-bit.
  unsigned k = 1;
  while (first & (1u << (k - 1))) ++k;
  uint64_t raw = first;
  if (k > 1) {
    unsigned char rest[7] = {};
    read(reinterpret_cast<char*>(rest), k - 1);
    lastRead_ += 1;
    for (unsigned i = 0; i < k - 1; ++i) raw |= static_cast<uint64_t>(rest[i]) << (8 * (i + 1));
  }
  // 7k value bits above the prefix; shift them to the top and back to extend the sign.
  const unsigned unused = 64 - 7 * k;
  value = static_cast<long long>(static_cast<int64_t>((raw >> k) << unused) >> unused);
  return *this;
}
