/*
 * Builds syslog entries from text and numbers and hands them to the shared queue. The syslog
 * overloads all end in log(), which also remembers the time of the latest critical entry.
 */
#include "dispatch/Logger.h"

#include <utility>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "io/CodedStr.h"
#include "utils/Str.h"

Timestamp Logger::CriticalErrorReceived_ = Timestamp::NOT_SET_TIME;

// The temporary Str ends with this initialiser; facility_ refers to the slate's coded name
// instead.
Logger::Logger(const char* facilityIn) : facility_(*Slate::GetCodedName(Str(facilityIn))) {}

Logger::Logger(const Str& facilityIn) : facility_(*Slate::GetCodedName(facilityIn)) {}

Logger::Logger(const CodedStr* facilityIn) : facility_(*facilityIn) {}

Logger::~Logger() = default;

// The type test must come before the cast, because only a syslog entry has a severity to read.
void Logger::log(LogEntry* entry) {
  if (entry == nullptr) return;
  // Read before the push: once queued, the entry may be popped and deleted on another thread.
  bool critical = entry->getType() == LogEntry::SYSLOG_LOG_ENTRY &&
                  static_cast<SyslogEntry*>(entry)->getSeverity() == Syslog::CRITICAL;
  Timestamp when = entry->getTimestamp();
  LogQueue::Instance().push(entry);
  if (critical) CriticalErrorReceived_ = when;
}

void Logger::syslog(const Str& msg, Syslog::Severity sev) {
  // NOT_SET_TIME stands in for a time here; the entry is then stamped with the current one.
  log(new SyslogEntry(msg, sev, facility_, Timestamp::NOT_SET_TIME));
}

void Logger::syslog(const char* msg, Syslog::Severity sev) { syslog(Str(msg), sev); }

void Logger::syslog(const char* msg, const int intMsg, Syslog::Severity sev) {
  Str text(msg);
  text += Str(intMsg);
  log(new SyslogEntry(std::move(text), sev, facility_, Timestamp::NOT_SET_TIME));
}

// The argument's type alone picks the format, so changing a caller's variable from int to size_t
// turns decimal output into hexadecimal.
void Logger::syslog(const char* msg, const size_t intMsg, Syslog::Severity sev) {
  Str text(msg);
  text += Str(intMsg, 16);
  log(new SyslogEntry(std::move(text), sev, facility_, Timestamp::NOT_SET_TIME));
}

void Logger::syslog(const char* msg, const double doubleMsg, Syslog::Severity sev) {
  Str text(msg);
  text += Str(doubleMsg, 6);
  log(new SyslogEntry(std::move(text), sev, facility_, Timestamp::NOT_SET_TIME));
}

void Logger::syslog(const char* msgA, const char* msgB, Syslog::Severity sev) {
  Str text(msgA);
  text += msgB;
  log(new SyslogEntry(std::move(text), sev, facility_, Timestamp::NOT_SET_TIME));
}

void Logger::ClearCrtiticalErrorReceived() { CriticalErrorReceived_ = Timestamp::NOT_SET_TIME; }
