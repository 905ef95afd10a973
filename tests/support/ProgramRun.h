// Runs the built program (KROVNAL_EXE) as a child process, as a user would from a shell, and
// captures what it prints and its exit status: for the tests of the program as a whole. Other
// programs (readers of the outputs) run the same way through RunTool.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int status = -1;  // exit status, -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the program with `args` in the directory `workDir`; standard output and standard error are
// captured in files of a directory of their own, so that `workDir` shows only what the program
// made. A child that cannot be set up exits with 126, one that cannot start the program with 127.
ProgramResult RunProgram(const std::string& workDir, const std::vector<std::string>& args);

// Runs `command` (a program found on the PATH, then its arguments) in `workDir` the same way, for
// tests that read the outputs with the tools people use for them.
ProgramResult RunTool(const std::string& workDir, const std::vector<std::string>& command);
// Whether a program of that name is on the PATH.
bool HaveTool(const std::string& name);

// `out` with the time stamp removed from the start of every line of the program's own messages
// (facilities "krovnal" and "Slate"); other lines, syslog records of a log among them, are kept.
std::string WithoutMessageTimes(const std::string& out);

// `out` without the summary that ends a run (the line "Summary:" and the indented lines after
// it); the summary, its lines as printed, goes to `summary` when given (empty when there is none).
std::string WithoutSummary(const std::string& out, std::string* summary = nullptr);

}  // namespace testing_support
