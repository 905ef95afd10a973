// The severity scale of syslog messages, shared by syslog records, routing rules, the logger and
// the command line's severity thresholds. `Syslog` holds no data; it only scopes the scale and its
// names.
#pragma once

#include "format/LogFormat.h"

class Syslog {
public:
  // Severities are multiples of 4 so that they fit the severity bits of a syslog record tag as they
  // are. The underlying type is fixed so that any value decoded from a tag is a valid enumeration
  // value (it is then named "(undefined)").
  enum Severity : int {
    NONE = -1,
    DEBUG = 0,
    INFO = 4,
    ERROR = 8,
    IMPORTANT = 12,
    CRITICAL = 16,
    FAULT = 20,
  };

  // Selects the severity bits (2 to 4) of a syslog record tag.
  static constexpr int SEVERITY_MASK = LogFormat::SEVERITY_MASK;

  // The name of a severity: "DEBUG", "INFO", "ERROR", "IMPORTANT", "CRITICAL", "FAULT", the empty
  // text for NONE and "(undefined)" for any other value. Never null; the text is static.
  static const char* SeverityToString(Severity severity);

  // The inverse of SeverityToString: the severity whose name equals `name` exactly (case matters).
  // The empty text, a null pointer and any text that names no severity give NONE, which selects no
  // message wherever a threshold is applied.
  static Severity StringToSeverity(const char* name);
};
