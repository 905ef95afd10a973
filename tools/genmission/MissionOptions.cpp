/*
 * Turns the command line into checked options and derives the whole-number times the mission loop
 * works with. Parse() walks the arguments once, testing each value alone with the small text
 * parsers, and compares duration, period and split count with one another only after the loop.
 * Those last checks use the same getters the generator calls, so both sides work with identical
 * rounded figures.
 */
#include "genmission/MissionOptions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

const char MissionOptions::DEFAULT_START[] = "2024-05-14T15:00:00";

namespace {

// A finite number spelling the whole text; false otherwise.
bool ParseNumber(const char* text, double& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  value = std::strtod(text, &end);
  // Rejects text without a number, trailing characters as in "5s", and "inf", "nan" or overflowing
  // values such as 1e999. The output is written even when the result is false.
  return end != text && *end == '\0' && std::isfinite(value);
}

// A decimal whole number from 0 to 99999 spelling the whole text; false otherwise.
bool ParseCount(const char* text, unsigned& value) {
  // Five digits at most keep the sum below from overflowing. Signs and spaces fail the digit test.
  if (text == nullptr || *text == '\0' || std::strlen(text) > 5) return false;
  value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<unsigned>(*c - '0');
  }
  return true;
}

// Two digits at `text` as a number; -1 when they are not digits.
int TwoDigits(const char* text) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

// The default start goes through the parser that --start uses, so DEFAULT_START must stay well
// formed or start_ would be NOT_SET_TIME.
MissionOptions::MissionOptions()
    : duration_(DEFAULT_DURATION), period_(DEFAULT_PERIOD), start_(ParseStart(DEFAULT_START)),
      split_(0), writeDir_(false), helpRequested_(false) {}

// The limits and defaults are typed out here; keep them in step with the constants in the header.
const char* MissionOptions::Usage() {
  return "Usage: krovnal_genmission [--duration SECONDS] [--period SECONDS]\n"
         "                          [--start YYYY-MM-DDTHH:MM:SS] [--split N] [--dir] OUTPUT\n"
         "  --duration SECONDS  mission length (default 3600, at most 604800)\n"
         "  --period SECONDS    control cycle period (default 0.2, 0.01 to 60)\n"
         "  --start TIME        UTC time of the first cycle (default 2024-05-14T15:00:00)\n"
         "  --split N           write N files OUTPUT0000 .. instead of OUTPUT (1 to 9999)\n"
         "  --dir               also write the directory companion OUTPUT.dir\n";
}

Timestamp MissionOptions::ParseStart(const char* text) {
  // YYYY-MM-DDTHH:MM:SS is exactly 19 characters.
  if (text == nullptr || std::strlen(text) != 19) return Timestamp::NOT_SET_TIME;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return Timestamp::NOT_SET_TIME;
  }
  const int century = TwoDigits(text);
  const int yearInCentury = TwoDigits(text + 2);
  const int month = TwoDigits(text + 5);
  const int day = TwoDigits(text + 8);
  const int hour = TwoDigits(text + 11);
  const int minute = TwoDigits(text + 14);
  const int second = TwoDigits(text + 17);
  // TwoDigits() gives -1 for non-digits, which these lower bounds catch too. The day has no upper
  // bound here because that depends on the month.
  if (century < 0 || yearInCentury < 0 || month < 1 || month > 12 || day < 1 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return Timestamp::NOT_SET_TIME;
  }
  const int year = century * 100 + yearInCentury;
  if (year < 1970 || year > 2100) return Timestamp::NOT_SET_TIME;
  const Timestamp start(year, month, day, hour, minute, second);
  // A day beyond the month's end would carry into the next month: reject it.
  const struct tm fields = start.asStructTm();
  // February 30 of 2024 comes back as March 1 and fails on the day. tm_mon counts from 0, hence
  // the month less one.
  if (fields.tm_mday != day || fields.tm_mon != month - 1) return Timestamp::NOT_SET_TIME;
  return start;
}

