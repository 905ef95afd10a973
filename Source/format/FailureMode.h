// FailureMode: the kinds of fault a vehicle component reports when it fails. Component-fail event
// records (EventEntry) carry the kind as one signed byte; the event's text form names it.
#pragma once

class FailureMode {
public:
  // Fixed underlying type, so that any byte decoded from a record is a valid value.
  enum FailType : int {
    NONE = 0,
    COMMUNICATIONS = 1,
    DATA = 2,
    HARDWARE = 3,
    OVERCURRENT = 4,
    PERFORMANCE = 5,
    SOFTWARE = 6,
    HEURISTIC = 7,
  };

  // "No Fault", "Communications Fault", ... "Heuristic Fault"; the empty text for any other
  // value. Never null; the text is static.
  static const char* ToString(FailType type) {
    static const char* const NAMES[] = {
        "No Fault",           "Communications Fault", "Data Fault",     "Hardware Fault",
        "Over Current Fault", "Performance Fault",    "Software Fault", "Heuristic Fault",
    };
    if (type < NONE || type > HEURISTIC) return "";
    return NAMES[type];
  }
};
