// ProgressLine: the one self-updating line that shows a long conversion at work on a terminal:
// the input being read, the share of its bytes read (when its size is known) and the rate, e.g.
//   Reading Logs/latest/slate: 42% of 310.2 MB, 25.3 MB/s
// It appears only once the run has lasted MIN_SECONDS (and the input REDRAW_SECONDS, for a rate
// worth showing), is redrawn at most every REDRAW_SECONDS,
// and is cleared (overwritten with blanks) when the input is read and before every message the run
// prints, so that it never mixes with them. The reading loop calls update() every
// READS_PER_CHECK records only, so that following the progress costs nothing per record.
//
// It is made disabled unless standard error is a terminal (Wanted()): a log file or a pipe never
// receives it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <functional>

#include "utils/Str.h"

class ProgressLine {
public:
  // Seconds since some fixed moment, for the timing.
  using Clock = std::function<double()>;

  static constexpr unsigned READS_PER_CHECK = 256;
  static constexpr double MIN_SECONDS = 1.0;
  static constexpr double REDRAW_SECONDS = 0.25;
  // Columns assumed when the terminal does not tell its width.
  static constexpr size_t DEFAULT_WIDTH = 80;
  // The lead of the line while an input is converted.
  static constexpr const char* READING = "Reading ";

  // Whether a run shows progress: standard error is a terminal, the run is not quiet, and no
  // output goes to standard output while that is a terminal too (the line would cut into it).
  static bool Wanted(bool quiet, bool outputToStdOut);
  // The time of a monotonic clock.
  static double MonotonicSeconds();

  // Draws on `out` when `enabled`; the run's time starts now. `width` 0 asks the terminal.
  ProgressLine(FILE* out, bool enabled, Clock clock = MonotonicSeconds, size_t width = 0);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Starts following the input `name` of `totalBytes` bytes (0: not known, e.g. a pipe); `lead`
  // says what is done with it.
  void startInput(const Str& name, off_t totalBytes, const char* lead = READING);
  // `bytesRead` bytes of the input have been read: draws the line when it is due.
  void update(size_t bytesRead);
  // Removes the line when it is shown.
  void clear();
  bool shown() const { return shownLength_ > 0; }

  // The text of the line for the given figures, at most `width` - 1 columns (the name is
  // shortened from the left to fit).
  static Str Text(const Str& name, size_t bytesRead, off_t totalBytes, double seconds,
                  size_t width, const char* lead = READING);

private:
  void draw(const Str& text);

  FILE* out_;
  bool enabled_;
  Clock clock_;
  size_t width_;
  double runStart_;     // when the run started
  double inputStart_;   // when the current input started
  double lastDraw_;     // when the line was last drawn
  Str name_;            // the current input
  const char* lead_;    // what is done with it
  off_t totalBytes_;
  size_t shownLength_;  // columns of the line shown; 0 when none is
};
