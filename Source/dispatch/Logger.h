// Logger: the handle through which every part of the system reports. It turns a message text and
// a severity into a SyslogEntry stamped with the logger's facility and pushes it onto the
// process-wide LogQueue; whoever drains that queue decides what becomes of it (the converter
// prints it). A logger holds nothing but a reference to its facility name, so it can be created
// anywhere and copied; it may be used from several threads, since the queue is locked.
// The texts are composed exactly as given: nothing is put between a text and the number that
// follows it, so callers end their text with the separator they want.
#pragma once

#include <cstddef>

#include "dispatch/Syslog.h"
#include "utils/Timestamp.h"

class CodedStr;
class LogEntry;
class Str;

class Logger {
public:
  // How the timestamp field of a binary log record is coded.
  enum TimePrecisionType {
    TIME_PRECISION_MICROS = 0,  // seconds << 20 | microseconds: exact
    TIME_PRECISION_MILLIS = 1,  // seconds << 10 | microseconds / 1024: within 512 us
  };

  // The facility is the slate's coded name of that text, registered when it is new.
  explicit Logger(const char* facilityIn);
  explicit Logger(const Str& facilityIn);
  // The given coded name, which must not be null and must outlive the logger and its messages.
  explicit Logger(const CodedStr* facilityIn);
  virtual ~Logger();

  const CodedStr& getFacility() const { return facility_; }

  // Pushes `entry` onto LogQueue::Instance(), which owns it from now on; null is ignored. A
  // CRITICAL syslog entry also records its time stamp in CriticalErrorReceived_.
  void log(LogEntry* entry);

  // Logs a syslog entry of `sev` with this logger's facility, stamped with the current time, whose
  // text is `msg`, or `msg` followed by:
  void syslog(const Str& msg, Syslog::Severity sev);
  void syslog(const char* msg, Syslog::Severity sev);
  // `intMsg` in decimal;
  void syslog(const char* msg, const int intMsg, Syslog::Severity sev);
  // `intMsg` taken as a 32-bit integer, in hexadecimal digits without prefix;
  void syslog(const char* msg, const size_t intMsg, Syslog::Severity sev);
  // `doubleMsg` with 6 decimals;
  void syslog(const char* msg, const double doubleMsg, Syslog::Severity sev);
  // `msgB`.
  void syslog(const char* msgA, const char* msgB, Syslog::Severity sev);

  // The time stamp of the last CRITICAL entry logged through any logger; NOT_SET_TIME before.
  static const Timestamp& LastCriticalErrorReceived() { return CriticalErrorReceived_; }
  // Forgets the last CRITICAL entry (back to NOT_SET_TIME).
  static void ClearCrtiticalErrorReceived();

private:
  const CodedStr& facility_;  // not owned: the slate's name table or the creator holds it

  static Timestamp CriticalErrorReceived_;  // written without a lock
};
