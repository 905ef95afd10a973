// Timestamp and Timespan: a point in time and a duration, both whole seconds plus microseconds
// since 1970-01-01T00:00:00 UTC. Every log record carries a Timestamp; the binary log stores time
// differences in the compact integer forms below; text outputs print the UTC forms ending in "Z".
// NOT_SET_TIME (for points) and INVALID_TIMESPAN (for durations) mean "no value"; stored logs are
// compared with NOT_SET_TIME field by field, so its field values are fixed.
// A normalised value keeps its microseconds in 0 .. 999999 and the sign in the seconds (-0.25 s
// is seconds -1, microseconds 750000). Arithmetic results are always normalised; the text forms
// print the instant a value denotes even when its fields are not normalised.
// Plain values; only the clock offset TimeOffset_ is process-wide (unguarded, set once if at all).
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <ctime>

#include "utils/Str.h"

class Timespan;

class Timestamp {
public:
  static_assert(sizeof(time_t) == 8 && sizeof(suseconds_t) == 8, "64-bit time fields expected");

  // No time: 1968-12-21T11:20:59.999999Z, seconds -32445541, microseconds 999999.
  static const Timestamp NOT_SET_TIME;
  // 1970-01-01T00:00:00Z.
  static const Timestamp EPOCH_START_TIME;
  // Added to the system clock by Now(); changed only by SetNow.
  static Timespan TimeOffset_;

  // The epoch (seconds and microseconds 0).
  constexpr Timestamp() : timeval_{0, 0} {}
  constexpr Timestamp(const timeval& tv) : timeval_(tv) {}
  // The fields as given, not normalised.
  constexpr Timestamp(int seconds, unsigned microseconds)
      : timeval_{seconds, static_cast<suseconds_t>(microseconds)} {}
  // See fromDouble.
  Timestamp(const double& seconds) { fromDouble(seconds); }
  // Parses a UTC date and time of day (layouts in Timestamp.cpp); NOT_SET_TIME when the text
  // (or a null pointer) does not parse.
  explicit Timestamp(const char* text);
  // Whether `text` is a whole date and time of day in one of the text constructor's layouts,
  // optionally followed by a fraction of a second and a "Z", with every field a real calendar
  // value (no 30 February, no hour 25, no 61st second); when it is, `time` is what the text
  // constructor makes of it.
  static bool ParseExact(const char* text, Timestamp& time);
  // The UTC instant of the calendar fields (month 1 to 12); microseconds 0. Fields out of range
  // carry over as timegm does (February 30 is March 1 or 2).
  Timestamp(int year, int month, int day, int hour, int minute, int second);
  virtual ~Timestamp();

  Timestamp& operator=(const double& seconds) { return fromDouble(seconds); }
  // Seconds as a double: the fraction rounded to the nearest microsecond (halves away from zero),
  // carried into the seconds when it rounds to a whole one; negative values keep the sign in the
  // seconds (-1.5 is seconds -2, microseconds 500000). A value that is not a number or whose
  // seconds do not fit 63 bits gives NOT_SET_TIME.
  Timestamp& fromDouble(const double& seconds);
  // Microseconds = nanoseconds / 1000, truncated.
  Timestamp& fromTimespec(const timespec& ts);
  // Nanoseconds = microseconds * 1000.
  timespec toTimespec() const;

  // Seconds + microseconds / 1e6 in double precision.
  virtual double asDouble() const;
  // The same sum computed in single precision (both fields as float), widened to double.
  virtual double asFloat() const;
  // Seconds * 1000000 + microseconds.
  int64_t asMicros() const;
  time_t asTimeT() const { return timeval_.tv_sec; }
  // The UTC calendar breakdown of the seconds (all fields 0 when the year does not fit an int).
  struct tm asStructTm() const;
  const timeval& getTimeval() const { return timeval_; }

  // Compact microseconds: seconds * 2^20 + microseconds (exact for normalised values).
  int64_t asCompactMicros() const;
  // Compact milliseconds in units of 1024 us: seconds * 2^10 + microseconds / 1024 rounded to the
  // nearest unit (halves up), so the low 10 bits hold 0 .. 977. A round trip is off by <= 512 us.
  int64_t asCompactMillis() const;
  // Unpacks compact microseconds: seconds = value >> 20 (arithmetic), microseconds = low 20 bits
  // (not normalised: damaged data may leave 1000000 .. 1048575 there).
  static Timestamp FromMicros(int64_t compactMicros);
  // Adds compact microseconds (or milliseconds) to this time and normalises the carry.
  Timestamp& addFromMicros(int64_t compactMicros);
  Timestamp& addFromMillis(int64_t compactMillis);

  Timestamp operator+(const Timespan& span) const;
  Timestamp operator-(const Timespan& span) const;
  Timestamp& operator+=(const Timespan& span);
  Timestamp& operator-=(const Timespan& span);
  Timespan operator-(const Timestamp& other) const;
  Timespan operator-(const timeval& other) const;

