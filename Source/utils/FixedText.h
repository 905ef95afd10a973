// FixedText: the text of C's "%.*f" for a double, made without printf in the common case. Every
// value and every epoch-seconds column of the text outputs is printed this way, millions of times
// per log, and printf's general big-number arithmetic was most of the conversion's time.
// Str::intoString(double) and the data records' text use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FixedText {
public:
  // Writes "%.*f" of `value` with `precision` decimals into `buffer` of `bufSize` (at least 1)
  // bytes and terminates it; a longer text keeps its first bufSize - 1 characters. Returns the
  // number of characters written. The text is glibc's byte for byte ("nan", "-nan", "inf",
  // "-inf", "-0.000"), in the default rounding mode, which the system never changes.
  // "00" to "99": two digits per division halves the work of the digit loops.
  static constexpr char DIGIT_PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";

  static size_t Format(double value, unsigned precision, char* buffer, size_t bufSize);
  // Format(double(seconds) + double(micros) / 1000000.0, precision, ...), the epoch seconds of a
  // time as its text renderings print them, made from the integers where they decide the text.
  // Writes the `count` lowest decimal digits of `value` ending just before `end` (zeros in front
  // when it has fewer); returns where they begin.
  static char* DigitsBefore(char* end, uint64_t value, unsigned count) {
    if (value <= UINT32_MAX) {  // 32-bit division is the cheaper
      uint32_t small = static_cast<uint32_t>(value);
      for (; count >= 2; count -= 2, small /= 100) {
        std::memcpy(end -= 2, DIGIT_PAIRS + 2 * (small % 100), 2);
      }
      if (count == 1) *--end = static_cast<char>('0' + small % 10);
      return end;
    }
    for (; count >= 2; count -= 2, value /= 100) {
      std::memcpy(end -= 2, DIGIT_PAIRS + 2 * (value % 100), 2);
    }
    if (count == 1) *--end = static_cast<char>('0' + value % 10);
    return end;
  }
  static size_t FormatSeconds(int64_t seconds, int64_t micros, unsigned precision, char* buffer,
                              size_t bufSize);
};
