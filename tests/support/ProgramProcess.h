// ProgramProcess: the built program (KROVNAL_EXE) as a child process that the test can feed,
// signal and wait for: standard input from a file or a pipe, standard output into a file of the
// test's choosing (a device such as /dev/full included) or captured, and optionally a file-size
// limit (with SIGXFSZ ignored, so that writes beyond it fail as on a full disk). For the tests of
// the program as a whole that RunProgram cannot express.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace testing_support {

struct ProgramOptions {
  std::string input;          // standard input is this file; empty: /dev/null
  std::string output;         // standard output goes to this file; empty: captured
  long long fileSizeLimit = -1;  // bytes a file may have; negative: no limit
};

class ProgramProcess {
public:
  // Starts the program with `args` in `workDir`.
  ProgramProcess(const std::string& workDir, const std::vector<std::string>& args,
                 const ProgramOptions& options = ProgramOptions());
  // Waits for the program if it still runs.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Sends `signalNumber` to the program; false when it cannot be sent.
  bool signal(int signalNumber);
  // Waits for the program to end: its status (-1 when it did not exit normally) and what it
  // printed (standard output only when captured).
  ProgramResult wait();

private:
  TempDir capture_;
  pid_t pid_;
  bool waited_;
  int status_;  // once waited for
};

}  // namespace testing_support