  // Seconds first (signed), then microseconds.
  bool operator==(const Timestamp& other) const {
    return timeval_.tv_sec == other.timeval_.tv_sec && timeval_.tv_usec == other.timeval_.tv_usec;
  }
  bool operator!=(const Timestamp& other) const { return !(*this == other); }
  bool operator<(const Timestamp& other) const {
    return timeval_.tv_sec != other.timeval_.tv_sec ? timeval_.tv_sec < other.timeval_.tv_sec
                                                    : timeval_.tv_usec < other.timeval_.tv_usec;
  }
  bool operator>(const Timestamp& other) const { return other < *this; }
  bool operator<=(const Timestamp& other) const { return !(other < *this); }
  bool operator>=(const Timestamp& other) const { return !(*this < other); }

  // "%Y-%m-%dT%H:%M:%S", a point and `precision` decimals (at most 6; none for 0 or less), then
  // "Z", into `buf` of `buflen` bytes. The decimals are the microseconds as a float divided by
  // 1e6 in single precision, printed with "%.*f"; when they round up to a whole second the
  // seconds printed advance (59.9996 at 3 decimals reads 00.000 of the next minute). Never writes
  // more than `buflen` bytes; returns the text length, 0 (empty text) when the date does not fit.
  int toString(char* buf, int buflen, int precision) const;
  // The same text as a Str.
  Str toString(int precision) const;
  // The two time columns that begin a record's text line: toString(precision), a comma, then
  // the epoch seconds as FixedText::FormatSeconds writes them, made from texts kept for the
  // current second. Writes into `buf` of at least COLUMNS_TEXT_ROOM bytes (unterminated) and
  // returns the length; 0, having written nothing reliable, where only the general paths can
  // tell the text (a fraction that rounds up into the next second, an epoch fraction on a
  // rounding boundary, precision outside 1 to 6, seconds outside 0 to 2^32 - 1).
  static constexpr size_t COLUMNS_TEXT_ROOM = 64;
  size_t columnsText(char* buf, int precision) const;
  // "%Y%m%dT%H%M%S", "%Y%m%d%H%M" and "%Y%m%d%H" of the seconds; empty when the year is
  // beyond the calendar conversion.
  Str toSmallString() const;
  Str toSmallerString() const;
  Str toDateHourString() const;

  // The time of day (microsecond resolution) plus TimeOffset_.
  static Timestamp Now();
  // Whether `seconds` lies more than `ahead` seconds after Now(), as
  // `seconds > Now().asFloat() + ahead`. Decoders ask it of every record, so the clock is read
  // only when an earlier reading cannot already answer no (the clock does not run backwards).
  static bool IsAheadOfNow(double seconds, double ahead);
  // Makes Now() read `now` at this instant: sets and returns TimeOffset_.
  static Timespan SetNow(Timestamp now);
  void setToCurrentTime();
  // The time of day without TimeOffset_.
  void setToRealCurrentTime();
  // The monotonic clock.
  void setToMonoTime();
  // Now() minus this time.
  Timespan elapsed() const;
  // Sleeps until Now() reaches this time; returns at once when it already has.
  void sleepTill() const;

protected:
  // toString into a buffer of at least FAST_TEXT_ROOM bytes for a normalised time and 1 to 6
  // decimals: the same text without the general path's bounds checks.
  static constexpr int FAST_TEXT_ROOM = 40;
  int fastText(char* buf, int decimals) const;
  // a + b and a - b; the microseconds carry into (or borrow from) the seconds so that the
  // result is normalised (for normalised operands exactly the carry of a sum, sum / 1000000,
  // and the borrow of a difference, a + 1000000 - b below 1000000). Seconds wrap around at 2^63.
  static timeval Sum(const timeval& a, const timeval& b);
  static timeval Difference(const timeval& a, const timeval& b);
  // The fromDouble rule; false (fields unchanged) for a value without a representable time.
  bool setFromDouble(const double& seconds);

  timeval timeval_;  // seconds and microseconds
};

class Timespan : public Timestamp {
public:
  // No duration; its microseconds lie outside 0 .. 999999.
  static const Timespan INVALID_TIMESPAN;
  static const Timespan ZERO_TIMESPAN;

  constexpr Timespan() : Timestamp() {}
  constexpr Timespan(const timeval& tv) : Timestamp(tv) {}
  constexpr Timespan(int seconds, unsigned microseconds) : Timestamp(seconds, microseconds) {}
  // As Timestamp::fromDouble, except that a value without a duration gives INVALID_TIMESPAN.
  Timespan(const double& seconds) : Timestamp() { fromDouble(seconds); }
  ~Timespan() override;

  Timespan& operator=(const double& seconds) { return fromDouble(seconds); }
  Timespan& fromDouble(const double& seconds);

  // NaN for INVALID_TIMESPAN, else as for a Timestamp.
  double asDouble() const override;
  double asFloat() const override;

  Timespan operator+(const Timespan& other) const;
  Timespan operator-(const Timespan& other) const;
  Timespan& operator+=(const Timespan& other);
  Timespan& operator-=(const Timespan& other);

  // Sleeps for the span (resuming after signals); returns at once for a span that is not
  // positive or is INVALID_TIMESPAN.
  void sleepFor() const;
};
