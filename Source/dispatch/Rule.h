// Rule: a predicate over log entries. Each association of a LogEngine holds at most one rule, and
// its writer receives an entry only while the rule is active and accepts the entry. The simple
// rules test an entry's kind, an event's kind, a syslog message's severity or opening words, or
// which variable a data entry writes (EntryRules.h, SyslogRules.h, DataRules.h); the composite
// rules combine or negate other rules (CompositeRules.h). Every rule has a one-line text form for
// reports.
//
// Rules are created active and change afterwards only through activate/deactivate (and the cached
// element code of DataNameRule). Only the rule an association holds has its active flag consulted;
// the parts of a composite rule are checked whatever their own flag.
#pragma once

#include "utils/Str.h"

class LogEntry;

class Rule {
public:
  Rule() = default;
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;
  virtual ~Rule();

  // Whether the rule accepts `entry`; a null entry is never accepted.
  virtual bool check(const LogEntry* entry) = 0;
  // The rule's one-line text form, for example "type=DATA".
  virtual Str toString() const = 0;
  virtual void activate();
  virtual void deactivate();
  virtual bool isActive() const;

private:
  bool active_ = true;
};
