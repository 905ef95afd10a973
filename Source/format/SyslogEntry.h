// SyslogEntry: one message of a system log, a severity, the facility (the component or subsystem
// that spoke) and the text. Decoded from a binary log, syslog entries make up the ".log" output and
// the message placemarks of the KML output; the tool's own diagnostics are syslog entries too
// (made by Logger) and travel through the same dispatch.
//
// Binary record: tag (facility code << 5 | severity | 3), a timestamp field in milli precision
// with the flag written as 1, the message length L (compact, 0 .. 65535) and L message bytes.
// A "GPS fix at: <seconds>" message read from a log corrects the reader's clock: the difference
// between the GPS time and the logged time moves the time base and the carried clock correction.
//
// Entries come from a recycling pool of their own (EntryPool).
#pragma once

#include <cstddef>

#include "format/LogEntry.h"
#include "dispatch/Syslog.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

class CodedStr;
class InStream;
class OutStream;
class Unit;

class SyslogEntry : public LogEntry {
public:
  // The prefix of the messages that carry a GPS time of day.
  static const char GPS_FIX_PREFIX[];

  // An entry with a copy of `message`; `facility` is kept by reference and must outlive the
  // entry. `when` NOT_SET_TIME stamps the entry with the current time.
  SyslogEntry(const Str& message, Syslog::Severity severity, const CodedStr& facility,
              const Timestamp& when = Timestamp::NOT_SET_TIME);
  // The same, taking over the message's buffer.
  SyslogEntry(Str&& message, Syslog::Severity severity, const CodedStr& facility,
              const Timestamp& when = Timestamp::NOT_SET_TIME);
  SyslogEntry(const SyslogEntry& other);
  SyslogEntry& operator=(const SyslogEntry&) = delete;
  ~SyslogEntry() override;

  // Writes the record against `timeBase` (left unchanged); the message is cut to 65535 bytes.
  // An entry of severity NONE writes nothing. Returns the number of bytes written.
  unsigned int write(Timestamp& timeBase, OutStream& out) const override;
  // "<UTC time, 3 decimals>,<seconds, 3 decimals> [<facility>](<severity>): <message>", or the
  // empty text for severity NONE. `unit` is ignored.
  Str toString(const Unit* unit) const override;
  // "<UTC %Y%m%dT%H%M%S> [<facility>]:<message>", the placemark text of the KML output.
  virtual Str toKmlString(const Unit* unit) const;

  const Str& getMessage() const { return message_; }
  Syslog::Severity getSeverity() const { return severity_; }
  const CodedStr& getLoggerFacility() const { return loggerFacility_; }

  // Decodes the rest of a syslog record whose tag has been read. Returns a new entry, or null:
  //  - with `error` set when the facility code is not registered (nothing more is read);
  //  - with `error` untouched at the end of the data inside the record, and for an empty message.
  // Unless `timeAdjust` is Timespan::INVALID_TIMESPAN, a "GPS fix at: " message with a positive
  // number of seconds stamps the entry with that time and adds the difference to the logged time
  // to both `timeBase` and `timeAdjust`. Diagnostics go to `logger`.
  static SyslogEntry* Read(Timestamp& timeBase, Timespan& timeAdjust, InStream& in,
                           unsigned short tag, Logger& logger, bool& error);

  static void* operator new(size_t size);
  static void operator delete(void* block);

private:
  // Applies a GPS fix carried by this entry's message (see Read).
  void applyGpsFix(Timestamp& timeBase, Timespan& timeAdjust);

  Str message_;  // own copy
  Syslog::Severity severity_;
  const CodedStr& loggerFacility_;  // not owned: the slate's name registry or a Logger holds it
};
