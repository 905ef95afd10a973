// Routing rules on the kind of an entry: TypeRule accepts the entries of one kind (data, event,
// directory or syslog), EventTypeRule the event entries of one event kind (start of cycle, set
// accuracy, set state, component action).
#pragma once

#include "format/EventEntry.h"
#include "format/LogEntry.h"
#include "dispatch/Rule.h"

// Accepts the entries whose kind is `typeIn`. Text form: "type=" + the kind's name.
class TypeRule : public Rule {
public:
  explicit TypeRule(LogEntry::Type typeIn);

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  LogEntry::Type type_;
};

// Accepts the event entries whose event kind is `eventIn`; refuses every other kind of entry.
// Text form: "eventType=" + the event kind's name.
class EventTypeRule : public Rule {
public:
  explicit EventTypeRule(EventEntry::EventType eventIn);

  bool check(const LogEntry* entry) override;
  Str toString() const override;

private:
  EventEntry::EventType eventType_;
};
