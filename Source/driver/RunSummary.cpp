/*
 * Collects the results of a run and words them on request. The add methods and setSpan() only
 * store; text() then prints inputs, outputs, the data span and unmatched names in that fixed
 * order, each group in the order it was added. Nothing is cleared, so text() can be called
 * repeatedly.
 */
#include "driver/RunSummary.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const INDENT = "  ";
// Decimals of the times of the data span.
const int TIME_DECIMALS = 3;

// Whether the input was read as a numbered series (or under other names) rather than as the file
// it names.
bool ReadAsSeries(const RunSummary::Input& input) {
  // A single file "a0000" read for the input "a" counts as a series, since the names differ; no
  // files at all does not, which keeps front() and back() in AppendInput() off an empty list.
  return !(input.files.empty() || (input.files.size() == 1 && input.files[0] == input.name));
}

}  // namespace

void RunSummary::setSpan(const Timestamp& first, const Timestamp& last) {
  first_ = first;
  last_ = last;
}

Str RunSummary::text() const {
  Str text("Summary:\n");
  for (const Input& input : inputs_) AppendInput(text, input);
  for (const OutputFiles::Written& output : outputs_) AppendOutput(text, output);
  // The first time alone decides: the last is not looked at when the first is unset.
  if (first_ == Timestamp::NOT_SET_TIME) {
    text << INDENT << "No records passed to the outputs\n";
  } else {
    text << INDENT << "Data from " << first_.toString(TIME_DECIMALS) << " to "
         << last_.toString(TIME_DECIMALS) << "\n";
  }
  for (const Str& what : unmatched_) text << INDENT << what << " matched nothing\n";
  return text;
}

void RunSummary::AppendInput(Str& text, const Input& input) {
  text << INDENT << "Input " << input.name << ": ";
  if (!input.opened) {
    text << "could not be opened\n";
  } else {
    text << Counted(input.records, "records") << " read";
    if (ReadAsSeries(input)) {
      text << " from " << Counted(input.files.size(), "files") << " (" << input.files.front();
      if (input.files.size() > 1) text << " to " << input.files.back();
      text << ")";
    }
    text << ", " << Counted(input.bytesSkipped, "bytes") << " skipped\n";
  }
  // Reached for an unopened input too, so its unread files are still listed.
  if (input.notReached.empty()) return;
  text << INDENT << "Input " << input.name << ": not reached after a gap: ";
  // With five files not reached, three are named and the line ends in "and 2 more".
  const size_t shown = std::min(input.notReached.size(), NOT_REACHED_SHOWN);
  for (size_t i = 0; i < shown; ++i) text << (i > 0 ? ", " : "") << input.notReached[i];
  if (input.notReached.size() > shown) text << " and " << (input.notReached.size() - shown) << " more";
  text << "\n";
}

void RunSummary::AppendOutput(Str& text, const OutputFiles::Written& output) {
  text << INDENT << "Output " << output.name << ": ";
  if (!output.created) {
    text << "not created\n";
    return;
  }
  if (output.counted) {
    text << Counted(output.records, output.recordsName) << " written";
  } else {
    text << "written";
  }
  if (output.incomplete) text << ", incomplete";
  text << "\n";
}

Str RunSummary::Counted(unsigned long count, const char* plural) {
  Str text;
  text << size_t(count) << " ";
  if (count == 1) {
    // Drops the final letter for a count of one, so "files" gives "1 file"; zero keeps the plural.
    text += Str(plural, std::strlen(plural) - 1);
  } else {
    text << plural;
  }
  return text;
}
