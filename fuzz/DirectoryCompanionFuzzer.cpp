// Fuzz target: the directory companion. The bytes are the ".dir" file read before a log; the log
// beside it is a short generated mission without its directory (its data, event and syslog
// records only), so that what it renders depends on the codes the companion gave. The pair is
// converted in process into the text output and a CSV table whose variables come from the
// companion's directory.
//
// Beyond the sanitizers it checks the run's status, which must be 0 or the damaged-input status 4
// whatever the companion holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/ConversionRun.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/ConverterCall.h"
#include "support/ProcessState.h"
#include "support/ScratchDir.h"
#include "utils/Str.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of a three-cycle mission that follow its directory: the mission log begins with
// the bytes of its companion.
std::string MissionRecords() {
  const char* argv[] = {"genmission", "--duration", "3", "--period", "1", "--dir",
                        nullptr, nullptr};
  const std::string output = ScratchDir::File("mission");
  argv[6] = output.c_str();
  MissionOptions options;
  Str error;
  if (!MissionOptions::Parse(7, argv, options, error) || !MissionGenerator(options).run(error)) {
    std::fprintf(stderr, "krovnal fuzz: cannot generate the mission: %s\n", error.cStr());
    std::abort();
  }
  const std::string log = ReadAll(output);
  const std::string dir = ReadAll(output + ".dir");
  ProcessState::Reset();
  ScratchDir::Clear();
  if (dir.empty() || log.compare(0, dir.size(), dir) != 0) {
    std::fputs("krovnal fuzz: the mission does not begin with its directory\n", stderr);
    std::abort();
  }
  return log.substr(dir.size());
}

const std::string& Records() {
  static const std::string records = MissionRecords();
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ProcessState::Prepare();
  Records();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& records = Records();
  if (!ScratchDir::Write("in.dir", data, size) ||
      !ScratchDir::Write("in", records.data(), records.size())) {
    std::perror("krovnal fuzz: cannot write the input");
    std::abort();
  }
  const int status = ConverterCall::Run({"-q", "-a", "-c", "@in"});
  if (status != ConversionRun::RUN_DONE && status != ConversionRun::RUN_INPUT_DAMAGED) {
    std::fprintf(stderr, "the conversion ended with status %d\n", status);
    std::abort();
  }
  return 0;
}
