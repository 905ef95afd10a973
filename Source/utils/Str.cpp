/*
 * Keeps text as a length and a 0-terminated heap buffer whose size depends on the length alone,
 * while empty strings share one static byte. New content goes through set, which reuses the buffer
 * when the size matches, and additions go through appendBytes, which builds a new one; both read
 * the source before the old buffer is released, so it may be part of the string itself. Text
 * searches meet in findText and findLastText, and splitting is built on the former. Numbers are
 * formatted in a stack buffer and then copied in.
 */
#include "utils/Str.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "utils/FixedText.h"

namespace {

const char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const unsigned DIGIT_COUNT = 36;
const char HEX_DIGITS[] = "0123456789ABCDEF";

// Buffers for number text, as the formatting contract fixes them.
const unsigned INT_TEXT_BUFFER = 32;
// Passed to the formatter as the buffer size, terminator included, so the text of a double keeps
// at most 30 characters.
const size_t DOUBLE_TEXT_BUFFER = 31;
const size_t NUMBER_SCRATCH = 40;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Stands for the buffer of empty strings. release compares against this address, because it must
// not be passed to delete[].
char Str::NoChars_[1] = {0};

// Built before any other static object so that static initialisers elsewhere may use it.
const Str Str::EMPTY_STR __attribute__((init_priority(101)));

// ---- construction and assignment ----

Str::Str(const char* text, size_t length) : length_(0), chars_(NoChars_) { set(text, length); }

Str::Str(const Str& source, size_t offset, size_t count) : length_(0), chars_(NoChars_) {
  // Keeps the subtraction below from wrapping. A start past the end gives an empty string.
  if (offset > source.length_) return;
  size_t available = source.length_ - offset;
  set(source.chars_ + offset, count > available ? available : count);
}

// The members must first form a valid empty string, because set reads length_ and releases chars_.
Str::Str(const Str& other) : length_(0), chars_(NoChars_) { set(other.chars_, other.length_); }

// The source is left as a valid empty string, so the two destructors do not free the same buffer.
Str::Str(Str&& other) noexcept : length_(other.length_), chars_(other.chars_) {
  other.length_ = 0;
  other.chars_ = NoChars_;
}

Str::Str(bool value) : length_(0), chars_(NoChars_) { set(value ? "1" : "0", 1); }

Str::Str(int value, unsigned radix, unsigned radixOffset) : length_(0), chars_(NoChars_) {
  intoString(value, radix, radixOffset);
}

Str::Str(size_t value, unsigned radix) : length_(0), chars_(NoChars_) {
  // Only the low 32 bits are used, read as signed: 4294967295 becomes "-1".
  intoString(static_cast<int>(static_cast<int32_t>(value)), radix, 0);
}

Str::Str(double value, unsigned precision) : length_(0), chars_(NoChars_) {
  intoString(value, precision);
}

Str::~Str() { release(); }

// `length` is the resulting length and `maxCopyLength` limits how much of it comes from `text`;
// the rest is filled with 0 bytes. With "abc", 5 and 2 the result is "ab" followed by three 0
// bytes. A null `text` with a length gives 0 bytes throughout.
void Str::set(const char* text, size_t length, size_t maxCopyLength) {
  if (length == NO_POS) length = text ? strlen(text) : 0;
  size_t copied = text ? (length < maxCopyLength ? length : maxCopyLength) : 0;
  size_t newSize = BufferSize(length);
  // Lengths 4 and 7 both need 8 bytes, for example, so the buffer can stay. The copy is a memmove
  // because `text` may lie inside it.
  if (newSize == BufferSize(length_)) {
    if (newSize == 0) return;  // empty stays on the shared buffer
    if (copied) memmove(chars_, text, copied);
    memset(chars_ + copied, 0, length - copied);
    chars_[length] = 0;
    length_ = length;
    return;
  }
  // The new buffer is filled before the old one goes, since `text` may lie inside it.
  char* buffer = Allocate(newSize);
  if (newSize != 0) {
    if (copied) memcpy(buffer, text, copied);
    memset(buffer + copied, 0, length - copied);
    buffer[length] = 0;
  }
  release();
  chars_ = buffer;
  length_ = length;
}

Str& Str::operator=(const char* text) {
  set(text);
  return *this;
}

Str& Str::operator=(const Str& other) {
  if (this != &other) set(other.chars_, other.length_);
  return *this;
}

Str& Str::operator=(Str&& other) noexcept {
  // Without this test a self-assignment would release the text before taking it over.
  if (this != &other) {
    release();
    chars_ = other.chars_;
    length_ = other.length_;
    other.chars_ = NoChars_;
    other.length_ = 0;
  }
  return *this;
}

// ---- appending ----

Str& Str::append(const Str& other) {
  appendBytes(other.chars_, other.length_);
  return *this;
}

Str& Str::operator+=(const Str& other) { return append(other); }

Str& Str::operator+=(const char* text) {
  if (text) appendBytes(text, strlen(text));
  return *this;
}

Str& Str::operator+=(int value) {
  char buffer[INT_TEXT_BUFFER];
  appendBytes(buffer, IntToAscii(value, buffer, 10, INT_TEXT_BUFFER, 0));
  return *this;
}

Str& Str::operator+=(size_t value) { return *this += static_cast<int>(static_cast<int32_t>(value)); }

Str& Str::operator+=(double value) {
  char buffer[NUMBER_SCRATCH];
  // Six decimals are fixed here: 1.5 appends "1.500000".
  appendBytes(buffer, FormatDouble(value, 6, buffer, DOUBLE_TEXT_BUFFER));
  return *this;
}

Str& Str::operator+=(bool value) {
  appendBytes(value ? "1" : "0", 1);
  return *this;
}

Str operator+(const Str& left, const Str& right) {
  Str result(left);
  result += right;
  return result;
}

Str operator+(const char* left, const Str& right) {
  Str result(left);
  result += right;
  return result;
}

// ---- comparison ----

int Str::compare(const Str& other) const {
  if (length_ == 0) return other.length_ == 0 ? 0 : -1;
  if (other.length_ == 0) return 1;
  // Differing bytes give -1 or 1, but when one string begins the other the result is the length
  // difference: "abc" against "abcde" gives -2.
  int bytes = memcmp(chars_, other.chars_, length_ < other.length_ ? length_ : other.length_);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return LengthDifference(length_, other.length_);
}

int Str::compare(const char* text) const {
  bool textEmpty = !text || !*text;
  if (length_ == 0) return textEmpty ? 0 : -1;
  if (textEmpty) return 1;
  // The comparison ends at a 0 byte present on both sides, so a string with an embedded 0 can tie
  // here. The lengths then decide, and the longer one is greater.
  int bytes = strncmp(chars_, text, length_);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  return LengthDifference(length_, strlen(text));
}

// ---- searching ----

size_t Str::find(unsigned char c, size_t offset) const {
  if (offset >= length_) return NO_POS;
  const void* hit = memchr(chars_ + offset, c, length_ - offset);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - chars_) : NO_POS;
}

