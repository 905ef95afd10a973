/*
 * Translates severities to names and back by searching one table, so both directions agree.
 */
#include "dispatch/Syslog.h"

#include <cstring>

namespace {

struct SeverityName {
  Syslog::Severity severity;
  const char* name;
};

const SeverityName SEVERITY_NAMES[] = {
    {Syslog::NONE, ""},
    {Syslog::DEBUG, "DEBUG"},
    {Syslog::INFO, "INFO"},
    {Syslog::ERROR, "ERROR"},
    {Syslog::IMPORTANT, "IMPORTANT"},
    {Syslog::CRITICAL, "CRITICAL"},
    {Syslog::FAULT, "FAULT"},
};

}  // namespace

const char* Syslog::SeverityToString(Severity severity) {
  for (const SeverityName& entry : SEVERITY_NAMES) {
    if (entry.severity == severity) return entry.name;
  }
  // Reached by values that are not in the table, such as 24.
  return "(undefined)";
}

Syslog::Severity Syslog::StringToSeverity(const char* name) {
  if (name == nullptr) return NONE;
  for (const SeverityName& entry : SEVERITY_NAMES) {
    // The match is exact, so "debug" falls through to NONE.
    if (std::strcmp(entry.name, name) == 0) return entry.severity;
  }
  return NONE;
}
