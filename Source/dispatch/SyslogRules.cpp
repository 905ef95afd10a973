/*
 * Decides whether a log entry passes a severity or opening-text test. Both rules first narrow the
 * entry to a syslog entry and refuse it when that fails.
 */
#include "dispatch/SyslogRules.h"

#include "format/LogEntry.h"
#include "format/SyslogEntry.h"

namespace {

// Gives null both for a null entry and for another kind, so callers need one test.
const SyslogEntry* AsSyslog(const LogEntry* entry) {
  if (entry == nullptr || entry->getType() != LogEntry::SYSLOG_LOG_ENTRY) return nullptr;
  return static_cast<const SyslogEntry*>(entry);
}

}  // namespace

SyslogSeverityRule::SyslogSeverityRule(Syslog::Severity sev, bool orGreater)
    : severity_(sev), orGreater_(orGreater) {}

bool SyslogSeverityRule::check(const LogEntry* entry) {
  const SyslogEntry* syslog = AsSyslog(entry);
  if (syslog == nullptr) return false;
  const Syslog::Severity severity = syslog->getSeverity();
  switch (severity_) {
    case Syslog::DEBUG:
    case Syslog::INFO:
    case Syslog::ERROR:
    case Syslog::IMPORTANT:
      // Numeric order serves here: the threshold ERROR (8) admits 8, 12, 16 and 20.
      return orGreater_ ? severity >= severity_ : severity == severity_;
    case Syslog::FAULT:
      // CRITICAL ranks above FAULT, so the FAULT threshold admits both.
      return orGreater_ ? severity > 15 : severity == Syslog::FAULT;
    // CRITICAL is 16 and FAULT 20, so a numeric threshold would wrongly admit FAULT; equality
    // keeps it out with either flag.
    case Syslog::CRITICAL:
      return severity == Syslog::CRITICAL;
    default:
      return false;
  }
}

Str SyslogSeverityRule::toString() const {
  Str text("severity=");
  text += Syslog::SeverityToString(severity_);
  return text;
}

SyslogStartRule::SyslogStartRule(const Str& start) : start_(start) {}

bool SyslogStartRule::check(const LogEntry* entry) {
  const SyslogEntry* syslog = AsSyslog(entry);
  return syslog != nullptr && syslog->getMessage().startsWith(start_);
}

Str SyslogStartRule::toString() const {
  Str text("start=");
  text += start_;
  return text;
}