// Stops at the first problem, with earlier arguments already stored, so use the options only after
// true. A repeated option takes its last value.
bool MissionOptions::Parse(int argc, const char* const* argv, MissionOptions& options,
                           Str& error) {
  error = "";
  options.helpRequested_ = false;
  bool haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool takesValue = std::strcmp(arg, "--duration") == 0 ||
                            std::strcmp(arg, "--period") == 0 ||
                            std::strcmp(arg, "--start") == 0 || std::strcmp(arg, "--split") == 0;
    const char* value = nullptr;
    // The next argument is taken as the value whatever it looks like: "--duration --dir" fails as
    // an invalid duration.
    if (takesValue) {
      if (i + 1 >= argc) {
        error = Str("Missing value after ") += arg;
        return false;
      }
      value = argv[++i];
    }
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      options.helpRequested_ = true;
      return false;
    } else if (std::strcmp(arg, "--duration") == 0) {
      if (!ParseNumber(value, options.duration_) || options.duration_ <= 0.0 ||
          options.duration_ > MAX_DURATION) {
        error = Str("Invalid duration: ") += value;
        return false;
      }
    } else if (std::strcmp(arg, "--period") == 0) {
      if (!ParseNumber(value, options.period_) || options.period_ < MIN_PERIOD ||
          options.period_ > MAX_PERIOD) {
        error = Str("Invalid period: ") += value;
        return false;
      }
    } else if (std::strcmp(arg, "--start") == 0) {
      options.start_ = ParseStart(value);
      if (options.start_ == Timestamp::NOT_SET_TIME) {
        error = Str("Invalid start time: ") += value;
        return false;
      }
    } else if (std::strcmp(arg, "--split") == 0) {
      if (!ParseCount(value, options.split_) || options.split_ < 1 ||
          options.split_ > MAX_SPLIT) {
        error = Str("Invalid split count: ") += value;
        return false;
      }
    } else if (std::strcmp(arg, "--dir") == 0) {
      options.writeDir_ = true;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      error = Str("Unknown option: ") += arg;
      return false;
    } else if (haveOutput) {
      error = Str("More than one OUTPUT: ") += arg;
      return false;
    } else {
      options.output_ = arg;
      haveOutput = true;
    }
  }
  // These checks wait for the loop to end because the options may come in any order.
  if (!haveOutput) {
    error = "Missing OUTPUT";
    return false;
  }
  if (options.output_.length() > MAX_OUTPUT_LENGTH) {
    error = "OUTPUT name too long";
    return false;
  }
  // Compares rounded microseconds, so a tiny positive duration that rounds to 0 is refused here.
  if (options.getDurationMicros() < options.getPeriodMicros()) {
    error = "The duration is shorter than one period";
    return false;
  }
  // A duration of 1 s at 0.2 s has 5 cycles, so 6 files are refused. The generator's file
  // splitting depends on this.
  if (options.split_ > options.getCycleCount()) {
    error = "More files than control cycles";
    return false;
  }
  return true;
}

int64_t MissionOptions::getDurationMicros() const {
  // Rounds because fractions like 0.2 are not exact in binary, and truncating could lose a
  // microsecond.
  return static_cast<int64_t>(std::llround(duration_ * 1e6));
}

int64_t MissionOptions::getPeriodMicros() const {
  return static_cast<int64_t>(std::llround(period_ * 1e6));
}

// A partial cycle at the end is dropped: 1 s at 0.3 s gives 3. The floor of 1 keeps "count - 1" in
// the generator from wrapping, and the test for a zero period avoids a division by zero when the
// public fields are set without Parse().
unsigned MissionOptions::getCycleCount() const {
  const int64_t period = getPeriodMicros();
  const int64_t cycles = period > 0 ? getDurationMicros() / period : 0;
  return cycles < 1 ? 1u : static_cast<unsigned>(cycles);
}
