/*
 * Turns numbers, hexadecimal digits and text into bytes and hands them to the virtual
 * `write(bytes, count)`. Fixed forms pass a pointer into the argument's own memory, while the
 * hexadecimal, compact and number text forms are first built in a small local array. The count
 * that `write` leaves in `lastWritten_` is the operation's result; only the chunked `writeHex`
 * replaces it with a sum, and null text sets it to 0.
 */
#include "io/OutStream.h"

#include <cstdint>
#include <cstring>

#include "utils/Str.h"

// The truncated forms also rely on this order for their byte offsets.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the binary encodings copy the machine's own little-endian numbers");

const char OutStream::HEX_CHARS[] = "0123456789ABCDEF";

namespace {

// Bytes of the largest compact form: the 0xFF marker and the 8 bytes of the value.
constexpr size_t MAX_COMPACT_BYTES = 9;
// Digits written per call by the hexadecimal text forms.
constexpr size_t HEX_CHUNK_BYTES = 256;

}  // namespace

OutStream& OutStream::writeHex(const char* bytes, size_t count) {
  if (!isWritable()) return *this;
  char digits[2 * HEX_CHUNK_BYTES];
  size_t total = 0;
  while (count > 0) {
    const size_t chunk = count < HEX_CHUNK_BYTES ? count : HEX_CHUNK_BYTES;
    for (size_t i = 0; i < chunk; ++i) {
      // Unsigned, so that a byte above 127 gives a table index from 0 to 15, not a negative one.
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      digits[2 * i] = HEX_CHARS[b >> 4];
      digits[2 * i + 1] = HEX_CHARS[b & 0x0F];
    }
    write(digits, 2 * chunk);
    total += lastWritten_;
    // A short write ends the loop, so no later digits follow a gap; 300 bytes otherwise go out as
    // 512 and then 88 digits.
    if (lastWritten_ != 2 * chunk) break;
    bytes += chunk;
    count -= chunk;
  }
  lastWritten_ = total;
  return *this;
}

OutStream& OutStream::write(const char* text) {
  if (text == nullptr) {
    lastWritten_ = 0;
    return *this;
  }
  return write(text, std::strlen(text));
}

OutStream& OutStream::writeHex(const char* text) {
  if (text == nullptr) {
    lastWritten_ = 0;
    return *this;
  }
  return writeHex(text, std::strlen(text));
}

OutStream& OutStream::writeChar(signed char value) {
  return write(reinterpret_cast<const char*>(&value), 1);
}

OutStream& OutStream::writeShort(short value) {
  return write(reinterpret_cast<const char*>(&value), sizeof value);
}

OutStream& OutStream::writeInt24(int value) {
  return write(reinterpret_cast<const char*>(&value), 3);
}

OutStream& OutStream::writeInt(int value) {
  return write(reinterpret_cast<const char*>(&value), sizeof value);
}

OutStream& OutStream::writeLongLong(long long value) {
  return write(reinterpret_cast<const char*>(&value), sizeof value);
}

OutStream& OutStream::writeFloat(float value) {
  return write(reinterpret_cast<const char*>(&value), sizeof value);
}

OutStream& OutStream::writeDouble(double value) {
  return write(reinterpret_cast<const char*>(&value), sizeof value);
}

OutStream& OutStream::writeFloat2(float value) {
  // Skipping the two low bytes keeps the sign, the exponent and 7 mantissa bits: 1.0 is 0x3F800000
  // and goes out as 80 3F.
  return write(reinterpret_cast<const char*>(&value) + 2, 2);
}

OutStream& OutStream::writeFloat3(float value) {
  return write(reinterpret_cast<const char*>(&value) + 1, 3);
}

OutStream& OutStream::writeDouble6(double value) {
  return write(reinterpret_cast<const char*>(&value) + 2, 6);
}

OutStream& OutStream::writeCharHex(signed char value) {
  return writeUCharHex(static_cast<unsigned char>(value));
}

OutStream& OutStream::writeUCharHex(unsigned char value) {
  const char digits[2] = {HEX_CHARS[value >> 4], HEX_CHARS[value & 0x0F]};
  return write(digits, sizeof digits);
}

OutStream& OutStream::writeShortHex(short value) {
  return writeUShortHex(static_cast<unsigned short>(value));
}

OutStream& OutStream::writeUShortHex(unsigned short value) {
  const char digits[4] = {HEX_CHARS[(value >> 12) & 0x0F], HEX_CHARS[(value >> 8) & 0x0F],
                          HEX_CHARS[(value >> 4) & 0x0F], HEX_CHARS[value & 0x0F]};
  return write(digits, sizeof digits);
}

// The low bits of the first byte tell the length: 0 for one byte, 01 for two, 11 for three. 300
// takes two: 300 * 4 + 1 = 1201 = 0x04B1, written B1 04.
OutStream& OutStream::writeUShortCompact(const unsigned short& value) {
  if (value < 128) {
    const char byte = static_cast<char>(value << 1);
    return write(&byte, 1);
  }
  if (value < 16384) {
    const unsigned word = (static_cast<unsigned>(value) << 2) | 1u;
    const char bytes[2] = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
    return write(bytes, sizeof bytes);
  }
  const char bytes[3] = {0x03, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  return write(bytes, sizeof bytes);
}

OutStream& OutStream::writeLongLongCompact(const long long& value) {
  char bytes[MAX_COMPACT_BYTES];
  // The k-byte form holds 7k value bits, i.e. -2^(7k-1) .. 2^(7k-1) - 1.
  for (unsigned k = 1; k <= 8; ++k) {
    const long long limit = 1LL << (7 * k - 1);
    if (value < -limit || value >= limit) continue;
    // The low k - 1 bits are ones and the next is zero, which tells the length; the value lies
    // above them. For -100, k is 2 and the low 16 bits of -400 + 1 are 0xFE71, written 71 FE. The
    // unsigned cast keeps the shift of a negative value well defined.
    const uint64_t raw =
        (static_cast<uint64_t>(value) << k) | ((uint64_t{1} << (k - 1)) - 1);
    for (unsigned i = 0; i < k; ++i) bytes[i] = static_cast<char>(raw >> (8 * i));
    return write(bytes, k);
  }
  // No shorter form starts with eight one bits: the 8-byte form starts with 0x7F.
  bytes[0] = static_cast<char>(0xFF);
  std::memcpy(bytes + 1, &value, sizeof value);
  return write(bytes, sizeof bytes);
}

OutStream& OutStream::writeInteger(int number, unsigned radix) {
  // Room for the 32 binary digits of an int and a terminating zero.
  char text[33];
  const unsigned length = Str::IntToAscii(number, text, radix, sizeof text, 0);
  return write(text, length);
}

OutStream& OutStream::operator<<(const Str& text) { return write(text.cStr(), text.length()); }

OutStream& OutStream::operator<<(const char* text) { return write(text); }

OutStream& OutStream::operator<<(char c) { return write(&c, 1); }

OutStream& OutStream::operator<<(int number) { return writeInteger(number, 10); }
