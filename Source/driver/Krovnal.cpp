#include "driver/Krovnal.h"

#include <cstdio>

#include "driver/CommandLine.h"
#include "driver/ConversionRun.h"
#include "format/FileLogReader.h"
#include "driver/RunPlan.h"
#include "utils/FlexArray.h"

namespace {

const int RESULT_ASKED = 0;  // the usage or the version line, as asked
const int RESULT_USAGE = -1;
const int RESULT_NEEDS_OUTPUT_NAME = -2;
const int RESULT_FILES_CLASH = -3;
const int RESULT_OUTPUT_UNAVAILABLE = -4;
const int RESULT_BAD_ARGUMENT = -5;

// Points the file reader at the run's priority stems while the run lasts (when -P was given), and
// takes them back on every way out, so that the reader never keeps a list that is gone.
class PriorityListInUse {
public:
  explicit PriorityListInUse(const RunPlan& plan) : stems_(false) {
    // The stems are static texts; the reader only reads them.
    for (const char* stem : plan.priorityList) stems_.push(const_cast<char*>(stem));
    if (plan.priorityListSet) FileLogReader::SetPriorityList(&stems_);
  }
  ~PriorityListInUse() { FileLogReader::SetPriorityList(nullptr); }
  PriorityListInUse(const PriorityListInUse&) = delete;
  PriorityListInUse& operator=(const PriorityListInUse&) = delete;

private:
  FlexArray<char*> stems_;
};

}  // namespace

int Krovnal::Run(int argc, char** argv) {
  RunPlan plan;
  const CommandLine::Outcome outcome = CommandLine::Parse(argc, argv, plan);
  std::fputs(plan.ignoredLetters.cStr(), stderr);
  switch (outcome) {
    case CommandLine::NO_ARGUMENTS:
      CommandLine::PrintUsage(stdout);
      return RESULT_USAGE;
    case CommandLine::HELP:
      CommandLine::PrintUsage(stdout);
      return RESULT_ASKED;
    case CommandLine::VERSION:
      CommandLine::PrintVersion(stdout);
      return RESULT_ASKED;
    case CommandLine::NEEDS_OUTPUT_NAME:
      std::fputs("Must specify output name with multiple input files.\n", stderr);
      return RESULT_NEEDS_OUTPUT_NAME;
    case CommandLine::FILES_CLASH:
      std::fputs("Must specify only one file output with an output name.\n", stderr);
      return RESULT_FILES_CLASH;
    case CommandLine::BAD_ARGUMENT:
      std::fputs(plan.argumentError.cStr(), stderr);
      return RESULT_BAD_ARGUMENT;
    case CommandLine::PLANNED:
      break;
  }
  Str refusal;
  if (!ConversionRun::CanCarryOut(plan, refusal)) {
    std::fputs(refusal.cStr(), stderr);
    return RESULT_OUTPUT_UNAVAILABLE;
  }
  PriorityListInUse priorityList(plan);
  ConversionRun run(plan);
  return run.run();
}
