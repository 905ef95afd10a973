/*
 * Decodes, writes and renders system messages. Read resolves the facility first, then takes the
 * time, the length and the text, and finally lets applyGpsFix move the reader's clock if the
 * message carries a fix. The time base and the clock correction belong to the caller and are
 * shared from record to record, so a fix also shifts the records decoded after it. write emits the
 * same fields in the same order, and the two text renderings size their line beforehand and fill
 * it with Put.
 */
#include "format/SyslogEntry.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "data/Slate.h"
#include "io/InStream.h"
#include "io/OutStream.h"
#include "format/EntryPool.h"
#include "format/LogFormat.h"
#include "io/CodedStr.h"
#include "utils/FixedText.h"

const char SyslogEntry::GPS_FIX_PREFIX[] = "GPS fix at: ";

namespace {

// Leaves out the terminating zero byte: 12 characters, including the trailing space.
constexpr size_t GPS_FIX_PREFIX_LENGTH = sizeof(SyslogEntry::GPS_FIX_PREFIX) - 1;
// Room for Timestamp::toString, as the text outputs have always used.
constexpr int TIME_TEXT_BUFFER = 79;
// Str::intoString keeps at most 30 characters of a number.
constexpr size_t SECONDS_TEXT_BUFFER = 31;
constexpr int DECIMALS = 3;

// Counts the digits in a row from position `at`; a position at or past the end gives 0, which lets
// callers probe beyond a point or sign without a check of their own. The cast keeps negative char
// values away from isdigit, where they are undefined.
size_t CountDigits(const char* text, size_t length, size_t at) {
  size_t n = 0;
  while (at + n < length && isdigit(static_cast<unsigned char>(text[at + n]))) ++n;
  return n;
}

// The length of the decimal numeral at the start of `text` (sign, digits, point, digits,
// exponent), 0 when there is none. Hexadecimal, "inf" and "nan" forms are not numerals here.
size_t DecimalNumeralLength(const char* text, size_t length) {
  size_t at = 0;
  if (at < length && (text[at] == '+' || text[at] == '-')) ++at;
  size_t whole = CountDigits(text, length, at);
  at += whole;
  size_t fraction = 0;
  if (at < length && text[at] == '.') {
    fraction = CountDigits(text, length, at + 1);
    // A point counts when a digit stands on at least one side, so "5." has length 2 and ".5" too,
    // while a lone point is not consumed.
    if (whole != 0 || fraction != 0) at += 1 + fraction;
  }
  // A sign or point without digits may have been looked at by now, so the result is 0 and not
  // `at`.
  if (whole == 0 && fraction == 0) return 0;
  if (at < length && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponentAt = at + 1;
    if (exponentAt < length && (text[exponentAt] == '+' || text[exponentAt] == '-')) ++exponentAt;
    size_t exponent = CountDigits(text, length, exponentAt);
    // An exponent mark without digits stays outside the numeral: "12.5e+x" gives 4, the length of
    // "12.5".
    if (exponent != 0) at = exponentAt + exponent;
  }
  return at;
}

// The number of seconds a GPS-fix text gives: leading white space skipped, then a decimal
// numeral; 0 when there is none.
double ParseSeconds(const char* text, size_t length) {
  // The result 0 serves for "no number" as well as for a written zero; applyGpsFix ignores both.
  size_t at = 0;
  while (at < length && isspace(static_cast<unsigned char>(text[at]))) ++at;
  size_t numeral = DecimalNumeralLength(text + at, length - at);
  if (numeral == 0) return 0.0;
  // For "0x10" the copy holds just "0", whereas strtod on the full text would accept the
  // hexadecimal form and return 16.
  Str copy(text + at, numeral);  // strtod must see the numeral alone
  return strtod(copy.cStr(), nullptr);
}

// Copies `count` bytes to `at` and returns the position after them.
char* Put(char* at, const char* bytes, size_t count) {
  // An empty piece may come with a null pointer, which memcpy must not be given even for zero
  // bytes. There is no bounds check here, so the caller's buffer must have room.
  if (count != 0) memcpy(at, bytes, count);
  return at + count;
}

}  // namespace

