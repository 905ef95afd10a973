// Runs a command line through the shell and captures what it prints, for tests that check the
// program's files with the standard tools that read them (ncdump, ncvalidator, Python readers).
// FindTool tells whether a tool is there at all, so that such tests can skip with a reason.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct CommandResult {
  int status = -1;     // exit status; -1 when the command did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh -c.
CommandResult RunCommand(const std::string& command);
// The first of `candidates` (program names or paths) that the shell finds and for which
// `probe` (appended to the candidate, may be empty) exits with 0; empty when none does.
std::string FindTool(const std::vector<std::string>& candidates, const std::string& probe = "");
// `text` quoted for the shell.
std::string ShellQuoted(const std::string& text);

}  // namespace testing_support
