#include "utils/Timestamp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "utils/FixedText.h"

const Timestamp Timestamp::NOT_SET_TIME(-32445541, 999999);
const Timestamp Timestamp::EPOCH_START_TIME(0, 0);
Timespan Timestamp::TimeOffset_(0, 0);

namespace {

constexpr int64_t MICROS_PER_SECOND = 1000000;
constexpr int MAX_PRECISION = 6;
// 10^0 to 10^6: the decimals of a time's microseconds.
constexpr uint32_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
// Doubles at or beyond +-2^62 seconds have no time (their seconds would not survive a carry).
constexpr double DOUBLE_SECONDS_LIMIT = 4611686018427387904.0;
constexpr const char* ISO_FORMAT = "%Y-%m-%dT%H:%M:%S";

// Two's complement arithmetic without undefined overflow.
int64_t WrapAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t WrapSub(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t WrapMul(int64_t a, int64_t factor) { return int64_t(uint64_t(a) * uint64_t(factor)); }

// Seconds and any microsecond count as a normalised timeval (microseconds 0 .. 999999).
timeval Normalised(int64_t seconds, int64_t micros) {
  int64_t carry = micros / MICROS_PER_SECOND;
  int64_t rest = micros % MICROS_PER_SECOND;
  if (rest < 0) {
    rest += MICROS_PER_SECOND;
    carry -= 1;
  }
  return timeval{WrapAdd(seconds, carry), rest};
}

// strftime of the UTC calendar time of `seconds` into `buf` of `room` bytes; the text length,
// 0 when it does not fit or the year is beyond the calendar conversion.
size_t FormatSeconds(int64_t seconds, const char* format, char* buf, size_t room) {
  time_t t = seconds;
  struct tm fields;
  if (room == 0 || gmtime_r(&t, &fields) == nullptr) return 0;
  return strftime(buf, room, format, &fields);
}

Str FormatSeconds(int64_t seconds, const char* format) {
  char buf[48];
  return Str(buf, FormatSeconds(seconds, format, buf, sizeof buf));
}

// The ISO date text of the last second formatted on this thread. Records come in time order,
// many within one second, so most texts reuse it instead of converting the calendar again.
struct IsoDateCache {
  int64_t seconds;
  size_t length;  // 0: nothing cached
  char text[32];
};
thread_local IsoDateCache LastIsoDate;

// FormatSeconds with ISO_FORMAT, through the cache.
// The cache holding the ISO date text of `seconds`, or null when the date has no text.
const IsoDateCache* IsoDate(int64_t seconds) {
  IsoDateCache& cache = LastIsoDate;
  if (cache.length == 0 || cache.seconds != seconds) {
    size_t length = FormatSeconds(seconds, ISO_FORMAT, cache.text, sizeof cache.text);
    if (length == 0) return nullptr;
    cache.seconds = seconds;
    cache.length = length;
  }
  return &cache;
}

size_t FormatIsoDate(int64_t seconds, char* buf, size_t room) {
  const IsoDateCache* found = IsoDate(seconds);
  if (found == nullptr) return 0;
  const IsoDateCache& cache = *found;
  if (cache.length >= room) return 0;  // as strftime: the text and its terminator must fit
  memcpy(buf, cache.text, cache.length + 1);
  return cache.length;
}

// "%.*f" of the float micros / 1e6f at `decimals` (1 to 6) places, as the integer of its
// decimals: 10^decimals when it rounds up to 1. Exact integer arithmetic on the float's
// mantissa, rounding half to even as printf does, without printf's cost. `micros` 0 .. 999999.
uint64_t RoundedFraction(int64_t micros, int decimals) {
  if (micros == 0) return 0;
  const float value = float(micros) / 1000000.0f;  // a normal float, 1e-6 .. 1
  uint32_t raw;
  std::memcpy(&raw, &value, sizeof raw);
  const uint64_t bits = (raw & 0x7FFFFFu) | 0x800000u;  // the 24-bit significand
  const int exponent = int((raw >> 23) & 0xFFu) - 126;  // value = bits / 2^24 * 2^exponent
  int shift = 24 - exponent;                           // value = bits / 2^shift, shift >= 24
  uint64_t scaled = bits * POW10[decimals];            // below 2^44
  uint64_t whole = scaled >> shift;
  uint64_t rest = scaled & ((uint64_t(1) << shift) - 1);
  uint64_t half = uint64_t(1) << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return whole;
}

// Appends `text` to the `length` characters in `buf` while a terminator still fits `capacity`.
void AppendBounded(char* buf, size_t& length, size_t capacity, const char* text) {
  while (*text != '\0' && length + 1 < capacity) buf[length++] = *text++;
  buf[length] = '\0';
}

// The strptime format for `text`: date layout, separator, time of day (at most 17 characters).
void ChooseLayout(const char* text, char* format, size_t size) {
  size_t length = strlen(text);
  bool hasDash = strchr(text, '-') != nullptr;
  bool hasSlash = strchr(text, '/') != nullptr;
  const char* date = "%Y%m%d";
  if (length > 3 && hasDash && text[4] == '-') {
    date = "%Y-%m-%d";
  } else {
    bool yearFirst = length > 3 && hasSlash && text[4] == '/';
    if (hasDash) {
      date = yearFirst ? "%Y-%m-%d" : "%m-%d-%Y";
    } else if (hasSlash) {
      date = yearFirst ? "%Y/%m/%d" : "%m/%d/%Y";
    }
  }
  const char* separator = strchr(text, 'T') ? "T" : strchr(text, ' ') ? " " : "";
  const char* time = strchr(text, ':') ? "%H:%M:%S" : "%H%M%S";
  snprintf(format, size, "%s%s%s", date, separator, time);
}

// Microseconds of a "." and digits at `text` (digits beyond the sixth add nothing); 0 otherwise.
int64_t ParseFraction(const char* text) {
  if (text[0] != '.' || text[1] < '0' || text[1] > '9') return 0;
  int64_t micros = 0;
  int64_t weight = MICROS_PER_SECOND / 10;
  for (const char* digit = text + 1; *digit >= '0' && *digit <= '9' && weight > 0; ++digit) {
    micros += (*digit - '0') * weight;
    weight /= 10;
  }
  return micros;
}

}  // namespace

Timestamp::Timestamp(const char* text) : timeval_(NOT_SET_TIME.timeval_) {
  if (text == nullptr) return;
  char format[24];
  ChooseLayout(text, format, sizeof format);
  struct tm fields;
  memset(&fields, 0, sizeof fields);
  const char* end = strptime(text, format, &fields);
  if (end == nullptr) return;
  timeval_.tv_sec = timegm(&fields);
  timeval_.tv_usec = ParseFraction(end);
}

bool Timestamp::ParseExact(const char* text, Timestamp& time) {
  if (text == nullptr) return false;
  char format[24];
  ChooseLayout(text, format, sizeof format);
  struct tm fields;
  memset(&fields, 0, sizeof fields);
  const char* end = strptime(text, format, &fields);
  if (end == nullptr) return false;
  if (end[0] == '.' && end[1] >= '0' && end[1] <= '9') {
    for (++end; *end >= '0' && *end <= '9'; ++end) {
    }
  }
  if (*end == 'Z') ++end;
  if (*end != 0) return false;
  // Fields out of range would carry over into other ones: the calendar gives them back unchanged
  // only when they are real.
  struct tm normalised = fields;
  const time_t seconds = timegm(&normalised);
  struct tm back;
  if (gmtime_r(&seconds, &back) == nullptr || back.tm_year != fields.tm_year ||
      back.tm_mon != fields.tm_mon || back.tm_mday != fields.tm_mday ||
      back.tm_hour != fields.tm_hour || back.tm_min != fields.tm_min ||
      back.tm_sec != fields.tm_sec) {
    return false;
  }
  time = Timestamp(text);
  return true;
}

Timestamp::Timestamp(int year, int month, int day, int hour, int minute, int second) {
  struct tm fields;
  memset(&fields, 0, sizeof fields);
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  timeval_.tv_sec = timegm(&fields);
  timeval_.tv_usec = 0;
}

Timestamp::~Timestamp() = default;

bool Timestamp::setFromDouble(const double& seconds) {
  if (!(seconds > -DOUBLE_SECONDS_LIMIT && seconds < DOUBLE_SECONDS_LIMIT)) return false;
  double whole = std::trunc(seconds);
  int64_t micros = int64_t(std::round((seconds - whole) * 1e6));
  timeval_ = Normalised(int64_t(whole), micros);
  return true;
}

Timestamp& Timestamp::fromDouble(const double& seconds) {
  if (!setFromDouble(seconds)) *this = NOT_SET_TIME;
  return *this;
}

Timestamp& Timestamp::fromTimespec(const timespec& ts) {
  timeval_.tv_sec = ts.tv_sec;
  timeval_.tv_usec = ts.tv_nsec / 1000;
  return *this;
}

timespec Timestamp::toTimespec() const {
  return timespec{timeval_.tv_sec, WrapMul(timeval_.tv_usec, 1000)};
}

double Timestamp::asDouble() const {
  return double(timeval_.tv_sec) + double(timeval_.tv_usec) / 1000000.0;
}

double Timestamp::asFloat() const {
  float seconds = float(timeval_.tv_sec);
  float micros = float(timeval_.tv_usec);
  return double(seconds + micros / 1000000.0f);
}

int64_t Timestamp::asMicros() const {
  return WrapAdd(WrapMul(timeval_.tv_sec, MICROS_PER_SECOND), timeval_.tv_usec);
}

struct tm Timestamp::asStructTm() const {
  struct tm fields;
  time_t seconds = timeval_.tv_sec;
  if (gmtime_r(&seconds, &fields) == nullptr) memset(&fields, 0, sizeof fields);
  return fields;
}

int64_t Timestamp::asCompactMicros() const {
  return WrapAdd(WrapMul(timeval_.tv_sec, int64_t(1) << 20), timeval_.tv_usec);
}

int64_t Timestamp::asCompactMillis() const {
  int64_t micros = timeval_.tv_usec;
  int64_t units = (micros >> 10) + ((micros >> 9) & 1);
  return WrapAdd(WrapMul(timeval_.tv_sec, int64_t(1) << 10), units);
}

Timestamp Timestamp::FromMicros(int64_t compactMicros) {
  return Timestamp(timeval{compactMicros >> 20, compactMicros & 0xFFFFF});
}

Timestamp& Timestamp::addFromMicros(int64_t compactMicros) {
  timeval_ = Sum(timeval_, timeval{compactMicros >> 20, compactMicros & 0xFFFFF});
  return *this;
}

Timestamp& Timestamp::addFromMillis(int64_t compactMillis) {
  timeval_ = Sum(timeval_, timeval{compactMillis >> 10, (compactMillis & 0x3FF) * 1024});
  return *this;
}

timeval Timestamp::Sum(const timeval& a, const timeval& b) {
  return Normalised(WrapAdd(a.tv_sec, b.tv_sec), WrapAdd(a.tv_usec, b.tv_usec));
}

timeval Timestamp::Difference(const timeval& a, const timeval& b) {
  return Normalised(WrapSub(a.tv_sec, b.tv_sec), WrapSub(a.tv_usec, b.tv_usec));
}

Timestamp Timestamp::operator+(const Timespan& span) const {
  return Timestamp(Sum(timeval_, span.timeval_));
}

Timestamp Timestamp::operator-(const Timespan& span) const {
  return Timestamp(Difference(timeval_, span.timeval_));
}

Timestamp& Timestamp::operator+=(const Timespan& span) {
  timeval_ = Sum(timeval_, span.timeval_);
  return *this;
}

Timestamp& Timestamp::operator-=(const Timespan& span) {
  timeval_ = Difference(timeval_, span.timeval_);
  return *this;
}

Timespan Timestamp::operator-(const Timestamp& other) const {
  return Timespan(Difference(timeval_, other.timeval_));
}

Timespan Timestamp::operator-(const timeval& other) const {
  return Timespan(Difference(timeval_, other));
}

int Timestamp::toString(char* buf, int buflen, int precision) const {
  if (buf == nullptr || buflen <= 0) return 0;
  if (buflen >= FAST_TEXT_ROOM && precision > 0 && timeval_.tv_usec >= 0 &&
      timeval_.tv_usec < MICROS_PER_SECOND) {
    return fastText(buf, precision > MAX_PRECISION ? MAX_PRECISION : precision);
  }
  buf[0] = '\0';
  int decimals = precision > MAX_PRECISION ? MAX_PRECISION : precision;
  timeval shown = Normalised(timeval_.tv_sec, timeval_.tv_usec);
  // A point and the decimals; a fraction that rounds up to 1 advances the seconds printed.
  char fraction[8] = "";
  size_t fractionLength = 0;
  if (decimals > 0) {
    uint64_t digits = RoundedFraction(shown.tv_usec, decimals);
    fraction[0] = '.';
    uint32_t rest = static_cast<uint32_t>(digits);
    for (int i = decimals; i > 0; --i, rest /= 10) fraction[i] = char('0' + rest % 10);
    digits = rest;
    fractionLength = size_t(decimals) + 1;
    fraction[fractionLength] = '\0';
    if (digits != 0) shown.tv_sec = WrapAdd(shown.tv_sec, 1);
  }
  int dateRoom = buflen - 1 - (decimals > 0 ? decimals : 0);
  if (dateRoom <= 0) return 0;
  size_t length = FormatIsoDate(shown.tv_sec, buf, size_t(dateRoom));
  if (length == 0) {
    buf[0] = '\0';
    return 0;
  }
  if (length + fractionLength + 2 <= size_t(buflen)) {  // the whole text fits: no bounds to mind
    std::memcpy(buf + length, fraction, fractionLength);
    length += fractionLength;
    buf[length++] = 'Z';
    buf[length] = '\0';
    return int(length);
  }
  AppendBounded(buf, length, size_t(buflen), fraction);
  AppendBounded(buf, length, size_t(buflen), "Z");
  return int(length);
}

int Timestamp::fastText(char* buf, int decimals) const {
  uint32_t digits = static_cast<uint32_t>(RoundedFraction(timeval_.tv_usec, decimals));
  int64_t seconds = timeval_.tv_sec;
  if (digits == POW10[decimals]) {  // rounds up into the next second
    digits = 0;
    seconds = WrapAdd(seconds, 1);
  }
  const IsoDateCache* date = IsoDate(seconds);
  if (date == nullptr) {
    buf[0] = '\0';
    return 0;
  }
  // The date (at most 31 characters) with the point, 6 digits, "Z" and the terminator fit.
  std::memcpy(buf, date->text, sizeof date->text);
  char* at = buf + date->length;
  *at = '.';
  FixedText::DigitsBefore(at + 1 + decimals, digits, unsigned(decimals));
  at += decimals + 1;
  at[0] = 'Z';
  at[1] = '\0';
  return int(at + 1 - buf);
}

namespace {

// The two time columns of one second at one precision, with their decimals left to fill in:
// "<date>.<iso decimals>Z,<epoch seconds>.<epoch decimals>".
struct SecondColumns {
  int64_t seconds = -1;  // -1: nothing kept
  size_t length = 0;
  size_t isoDecimalsAt = 0;
  char text[Timestamp::COLUMNS_TEXT_ROOM] = {};
};
thread_local SecondColumns LastColumns[7];  // by precision

// Makes `columns` those of `seconds` at `decimals`; null when the date has no text.
const SecondColumns* MakeColumns(SecondColumns& columns, int64_t seconds, int decimals) {
  const IsoDateCache* date = IsoDate(seconds);
  if (date == nullptr) return nullptr;
  char* at = columns.text;
  std::memcpy(at, date->text, date->length);
  at += date->length;
  *at++ = '.';
  columns.isoDecimalsAt = size_t(at - columns.text);
  at += decimals;
  *at++ = 'Z';
  *at++ = ',';
  char digits[10];
  char* const end = digits + sizeof digits;
  char* start = end;
  uint64_t rest = uint64_t(seconds);
  do {
    *--start = char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::memcpy(at, start, size_t(end - start));
  at += end - start;
  *at++ = '.';
  columns.length = size_t(at - columns.text) + size_t(decimals);
  columns.seconds = seconds;
  return &columns;
}

// The columns of `seconds` (0 to 2^32 - 1) at `decimals` (1 to 6); null when the date has no text.
inline const SecondColumns* ColumnsOf(int64_t seconds, int decimals) {
  SecondColumns& columns = LastColumns[decimals];
  if (columns.seconds == seconds) return &columns;
  return MakeColumns(columns, seconds, decimals);
}

// Timestamp::columnsText at `P` decimals, for a time already checked to lie in range: with the
// precision a constant, the divisions by the last decimal's unit are multiplications.
template <unsigned P>
size_t ColumnsAt(int64_t seconds, uint32_t micros, char* buf) {
  constexpr uint32_t WHOLE = POW10[P];
  constexpr uint32_t UNIT = POW10[6 - P];  // microseconds per last decimal
  const uint32_t iso = static_cast<uint32_t>(RoundedFraction(micros, int(P)));
  if (iso == WHOLE || (UNIT > 1 && micros % UNIT == UNIT / 2)) return 0;
  const uint32_t epoch = (micros + UNIT / 2) / UNIT;
  if (epoch == WHOLE) return 0;
  const SecondColumns* columns = ColumnsOf(seconds, int(P));
  if (columns == nullptr) return 0;
  std::memcpy(buf, columns->text, sizeof columns->text);
  char* const isoDecimals = buf + columns->isoDecimalsAt;
  FixedText::DigitsBefore(isoDecimals + P, iso, P);
  char* const epochDecimals = buf + columns->length - P;
  if (epoch == iso) {  // the two roundings mostly agree
    std::memcpy(epochDecimals, isoDecimals, P);
  } else {
    FixedText::DigitsBefore(epochDecimals + P, epoch, P);
  }
  return columns->length;
}

}  // namespace

size_t Timestamp::columnsText(char* buf, int precision) const {
  const int64_t seconds = timeval_.tv_sec;
  const int64_t micros = timeval_.tv_usec;
  if (micros < 0 || micros >= MICROS_PER_SECOND || seconds < 0 || seconds > int64_t(UINT32_MAX)) {
    return 0;
  }
  const uint32_t exact = static_cast<uint32_t>(micros);
  switch (precision) {
    case 1: return ColumnsAt<1>(seconds, exact, buf);
    case 2: return ColumnsAt<2>(seconds, exact, buf);
    case 3: return ColumnsAt<3>(seconds, exact, buf);
    case 4: return ColumnsAt<4>(seconds, exact, buf);
    case 5: return ColumnsAt<5>(seconds, exact, buf);
    case 6: return ColumnsAt<6>(seconds, exact, buf);
    default: return 0;
  }
}

Str Timestamp::toString(int precision) const {
  // Room for the longest text: a 20-character date of a five-digit year, 7 decimals and "Z".
  char buf[32];
  return Str(buf, size_t(toString(buf, sizeof buf, precision)));
}

Str Timestamp::toSmallString() const {
  return FormatSeconds(Normalised(timeval_.tv_sec, timeval_.tv_usec).tv_sec, "%Y%m%dT%H%M%S");
}

Str Timestamp::toSmallerString() const {
  return FormatSeconds(Normalised(timeval_.tv_sec, timeval_.tv_usec).tv_sec, "%Y%m%d%H%M");
}

Str Timestamp::toDateHourString() const {
  return FormatSeconds(Normalised(timeval_.tv_sec, timeval_.tv_usec).tv_sec, "%Y%m%d%H");
}

Timestamp Timestamp::Now() {
  Timestamp now;
  now.setToCurrentTime();
  return now;
}

bool Timestamp::IsAheadOfNow(double seconds, double ahead) {
  // The reading as Now() gave it then, kept with the offset it was taken under.
  struct Reading {
    bool taken;
    timeval offset;
    double now;
  };
  thread_local Reading reading = {false, {0, 0}, 0};
  const timeval& offset = TimeOffset_.getTimeval();
  if (reading.taken && seconds <= reading.now + ahead && offset.tv_sec == reading.offset.tv_sec &&
      offset.tv_usec == reading.offset.tv_usec) {
    return false;
  }
  Timestamp real;
  real.setToRealCurrentTime();
  reading = {true, offset, (real + TimeOffset_).asFloat()};
  const double readNow = reading.now;
  return seconds > readNow + ahead;
}

Timespan Timestamp::SetNow(Timestamp now) {
  Timestamp real;
  real.setToRealCurrentTime();
  TimeOffset_ = now - real;
  return TimeOffset_;
}

void Timestamp::setToCurrentTime() {
  setToRealCurrentTime();
  *this += TimeOffset_;
}

void Timestamp::setToRealCurrentTime() { gettimeofday(&timeval_, nullptr); }

void Timestamp::setToMonoTime() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  fromTimespec(ts);
}

Timespan Timestamp::elapsed() const { return Now() - *this; }

void Timestamp::sleepTill() const { (*this - Now()).sleepFor(); }
