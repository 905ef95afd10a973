/*
 * RunCommand reads a shell pipe to its end and then collects the exit status. FindTool builds its
 * checks on it, quoting each candidate with ShellQuoted.
 */
#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  const std::string line = command + " 2>&1";
  std::FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string FindTool(const std::vector<std::string>& candidates, const std::string& probe) {
  for (const std::string& candidate : candidates) {
    if (RunCommand("command -v " + ShellQuoted(candidate) + " >/dev/null").status != 0) continue;
    // The probe is not quoted, so it may hold several arguments or redirections.
    if (probe.empty() || RunCommand(ShellQuoted(candidate) + " " + probe).status == 0) {
      return candidate;
    }
  }
  return "";
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace testing_support
