// FixedText: the text of C's "%.*f" for a double, made without printf in the common case. Every
// value and every epoch-seconds column of the text outputs is printed this way, millions of times
// per log, and printf's general big-number arithmetic was most of the conversion's time.
// Str::intoString(double) and the data records' text use it.
#pragma once

#include <cstddef>
#include <cstdint>

class FixedText {
public:
  // Writes "%.*f" of `value` with `precision` decimals into `buffer` of `bufSize` (at least 1)
  // bytes and terminates it; a longer text keeps its first bufSize - 1 characters. Returns the
  // number of characters written. The text is glibc's byte for byte ("nan", "-nan", "inf",
  // "-inf", "-0.000"), in the default rounding mode, which the system never changes.
  static size_t Format(double value, unsigned precision, char* buffer, size_t bufSize);
  // Format(double(seconds) + double(micros) / 1000000.0, precision, ...), the epoch seconds of a
  // time as its text renderings print them, made from the integers where they decide the text.
  static size_t FormatSeconds(int64_t seconds, int64_t micros, unsigned precision, char* buffer,
                              size_t bufSize);
};
