// MissionOptions: the command line of krovnal_genmission, the synthetic mission generator.
//
//   krovnal_genmission [--duration SECONDS] [--period SECONDS] [--start YYYY-MM-DDTHH:MM:SS]
//                      [--split N] [--dir] OUTPUT
//
// Parse turns the arguments into options or an error text; it never prints and never exits, so
// that the generator and its tests share one parser. Every value is checked: a mission must have
// at least one control cycle, a split series at most one file per cycle and at most 9999 files.
#pragma once

#include <cstdint>

#include "utils/Str.h"
#include "utils/Timestamp.h"

class MissionOptions {
public:
  static constexpr double DEFAULT_DURATION = 3600.0;  // seconds
  static constexpr double DEFAULT_PERIOD = 0.2;       // seconds
  static const char DEFAULT_START[];                  // "2024-05-14T15:00:00"
  static constexpr double MAX_DURATION = 604800.0;    // one week
  static constexpr double MIN_PERIOD = 0.01;
  static constexpr double MAX_PERIOD = 60.0;
  static constexpr unsigned MAX_SPLIT = 9999;         // the series numbers have four digits
  static constexpr size_t MAX_OUTPUT_LENGTH = 240;    // leaves room for the number and ".bak"

  // The defaults, without an output name.
  MissionOptions();

  // Fills `options` from argv[1 .. argc-1]. False with `error` set when an argument is unknown,
  // lacks its value or has a value out of range, or when there is not exactly one OUTPUT. A help
  // request (-h, --help) returns false with `helpRequested` set and no error.
  static bool Parse(int argc, const char* const* argv, MissionOptions& options, Str& error);
  // The usage text, several lines ending with a line feed.
  static const char* Usage();
  // Parses YYYY-MM-DDTHH:MM:SS (UTC, years 1970 to 2100) strictly; NOT_SET_TIME when the text is
  // malformed or names no real date.
  static Timestamp ParseStart(const char* text);

  // Mission length and control cycle period in microseconds; the number of cycles (at least 1).
  int64_t getDurationMicros() const;
  int64_t getPeriodMicros() const;
  unsigned getCycleCount() const;

  double duration_;
  double period_;
  Timestamp start_;
  unsigned split_;    // 0: one file named OUTPUT; N: OUTPUT0000 .. OUTPUT(N-1)
  bool writeDir_;     // also write OUTPUT.dir
  bool helpRequested_;
  Str output_;
};
