/*
 * Implements byte streams over a string and the hexadecimal helpers. The input stream copies from
 * a moving position and notes when a request outruns the data; the output stream appends until its
 * capacity is reached.
 */
#include "support/MemoryStreams.h"

#include <cstring>
#include <utility>

namespace testing_support {

MemoryInStream::MemoryInStream(std::string bytes, const char* name)
    : bytes_(std::move(bytes)), name_(name) {}

InStream& MemoryInStream::read(char* buffer, size_t count) {
  if (!readable_) return *this;
  const size_t available = remaining();
  const size_t n = count < available ? count : available;
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  // With 5 bytes left, read(8) copies 5 and sets the flag, while read(5) copies the same 5 and
  // leaves it clear.
  if (n < count) atEnd_ = true;
  lastRead_ = n;
  totalBytesRead_ += n;
  return *this;
}

void MemoryInStream::setData(std::string bytes) {
  bytes_ = std::move(bytes);
  position_ = 0;
  atEnd_ = false;
  lastRead_ = 0;
  totalBytesRead_ = 0;
}

bool MemoryInStream::seek(size_t offset) {
  // An offset equal to the size is accepted and leaves nothing to read.
  if (offset > bytes_.size()) return false;
  position_ = offset;
  atEnd_ = false;
  return true;
}

MemoryOutStream::MemoryOutStream(const char* name) : name_(name) {}

OutStream& MemoryOutStream::write(const char* bytes, size_t count) {
  if (!writable_) return *this;
  // The comparison keeps the unsigned subtraction from wrapping when the capacity was set below
  // what is already held.
  const size_t room = bytes_.size() < capacity_ ? capacity_ - bytes_.size() : 0;
  const size_t n = count < room ? count : room;
  bytes_.append(bytes, n);
  lastWritten_ = n;
  return *this;
}

namespace {
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string FromHex(const char* hexText) {
  std::string bytes;
  // -1 means that no first digit is waiting. For "7f", 7 is held, then 7 * 16 + 15 gives 127; a
  // lone last digit yields no byte.
  int high = -1;
  for (const char* p = hexText; *p != 0; ++p) {
    const int digit = DigitValue(*p);
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // Unsigned bytes keep b >> 4 within 0 to 15, the range of the digit table.
  for (unsigned char b : bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0x0F]);
  }
  return text;
}

}  // namespace testing_support