size_t Str::find(const char* text, size_t offset) const {
  return findText(text, text ? strlen(text) : 0, offset);
}

size_t Str::find(const Str& s, size_t offset) const { return findText(s.chars_, s.length_, offset); }

size_t Str::findLastOf(unsigned char c) const {
  // Testing before decrementing lets the unsigned index reach 0 and still end the loop; an empty
  // string skips it.
  for (size_t i = length_; i-- > 0;) {
    if (static_cast<unsigned char>(chars_[i]) == c) return i;
  }
  return NO_POS;
}

size_t Str::findLastOf(const char* text) const {
  return findLastText(text, text ? strlen(text) : 0);
}

size_t Str::findLastOf(const Str& s) const { return findLastText(s.chars_, s.length_); }

size_t Str::Find(const char* text, unsigned char c, size_t length) {
  if (!text) return NO_POS;
  if (length == NO_POS) length = strlen(text);
  if (length == 0) return NO_POS;
  const void* hit = memchr(text, c, length);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : NO_POS;
}

size_t Str::FindLastOf(const char* text, unsigned char c, size_t length) {
  if (!text) return NO_POS;
  if (length == NO_POS) length = strlen(text);
  for (size_t i = length; i-- > 0;) {
    if (static_cast<unsigned char>(text[i]) == c) return i;
  }
  return NO_POS;
}

bool Str::startsWith(const char* text, size_t length) const {
  // A null prefix counts as empty and therefore matches.
  if (!text) return true;
  return startsWithText(text, length == NO_POS ? strlen(text) : length);
}

bool Str::startsWith(const Str& s) const { return startsWithText(s.chars_, s.length_); }

bool Str::endsWith(const Str& s) const {
  // Guards the subtraction below from wrapping. Unlike startsWith, the comparison that follows
  // respects case.
  if (s.length_ > length_) return false;
  return matchesAt(length_ - s.length_, s.chars_, s.length_);
}

// ---- pieces and editing ----

Str Str::substr(size_t offset, size_t count) const { return Str(*this, offset, count); }

Str* Str::split(int& count, const char* separator, size_t length) const {
  if (length == NO_POS) length = separator ? strlen(separator) : 0;
  return splitText(count, separator, length);
}

Str* Str::split(int& count, Str separator) const {
  return splitText(count, separator.chars_, separator.length_);
}