SyslogEntry::SyslogEntry(const Str& message, Syslog::Severity severity, const CodedStr& facility,
                         const Timestamp& when)
    : LogEntry(SYSLOG_LOG_ENTRY, when),
      message_(message),
      severity_(severity),
      loggerFacility_(facility) {}

SyslogEntry::SyslogEntry(Str&& message, Syslog::Severity severity, const CodedStr& facility,
                         const Timestamp& when)
    : LogEntry(SYSLOG_LOG_ENTRY, when),
      message_(std::move(message)),
      severity_(severity),
      loggerFacility_(facility) {}

SyslogEntry::SyslogEntry(const SyslogEntry& other)
    : LogEntry(other),
      message_(other.message_),
      severity_(other.severity_),
      loggerFacility_(other.loggerFacility_) {}

SyslogEntry::~SyslogEntry() = default;

// Blocks taken here go back through operator delete to the same pool, so the two must keep naming
// the same EntryPool type.
void* SyslogEntry::operator new(size_t size) {
  return EntryPool<SyslogEntry>::Allocate(size, "SyslogEntry");
}

void SyslogEntry::operator delete(void* block) { EntryPool<SyslogEntry>::Release(block); }

SyslogEntry* SyslogEntry::Read(Timestamp& timeBase, Timespan& timeAdjust, InStream& in,
                               unsigned short tag, Logger& logger, bool& error) {
  unsigned short facilityCode = LogFormat::FacilityCodeOf(tag);
  const CodedStr* facility = Slate::GetName(facilityCode);
  if (facility == nullptr) {
    logger.syslog("No LoggerFacility found for code ", static_cast<int>(facilityCode),
                  Syslog::ERROR);
    // An unregistered facility is taken as a sign that these bytes are no record, and the error
    // flag makes the file reader resynchronise.
    error = true;
    return nullptr;
  }

  // Decoding adds the difference to a copy, so an ordinary message leaves the reader's time base
  // where it was.
  Timestamp time = timeBase;
  bool flag = false;  // always written as 1; carries nothing
  if (!LogEntry::ReadTimestamp(time, flag, in, logger, Logger::TIME_PRECISION_MILLIS)) {
    // Running out of data is not a framing error, so `error` stays as it was here and at the later
    // end checks.
    return nullptr;
  }

  unsigned short length = 0;
  in.readUShortCompact(length);
  if (in.atEnd()) {
    logger.syslog("Encountered eof while reading Syslog entry length", Syslog::ERROR);
    return nullptr;
  }
  // The record is complete at this point, so the stream already stands at the next tag.
  if (length == 0) return nullptr;

  // Read straight into the message's own buffer; bytes after a 0 byte are dropped.
  Str message(nullptr, length);
  in.read(message.data(), length);
  if (in.bytesRead() != length) {
    logger.syslog("Encountered eof while reading Syslog message", Syslog::ERROR);
    return nullptr;
  }
  // With length 5 and the bytes "ab", 0, "cd", the zero is found at 2 and the message becomes
  // "ab"; the stream has still moved past all five bytes.
  size_t textLength = Str::Find(message.cStr(), 0, length);
  if (textLength != Str::NO_POS) message.set(message.cStr(), textLength);

  // The severity is used unshifted: tag 79 splits into facility code 2 (79 >> 5) and severity 12
  // (79 & 28).
  Syslog::Severity severity = static_cast<Syslog::Severity>(LogFormat::SeverityOf(tag));
  SyslogEntry* entry = new SyslogEntry(std::move(message), severity, *facility, time);
  if (timeAdjust != Timespan::INVALID_TIMESPAN) entry->applyGpsFix(timeBase, timeAdjust);
  return entry;
}

