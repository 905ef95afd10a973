// RunSummary: the lines that end a run unless -q, on the stream of the run's messages: for every
// input the records read and the bytes skipped (for a numbered series also the files read, and
// the files after a gap that the reading did not reach, or that it could not be opened); for
// every output its final name and what was written into it; the time span of the data passed to
// the outputs; and what the command line asked for that matched nothing (a variable, the -r
// component, a -P stem). The conversion run fills it in as it goes; text() words it.
#pragma once

#include <vector>

#include "driver/OutputFiles.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

class RunSummary {
public:
  // What became of one input.
  struct Input {
    Str name;                     // as named on the command line (a part of the input list)
    bool opened = false;          // some file of it could be opened
    unsigned long records = 0;    // records decoded
    unsigned long bytesSkipped = 0;
    std::vector<Str> files;       // the files read, in order
    std::vector<Str> notReached;  // files of its numbered series beyond the gap that ended it
  };

  // Names shown of the files not reached; the others are counted.
  static constexpr size_t NOT_REACHED_SHOWN = 3;

  void addInput(const Input& input) { inputs_.push_back(input); }
  void addOutput(const OutputFiles::Written& output) { outputs_.push_back(output); }
  // The times of the first and last records passed to the outputs (NOT_SET_TIME: none passed).
  void setSpan(const Timestamp& first, const Timestamp& last);
  // Names something asked for that matched nothing, e.g. "Variable Nav.dpth".
  void addUnmatched(const Str& what) { unmatched_.push_back(what); }

  // The summary, a line each, after the line "Summary:".
  Str text() const;

private:
  static void AppendInput(Str& text, const Input& input);
  static void AppendOutput(Str& text, const OutputFiles::Written& output);
  // "1 record", "2 records"; `plural` ends in "s".
  static Str Counted(unsigned long count, const char* plural);

  std::vector<Input> inputs_;
  std::vector<OutputFiles::Written> outputs_;
  Timestamp first_ = Timestamp::NOT_SET_TIME;
  Timestamp last_ = Timestamp::NOT_SET_TIME;
  std::vector<Str> unmatched_;
};
