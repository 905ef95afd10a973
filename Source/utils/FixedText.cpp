#include "utils/FixedText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The exact path serves up to 17 decimals and magnitudes below 2^53: a 53-bit significand times
// 10^17 (below 2^57) stays below 2^110, inside 128-bit arithmetic, and the integer part fits 64
// bits. Everything else (NaN, infinities, huge values, more decimals) goes to snprintf.
constexpr unsigned MAX_EXACT_PRECISION = 17;
constexpr double EXACT_LIMIT = 9007199254740992.0;  // 2^53
// Sign, 16 integer digits, point and 17 decimals.
constexpr size_t EXACT_TEXT_SIZE = 40;
// Room for the digits of any integer part of the exact path (below 2^53: 16 digits).
constexpr size_t WHOLE_DIGITS_ROOM = 16;

constexpr uint64_t POW10[MAX_EXACT_PRECISION + 1] = {
    1ull,         10ull,         100ull,         1000ull,         10000ull,         100000ull,
    1000000ull,   10000000ull,   100000000ull,   1000000000ull,   10000000000ull,   100000000000ull,
    1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull,
    10000000000000000ull, 100000000000000000ull};

}  // namespace

namespace {

// The digits of the last large integer part written on this thread. Epoch seconds, the one
// large number of every line, repeat from record to record within a second.
struct WholeDigits {
  uint64_t value = 0;
  unsigned length = 0;  // 0: nothing kept
  char text[WHOLE_DIGITS_ROOM];  // the digits from text[0]
};
thread_local WholeDigits LastWhole;
constexpr uint64_t CACHED_WHOLE = 1000000;  // smaller integer parts are cheaper to write again

// Writes every decimal digit of `value` (at least one) ending just before `end`; returns where
// they begin.
inline char* AllDigitsBefore(char* end, uint64_t value) {
  while (value >= 100) {
    std::memcpy(end -= 2, FixedText::DIGIT_PAIRS + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(end -= 2, FixedText::DIGIT_PAIRS + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The number of decimal digits of `value` (at least one).
inline unsigned DigitCount(uint64_t value) {
  unsigned count = 1;
  while (count < MAX_EXACT_PRECISION && value >= POW10[count]) ++count;  // below 2^53: 16 digits
  return count;
}

// A finite value with |value| < 2^53 rounded to `precision` decimals, as printf rounds it.
struct Rounded {
  bool negative;
  uint64_t whole;
  uint64_t decimals;  // the `precision` digits after the point as an integer
};

// The value is significand / 2^shift exactly; printf prints its exact decimal expansion rounded
// half to even at the last decimal, which is what the integer arithmetic below does.
Rounded Round(double value, unsigned precision) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FF;
  uint64_t significand = bits & ((uint64_t(1) << 52) - 1);
  if (biased != 0) significand |= uint64_t(1) << 52;  // else subnormal: exponent as for 1
  const unsigned shift = 1075 - (biased != 0 ? biased : 1);  // 0 .. 1074 below 2^53

  uint64_t whole = shift < 64 ? significand >> shift : 0;
  uint64_t decimals = 0;
  if (shift > 0 && shift <= 111) {
    // fraction * 10^precision / 2^shift, rounded half to even; below 2^110, so beyond a shift of
    // 111 it is less than half and rounds to 0.
    using Wide = unsigned __int128;
    const uint64_t fraction = shift < 64 ? significand & ((uint64_t(1) << shift) - 1) : significand;
    const Wide scaled = Wide(fraction) * POW10[precision];
    decimals = static_cast<uint64_t>(scaled >> shift);
    // A tie goes to the even last digit printed: the integer's last without decimals.
    const uint64_t last = precision > 0 ? decimals : whole;
    bool up;
    if (shift < 64) {  // the rest below the cut lies in the low 64 bits: the common case
      const uint64_t rest = static_cast<uint64_t>(scaled) & ((uint64_t(1) << shift) - 1);
      const uint64_t half = uint64_t(1) << (shift - 1);
      up = rest > half || (rest == half && (last & 1) != 0);
    } else {
      const Wide rest = scaled & ((Wide(1) << shift) - 1);
      const Wide half = Wide(1) << (shift - 1);
      up = rest > half || (rest == half && (last & 1) != 0);
    }
    if (up) ++decimals;
    if (decimals == POW10[precision]) {  // rounded up into the integer part
      decimals = 0;
      ++whole;
    }
  }
  return {negative, whole, decimals};
}

// The text of `number` with `precision` decimals into `buffer` of `bufSize` bytes, terminated;
// returns its length, or 0 (writing nothing) when it does not fit.
size_t WriteRounded(const Rounded& number, unsigned precision, char* buffer, size_t bufSize) {
  const WholeDigits* cached = nullptr;
  unsigned wholeLength;
  if (number.whole >= CACHED_WHOLE) {
    WholeDigits& last = LastWhole;
    if (last.length == 0 || last.value != number.whole) {
      char* const end = last.text + sizeof last.text;
      const char* start = AllDigitsBefore(end, number.whole);
      last.length = static_cast<unsigned>(end - start);
      std::memmove(last.text, start, last.length);
      last.value = number.whole;
    }
    cached = &last;
    wholeLength = last.length;
  } else {
    wholeLength = DigitCount(number.whole);
  }
  const size_t sign = number.negative ? 1 : 0;
  const size_t length = sign + wholeLength + (precision > 0 ? precision + 1 : 0);
  // The cached digits are copied as a whole block, which must fit as well.
  const size_t needed = cached != nullptr ? sign + sizeof cached->text : length;
  if (needed >= bufSize || length >= bufSize) return 0;

  char* at = buffer;
  if (number.negative) *at++ = '-';  // printf keeps the sign of a value that rounds to zero
  if (cached != nullptr) {
    std::memcpy(at, cached->text, sizeof cached->text);
    at += wholeLength;
  } else {
    at = AllDigitsBefore(at + wholeLength, number.whole) + wholeLength;
  }
  if (precision > 0) {
    *at = '.';
    FixedText::DigitsBefore(at + 1 + precision, number.decimals, precision);
  }
  buffer[length] = 0;
  return length;
}

// The text of `number` ending just before `end` (EXACT_TEXT_SIZE bytes are free before it),
// unterminated; returns where it begins.
char* RoundedBefore(const Rounded& number, unsigned precision, char* end) {
  char* start = end;
  if (precision > 0) {
    start = FixedText::DigitsBefore(start, number.decimals, precision);
    *--start = '.';
  }
  start = AllDigitsBefore(start, number.whole);
  if (number.negative) *--start = '-';
  return start;
}

// The text of a value of few significant bits (a float widened to double, an integer, a short
// binary fraction) below 2^32 at 1 to 9 decimals, into `buffer` of at least SHORT_TEXT_ROOM
// bytes, terminated; 0 for every other value, which Round and WriteRounded then serve. Once the
// significand's trailing zeros are dropped, such a value is `significand / 2^shift` with a shift
// of at most 34, so the fraction times 10^9 stays within 64 bits.
constexpr size_t SHORT_TEXT_ROOM = 22;  // sign, 10 integer digits, point, 9 decimals, terminator
size_t FormatShort(double value, unsigned precision, char* buffer, size_t bufSize) {
  if (precision < 1 || precision > 9 || bufSize < SHORT_TEXT_ROOM) return 0;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7FF;
  if (biased >= 1023 + 32) return 0;  // 2^32 and beyond, infinities, NaN
  uint64_t whole = 0;
  uint64_t decimals = 0;
  if (biased == 0) {
    if ((bits << 1) != 0) return 0;  // subnormal
  } else {
    uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    unsigned shift = 1075 - biased;  // at least 21 here
    const unsigned zeros = static_cast<unsigned>(__builtin_ctzll(significand));
    const unsigned dropped = zeros < shift ? zeros : shift;
    significand >>= dropped;
    shift -= dropped;
    if (shift > 34) return 0;
    whole = significand >> shift;
    if (shift > 0) {
      const uint64_t mask = (uint64_t(1) << shift) - 1;
      const uint64_t scaled = (significand & mask) * POW10[precision];
      decimals = scaled >> shift;
      const uint64_t rest = scaled & mask;
      const uint64_t half = uint64_t(1) << (shift - 1);
      if (rest > half || (rest == half && (decimals & 1) != 0)) ++decimals;  // half to even
      if (decimals == POW10[precision]) {
        decimals = 0;
        ++whole;
      }
    }
  }
  char* at = buffer;
  if ((bits >> 63) != 0) *at++ = '-';  // printf keeps the sign of a value that rounds to zero
  const unsigned wholeLength = DigitCount(whole);
  AllDigitsBefore(at + wholeLength, whole);
  at += wholeLength;
  *at = '.';
  FixedText::DigitsBefore(at + 1 + precision, decimals, precision);
  at += 1 + precision;
  *at = 0;
  return static_cast<size_t>(at - buffer);
}

}  // namespace

size_t FixedText::FormatSeconds(int64_t seconds, int64_t micros, unsigned precision, char* buffer,
                                size_t bufSize) {
  // Below 2^32 seconds the double lies within 2^-22 s (a quarter of a microsecond) of the exact
  // time, a whole number of microseconds. Rounded to `precision` decimals it therefore gives the
  // exact time's digits unless the exact time lies on a rounding boundary, half a unit of the last
  // decimal: only there can the double's side of the boundary differ, and the double decides.
  if (seconds >= 0 && seconds < (int64_t(1) << 32) && micros >= 0 && micros < 1000000 &&
      precision >= 1 && precision <= 6) {
    const uint64_t unit = POW10[6 - precision];  // microseconds per last decimal
    if (unit == 1 || micros % unit != unit / 2) {
      Rounded number{false, uint64_t(seconds), (uint64_t(micros) + unit / 2) / unit};
      if (number.decimals == POW10[precision]) {
        number.decimals = 0;
        ++number.whole;
      }
      if (const size_t written = WriteRounded(number, precision, buffer, bufSize)) return written;
    }
  }
  return Format(double(seconds) + double(micros) / 1000000.0, precision, buffer, bufSize);
}

size_t FixedText::Format(double value, unsigned precision, char* buffer, size_t bufSize) {
  if (bufSize == 0) return 0;
  if (const size_t written = FormatShort(value, precision, buffer, bufSize)) return written;
  const double magnitude = value < 0 ? -value : value;
  if (precision <= MAX_EXACT_PRECISION && magnitude < EXACT_LIMIT) {  // false for NaN
    const Rounded number = Round(value, precision);
    if (const size_t written = WriteRounded(number, precision, buffer, bufSize)) return written;
    // Too long for the buffer: the text is made aside and cut.
    char text[EXACT_TEXT_SIZE];
    char* const end = text + EXACT_TEXT_SIZE;
    const char* start = RoundedBefore(number, precision, end);
    size_t length = static_cast<size_t>(end - start);
    if (length > bufSize - 1) length = bufSize - 1;
    std::memcpy(buffer, start, length);
    buffer[length] = 0;
    return length;
  }
  // A double's exact decimal expansion has at most 1074 decimals; more only appends zeros.
  const unsigned clamped = precision > 1074 ? 1074 : precision;
  const int written = snprintf(buffer, bufSize, "%.*f", static_cast<int>(clamped), value);
  if (written < 0) {
    buffer[0] = 0;
    return 0;
  }
  const size_t length = static_cast<size_t>(written);
  return length < bufSize ? length : bufSize - 1;
}
