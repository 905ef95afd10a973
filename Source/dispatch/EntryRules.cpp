/*
 * Matches entries by kind, and event entries by event kind, refusing null in both cases.
 */
#include "dispatch/EntryRules.h"

TypeRule::TypeRule(LogEntry::Type typeIn) : type_(typeIn) {}

bool TypeRule::check(const LogEntry* entry) {
  return entry != nullptr && entry->getType() == type_;
}

Str TypeRule::toString() const {
  Str text("type=");
  text += LogEntry::TypeToString(type_);
  return text;
}

EventTypeRule::EventTypeRule(EventEntry::EventType eventIn) : eventType_(eventIn) {}

bool EventTypeRule::check(const LogEntry* entry) {
  // The kind must be tested first, because getEventType may be called only on an entry that really
  // is an EventEntry.
  if (entry == nullptr || entry->getType() != LogEntry::EVENT_LOG_ENTRY) return false;
  return static_cast<const EventEntry*>(entry)->getEventType() == eventType_;
}

Str EventTypeRule::toString() const {
  Str text("eventType=");
  text += EventEntry::EventTypeToString(eventType_);
  return text;
}