bool Str::setChar(size_t i, unsigned char c) {
  if (i >= length_) return false;
  chars_[i] = static_cast<char>(c);
  return true;
}

void Str::replaceChar(char from, char to) {
  for (size_t i = 0; i < length_; ++i) {
    if (chars_[i] == from) chars_[i] = to;
  }
}

void Str::toUpper() {
  for (size_t i = 0; i < length_; ++i) chars_[i] = AsciiUpper(chars_[i]);
}

void Str::toLower() {
  for (size_t i = 0; i < length_; ++i) chars_[i] = AsciiLower(chars_[i]);
}

void Str::setInside(const char* text, size_t offset, size_t copyLength) {
  // The length does not change: writing "abcd" at offset 3 of a 5-character string stores only
  // "ab".
  if (!text || offset >= length_) return;
  if (copyLength == NO_POS) copyLength = strlen(text);
  size_t room = length_ - offset;
  memmove(chars_ + offset, text, copyLength < room ? copyLength : room);
}

Str Str::asHex() const {
  // A null text with a length yields a zero-filled string of the final size, so the digits can be
  // written straight into its buffer.
  Str hex(nullptr, 2 * length_);
  for (size_t i = 0; i < length_; ++i) {
    unsigned char byte = static_cast<unsigned char>(chars_[i]);
    // The high half comes first, so the byte 0x4F gives "4F".
    hex.chars_[2 * i] = HEX_DIGITS[byte >> 4];
    hex.chars_[2 * i + 1] = HEX_DIGITS[byte & 0x0F];
  }
  return hex;
}

// ---- number text ----

unsigned Str::IntToAscii(int value, char* buffer, unsigned radix, unsigned bufSize,
                         unsigned radixOffset) {
  if (bufSize == 0) return 0;
  // Radix 0 would divide by zero, and radix 1 would never shrink the magnitude.
  if (radix == 0) radix = 10;
  if (radix == 1) radix = 2;
  // One-digit values, including 0, for which the loop below would produce no digits. The offset
  // shifts the digit used: value 3 with offset 10 gives "D".
  if (value >= 0 && static_cast<unsigned>(value) < radix) {
    unsigned index = static_cast<unsigned>(value) + radixOffset;
    if (index >= DIGIT_COUNT || bufSize < 2) {
      buffer[0] = 0;
      return 0;
    }
    buffer[0] = DIGITS[index];
    buffer[1] = 0;
    return 1;
  }
  // The magnitude as unsigned, so the most negative value works too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  unsigned count = 0;
  // Digits are produced lowest first, so a short buffer keeps the low-order ones: 12345 with
  // `bufSize` 4 gives "345".
  while (magnitude != 0 && count < bufSize - 1) {
    unsigned index = magnitude % radix + radixOffset;
    // A digit outside the table makes the whole text empty, not just that position.
    if (index >= DIGIT_COUNT) {
      buffer[0] = 0;
      return 0;
    }
    buffer[count++] = DIGITS[index];
    magnitude /= radix;
  }
  // The sign goes last because the text is still reversed; it is dropped when the digits have
  // filled the buffer.
  if (value < 0 && count < bufSize - 1) buffer[count++] = '-';
  // Swaps from both ends inward: "321-" becomes "-123".
  for (unsigned i = 0, j = count; i + 1 < j; ++i, --j) {
    char c = buffer[i];
    buffer[i] = buffer[j - 1];
    buffer[j - 1] = c;
  }
  buffer[count] = 0;
  return count;
}

void Str::intoString(int value, unsigned radix, unsigned radixOffset) {
  char buffer[INT_TEXT_BUFFER];
  set(buffer, IntToAscii(value, buffer, radix, INT_TEXT_BUFFER, radixOffset));
}

void Str::intoString(double value, unsigned precision) {
  char buffer[NUMBER_SCRATCH];
  set(buffer, FormatDouble(value, precision, buffer, DOUBLE_TEXT_BUFFER));
}

// ---- private helpers ----

size_t Str::BufferSize(size_t length) {
  if (length == 0) return 0;
  // Adding 4 to such a length would wrap round to a tiny size.
  if (length > SIZE_MAX - 4) return SIZE_MAX;  // cannot be allocated: stops the process
  // Leaves room for the terminator and rounds to a multiple of 4: lengths 1 to 3 take 4 bytes, 4
  // to 7 take 8.
  return (length + 4) & ~static_cast<size_t>(3);
}

char* Str::Allocate(size_t bufferSize) {
  if (bufferSize == 0) return NoChars_;
  return new char[bufferSize];  // failure throws and stops the process
}

