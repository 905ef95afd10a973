// Routing rules on syslog entries: SyslogSeverityRule selects messages by severity, alone or as a
// threshold, and SyslogStartRule by the opening words of their text. Both refuse every entry that
// is not a syslog entry.
#pragma once

#include "dispatch/Rule.h"
#include "dispatch/Syslog.h"
#include "utils/Str.h"

// Accepts syslog messages of one severity, or with `orGreater` those at or above a threshold on
// the scale DEBUG < INFO < ERROR < IMPORTANT < FAULT < CRITICAL: the threshold FAULT admits FAULT
// and CRITICAL, the threshold CRITICAL only CRITICAL. NONE, and any value that names no severity,
// refuses every message. Text form: "severity=" + the severity's name (the flag is not shown).
class SyslogSeverityRule : public Rule {
public:
  SyslogSeverityRule(Syslog::Severity sev, bool orGreater);

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  Syslog::Severity severity_;
  bool orGreater_;
};

// Accepts syslog messages whose text begins with `start` (ignoring the case of ASCII letters, as
// Str::startsWith compares). Text form: "start=" + the opening text.
class SyslogStartRule : public Rule {
public:
  explicit SyslogStartRule(const Str& start);

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  Str start_;  // own copy
};
