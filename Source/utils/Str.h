// Str: the one string type of the system. A byte string with an explicit length whose buffer is
// always terminated by a 0 byte, so it can be handed to C functions; it also serves as a raw byte
// buffer for blob values. Empty strings share one static buffer and never allocate; owned buffers
// grow in steps of four bytes and are reused when the rounded size does not change. Searches
// report absence with NO_POS; number text is made by intoString and IntToAscii.
#pragma once

#include <cstddef>

class Str {
public:
  // "Not found" for searches and "up to the end" for lengths (2^32 - 1, not SIZE_MAX).
  static constexpr size_t NO_POS = 4294967295u;
  // A shared empty string.
  static const Str EMPTY_STR;

  Str() noexcept : length_(0), chars_(NoChars_) {}
  // `length` bytes of `text` (its zero-terminated length with NO_POS, 0 for null); a null `text`
  // with a non-zero length gives that many 0 bytes.
  Str(const char* text, size_t length = NO_POS);
  // The `count` bytes of `source` from `offset` on, clipped to its end; empty past the end.
  Str(const Str& source, size_t offset, size_t count = NO_POS);
  Str(const Str& other);
  Str(Str&& other) noexcept;
  // "1" or "0".
  explicit Str(bool value);
  // The integer as text (see IntToAscii).
  explicit Str(int value, unsigned radix = 10, unsigned radixOffset = 0);
  // The value narrowed to a 32-bit signed integer, as text.
  explicit Str(size_t value, unsigned radix = 10);
  // Fixed-point text with `precision` decimals.
  explicit Str(double value, unsigned precision = 6);
  // A character is not a number: use Str(&c, 1) or Str(int(c)) to say which is meant.
  explicit Str(char) = delete;
  virtual ~Str();

  // Replaces the contents with `length` bytes (zero-terminated length with NO_POS), of which at
  // most `maxCopyLength` come from `text` and the rest are 0. `text` may point into this string.
  void set(const char* text, size_t length = NO_POS, size_t maxCopyLength = NO_POS);
  Str& operator=(const char* text);
  Str& operator=(const Str& other);
  Str& operator=(Str&& other) noexcept;

  // Appending; each returns this string. Numbers use the default radix or 6 decimals.
  Str& append(const Str& other);
  Str& operator+=(const Str& other);
  Str& operator+=(const char* text);
  Str& operator+=(int value);
  Str& operator+=(size_t value);
  Str& operator+=(double value);
  Str& operator+=(bool value);
  Str& operator+=(char) = delete;
  Str& operator<<(const Str& other) { return *this += other; }
  Str& operator<<(const char* text) { return *this += text; }
  Str& operator<<(int value) { return *this += value; }
  Str& operator<<(size_t value) { return *this += value; }
  Str& operator<<(double value) { return *this += value; }
  Str& operator<<(bool value) { return *this += value; }
  Str& operator<<(char) = delete;

  // Byte-wise order; an empty string sorts before every other. Zero (equal), negative or positive.
  int compare(const Str& other) const;
  // Order against zero-terminated text; null counts as empty.
  int compare(const char* text) const;
  bool operator==(const Str& other) const { return compare(other) == 0; }
  bool operator==(const char* text) const { return compare(text) == 0; }
  bool operator!=(const Str& other) const { return compare(other) != 0; }
  bool operator!=(const char* text) const { return compare(text) != 0; }
  bool operator<(const Str& other) const { return compare(other) < 0; }

  // Searches: a position or NO_POS. Needle comparison stops at a 0 byte, as C text comparison does.
  size_t find(unsigned char c, size_t offset = 0) const;
  size_t find(const char* text, size_t offset = 0) const;
  size_t find(const Str& s, size_t offset = 0) const;
  size_t findLastOf(unsigned char c) const;
  size_t findLastOf(const char* text) const;
  size_t findLastOf(const Str& s) const;
  // Character searches over raw text of `length` bytes (zero-terminated length with NO_POS).
  static size_t Find(const char* text, unsigned char c, size_t length = NO_POS);
  static size_t FindLastOf(const char* text, unsigned char c, size_t length = NO_POS);
  // Prefix test ignoring the case of ASCII letters.
  bool startsWith(const char* text, size_t length = NO_POS) const;
  bool startsWith(const Str& s) const;
  // Suffix test, case significant.
  bool endsWith(const Str& s) const;

  // Same rules as the range constructor.
  Str substr(size_t offset, size_t count = NO_POS) const;
  // The pieces between occurrences of a non-empty separator; returns a new array of `count`
  // strings which the caller releases with delete[]. An empty separator gives the whole string.
  Str* split(int& count, const char* separator, size_t length = NO_POS) const;
  Str* split(int& count, Str separator) const;

  // The byte at `i`, 0 past the end.
  char operator[](size_t i) const { return i < length_ ? chars_[i] : 0; }
  // Stores `c` at `i`; false and no change past the end.
  bool setChar(size_t i, unsigned char c);
  void replaceChar(char from, char to);
  void toUpper();
  void toLower();
  // Overwrites bytes from `offset` on with `text` (at most `copyLength` bytes, its zero-terminated
  // length with NO_POS); never grows the string.
  void setInside(const char* text, size_t offset, size_t copyLength = NO_POS);
  // Each byte as two upper-case hexadecimal digits, high nibble first.
  Str asHex() const;

  const char* cStr() const { return chars_; }
  const char* data() const { return chars_; }
  // Writable bytes (blob buffers); only the first length() bytes may be written.
  char* data() { return chars_; }
  size_t length() const { return length_; }
  size_t size() const { return length_; }

  // Writes `value` in `radix` (0 means 10, 1 means 2) into `buffer` of `bufSize` bytes, digits
  // taken from "0-9A-Z" shifted by `radixOffset`; returns the number of characters. A buffer too
  // small loses the most significant digits, then the sign. A digit that falls beyond "Z" makes
  // the result empty (0).
  static unsigned IntToAscii(int value, char* buffer, unsigned radix, unsigned bufSize,
                             unsigned radixOffset);
  // The string becomes "%.*f" of the value (at most the first 30 characters).
  virtual void intoString(double value, unsigned precision = 6);
  // The string becomes the integer's text (at most 31 characters).
  virtual void intoString(int value, unsigned radix = 10, unsigned radixOffset = 0);

private:
  static size_t BufferSize(size_t length);
  static char* Allocate(size_t bufferSize);
  static size_t FormatDouble(double value, unsigned precision, char* buffer, size_t bufSize);
  static int LengthDifference(size_t a, size_t b);
  void release();
  void appendBytes(const char* bytes, size_t count);
  bool matchesAt(size_t position, const char* needle, size_t n) const;
  size_t findText(const char* needle, size_t n, size_t offset) const;
  size_t findLastText(const char* needle, size_t n) const;
  bool startsWithText(const char* text, size_t length) const;
  Str* splitText(int& count, const char* separator, size_t length) const;

  // The shared terminator of every empty string; only ever holds 0.
  static char NoChars_[1];

  size_t length_;
  char* chars_;
};

Str operator+(const Str& left, const Str& right);
Str operator+(const char* left, const Str& right);