size_t Str::FormatDouble(double value, unsigned precision, char* buffer, size_t bufSize) {
  return FixedText::Format(value, precision, buffer, bufSize);
}

int Str::LengthDifference(size_t a, size_t b) {
  // A difference too large for an int is clamped, so that the sign of the result stays right.
  if (a >= b) return a - b > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(a - b);
  return b - a > static_cast<size_t>(INT_MAX) ? INT_MIN : -static_cast<int>(b - a);
}

// Leaves a valid empty string, so it can be called again or followed directly by new values for
// both members.
void Str::release() {
  if (chars_ != NoChars_) delete[] chars_;
  chars_ = NoChars_;
  length_ = 0;
}

void Str::appendBytes(const char* bytes, size_t count) {
  // Past this point the buffer is a private one, so the terminator is not written to the shared
  // empty byte.
  if (count == 0) return;
  size_t length = length_ + count;
  char* buffer = Allocate(BufferSize(length));
  memcpy(buffer, chars_, length_);
  memcpy(buffer + length_, bytes, count);  // `bytes` may be this string's own buffer
  buffer[length] = 0;
  release();
  chars_ = buffer;
  length_ = length;
}

bool Str::matchesAt(size_t position, const char* needle, size_t n) const {
  // Stops at a 0 byte that both sides have in the same place, so whatever follows it in the needle
  // is not compared.
  return strncmp(chars_ + position, needle, n) == 0;
}

size_t Str::findText(const char* needle, size_t n, size_t offset) const {
  // An empty needle is found at the offset itself, the end of the string included.
  if (n == 0) return offset <= length_ ? offset : NO_POS;
  // Subtracting avoids the overflow that adding offset and n could cause; the first test has to
  // come first to keep the subtraction valid.
  if (offset > length_ || n > length_ - offset) return NO_POS;
  size_t lastStart = length_ - n;
  for (size_t p = offset; p <= lastStart; ++p) {
    // Jumps to the next first-byte match among the starts where the needle still fits. For "aab"
    // in "aaab", start 0 fails the full comparison and start 1 matches.
    const void* hit = memchr(chars_ + p, needle[0], lastStart - p + 1);
    if (!hit) return NO_POS;
    p = static_cast<size_t>(static_cast<const char*>(hit) - chars_);
    if (matchesAt(p, needle, n)) return p;
  }
  return NO_POS;
}

size_t Str::findLastText(const char* needle, size_t n) const {
  // An empty needle is found at the very end.
  if (n == 0) return length_;
  if (n > length_) return NO_POS;
  // Starts at the last position where the needle fits, so "aa" in "aaaa" is found at 2.
  for (size_t p = length_ - n + 1; p-- > 0;) {
    if (matchesAt(p, needle, n)) return p;
  }
  return NO_POS;
}

bool Str::startsWithText(const char* text, size_t length) const {
  if (length_ < length) return false;
  // Stops at the prefix's terminator, so a length beyond its text never reads past it.
  for (size_t i = 0; i < length; ++i) {
    // Case is ignored for the letters A to Z only; other bytes must be equal.
    if (AsciiLower(chars_[i]) != AsciiLower(text[i])) return false;
    // Reached only when the string also has a 0 byte here; otherwise the comparison above has
    // already failed.
    if (text[i] == 0) return true;
  }
  return true;
}

// Returns an array from new[] that the caller must delete[]. The first pass counts separators and
// the second repeats the same searches to fill the pieces, so both must step alike. Splitting
// "a,b,,c" at "," gives "a", "b", an empty piece and "c"; an empty string gives one empty piece.
Str* Str::splitText(int& count, const char* separator, size_t length) const {
  // With nothing to split at, the single piece is a full copy, 0 bytes included.
  if (!separator || length == 0) {
    count = 1;
    return new Str[1]{*this};
  }
  count = 1;
  // Searching resumes after the whole separator, so matches do not overlap: "aaa" split at "aa"
  // gives an empty piece and "a".
  for (size_t p = findText(separator, length, 0); p != NO_POS;
       p = findText(separator, length, p + length)) {
    ++count;
  }
  Str* pieces = new Str[count];
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    size_t next = findText(separator, length, start);
    size_t end = next == NO_POS ? length_ : next;
    // A piece is text: it ends at its first 0 byte.
    const void* zero = memchr(chars_ + start, 0, end - start);
    size_t pieceLength = zero ? static_cast<const char*>(zero) - (chars_ + start) : end - start;
    pieces[i].set(chars_ + start, pieceLength);
    // A separator ends no later than the string does, so reaching length_ here means none was
    // found and this is the last piece.
    if (end == length_) break;
    // Moves on from the separator, not from where a 0 byte may have cut the piece.
    start = end + length;
  }
  return pieces;
}
