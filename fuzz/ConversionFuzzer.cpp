// Fuzz target: the whole conversion of a byte buffer into one output family. The bytes are
// written as the log "in" of the scratch directory and converted in process by Krovnal::Run with
// the family's options (KROVNAL_FUZZ_OPTIONS, a list of string literals the build gives each
// target), quietly and into "out" beside it. The finished files are removed and the process
// state reset before the next input.
//
// Beyond the sanitizers it checks the run's status: the input opens and the outputs can be
// written, so whatever the bytes, the run must end with status 0, with the damaged-input status 4
// or with one of the statuses the family may give for a damaged log (KROVNAL_FUZZ_STATUSES, when
// the build gives the target any).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/ConversionRun.h"
#include "support/ConverterCall.h"
#include "support/ProcessState.h"
#include "support/ScratchDir.h"

#ifndef KROVNAL_FUZZ_OPTIONS
#error "KROVNAL_FUZZ_OPTIONS names the options of the output family"
#endif
#ifndef KROVNAL_FUZZ_STATUSES
#define KROVNAL_FUZZ_STATUSES ConversionRun::RUN_DONE
#endif

namespace {

// The options in front of the input name, then the input and its variables, if any.
const std::vector<std::string>& Arguments() {
  static const std::vector<std::string> args = [] {
    std::vector<std::string> options{KROVNAL_FUZZ_OPTIONS};
    std::vector<std::string> all{"-q", "-o", "@out"};
    bool inputPlaced = false;
    for (const std::string& option : options) {
      // The options start with "-"; the first other word is where the input goes.
      if (!inputPlaced && option[0] != '-') {
        all.push_back("@in");
        inputPlaced = true;
      }
      all.push_back(option);
    }
    if (!inputPlaced) all.push_back("@in");
    return all;
  }();
  return args;
}

bool Accepted(int status) {
  if (status == ConversionRun::RUN_DONE || status == ConversionRun::RUN_INPUT_DAMAGED) return true;
  for (int accepted : {KROVNAL_FUZZ_STATUSES}) {
    if (status == accepted) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ProcessState::Prepare();
  ScratchDir::Path();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ScratchDir::Write("in", data, size)) {
    std::perror("krovnal fuzz: cannot write the input");
    std::abort();
  }
  const int status = ConverterCall::Run(Arguments());
  if (!Accepted(status)) {
    std::fprintf(stderr, "the conversion ended with status %d\n", status);
    std::abort();
  }
  return 0;
}