void SyslogEntry::applyGpsFix(Timestamp& timeBase, Timespan& timeAdjust) {
  // The length test comes first so that memcmp does not read past a short message. The prefix must
  // match exactly, at the very start.
  if (message_.length() < GPS_FIX_PREFIX_LENGTH ||
      memcmp(message_.cStr(), GPS_FIX_PREFIX, GPS_FIX_PREFIX_LENGTH) != 0) {
    return;
  }
  // Text after the numeral is ignored, so a unit or remark behind the number does not spoil the
  // fix.
  double seconds = ParseSeconds(message_.cStr() + GPS_FIX_PREFIX_LENGTH,
                                message_.length() - GPS_FIX_PREFIX_LENGTH);
  // A number that is not finite, or has no representable time, is treated as no number.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  Timestamp gpsTime(seconds);
  if (gpsTime == Timestamp::NOT_SET_TIME) return;
  // Must be computed before timestamp_ is overwritten. With a logged time of 1000 s and a fix of
  // 1005 s, the base and the correction both gain 5 s, and later records coded against that base
  // come out 5 s later as well.
  Timespan difference = gpsTime - timestamp_;
  timeBase += difference;
  timeAdjust += difference;
  timestamp_ = gpsTime;
}

// bytesWritten() covers the latest write alone, hence the sum over the fields.
unsigned int SyslogEntry::write(Timestamp& timeBase, OutStream& out) const {
  // An unwritable stream leaves its count of the last write unchanged: nothing to add up.
  if (severity_ == Syslog::NONE || !out.isWritable()) return 0;
  unsigned int written = 0;
  unsigned short tag = LogFormat::SyslogTag(loggerFacility_.getCode(), severity_);
  written += static_cast<unsigned int>(out.writeUShortCompact(tag).bytesWritten());
  written += writeTimestamp(timeBase, true, out, Logger::TIME_PRECISION_MILLIS);
  size_t length = message_.length();
  // Cutting before the conversion keeps the length field equal to the bytes that follow; 70000
  // would otherwise wrap to 4464 and the reader would lose the record boundary.
  if (length > LogFormat::MAX_SYSLOG_MESSAGE) length = LogFormat::MAX_SYSLOG_MESSAGE;
  unsigned short lengthField = static_cast<unsigned short>(length);
  written += static_cast<unsigned int>(out.writeUShortCompact(lengthField).bytesWritten());
  if (length != 0) {
    written += static_cast<unsigned int>(out.write(message_.cStr(), length).bytesWritten());
  }
  return written;
}

Str SyslogEntry::toString(const Unit*) const {
  if (severity_ == Syslog::NONE) return Str();
  char timeText[TIME_TEXT_BUFFER];
  size_t timeLength =
      static_cast<size_t>(timestamp_.toString(timeText, TIME_TEXT_BUFFER, DECIMALS));
  char secondsText[SECONDS_TEXT_BUFFER];
  const size_t secondsLength =
      FixedText::Format(timestamp_.asDouble(), DECIMALS, secondsText, sizeof secondsText);
  const char* severityName = Syslog::SeverityToString(severity_);
  size_t severityLength = strlen(severityName);

  // One allocation for the whole line.
  size_t total = timeLength + 1 + secondsLength + 2 + loggerFacility_.length() + 2 +
                 severityLength + 3 + message_.length();
  // The total has to match the Put calls below piece by piece, the fixed separators making up 8
  // characters. A change to the line's format must change both, or Put runs past the buffer or
  // leaves part of it unfilled.
  Str line(nullptr, total);
  char* at = line.data();
  at = Put(at, timeText, timeLength);
  at = Put(at, ",", 1);
  at = Put(at, secondsText, secondsLength);
  at = Put(at, " [", 2);
  at = Put(at, loggerFacility_.cStr(), loggerFacility_.length());
  at = Put(at, "](", 2);
  at = Put(at, severityName, severityLength);
  at = Put(at, "): ", 3);
  Put(at, message_.cStr(), message_.length());
  return line;
}

// Severity plays no part here: it is not shown, and an entry of severity NONE is rendered too,
// unlike in toString.
Str SyslogEntry::toKmlString(const Unit*) const {
  Str time = timestamp_.toSmallString();
  // The two separators account for the 4 fixed characters; this sum too must follow the Put calls
  // below.
  size_t total = time.length() + 2 + loggerFacility_.length() + 2 + message_.length();
  Str text(nullptr, total);
  char* at = text.data();
  at = Put(at, time.cStr(), time.length());
  at = Put(at, " [", 2);
  at = Put(at, loggerFacility_.cStr(), loggerFacility_.length());
  at = Put(at, "]:", 2);
  Put(at, message_.cStr(), message_.length());
  return text;
}
