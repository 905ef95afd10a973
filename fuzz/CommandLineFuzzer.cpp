// Fuzz target: the command line's option scan. The bytes are an argument vector, its arguments
// separated by NUL bytes (at most 64 of them), which CommandLine::Parse reads into a run plan;
// a completed plan is then asked whether it can be carried out and whether it needs a variable
// list, and its planned file names are read. Nothing is converted: the names are the fuzzer's,
// and no file of theirs is touched.
//
// The scan reads and writes only the plan: it leaves the slate, the queues and the HDF5 library
// alone, so the process state needs no reset between inputs (measured, the reset took a quarter
// of the time of each input).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/CommandLine.h"
#include "driver/ConversionRun.h"
#include "driver/OutputKinds.h"
#include "driver/RunPlan.h"
#include "support/ProcessState.h"
#include "utils/Str.h"

namespace {

const size_t MAX_ARGUMENTS = 64;

std::vector<std::string> Split(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"krovnal"};
  std::string current;
  for (size_t i = 0; i < size && args.size() < MAX_ARGUMENTS; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty() && args.size() < MAX_ARGUMENTS) args.push_back(current);
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ProcessState::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = Split(data, size);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  RunPlan plan;
  if (CommandLine::Parse(static_cast<int>(args.size()), argv.data(), plan) ==
      CommandLine::PLANNED) {
    Str refusal;
    ConversionRun::CanCarryOut(plan, refusal);
    OutputKinds::NeedVariables(plan);
    size_t length = 0;
    for (const RunPlan::PlannedOutput& planned : plan.outputs) length += planned.filename.length();
    for (const Str& part : plan.inputParts) length += part.length();
    (void)length;
  }
  return 0;
}
