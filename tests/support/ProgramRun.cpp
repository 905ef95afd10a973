/*
 * RunProgram and RunTool hand their argument lists to Run, which forks, waits for the child and
 * reads back the two capture files. HaveTool walks the PATH without starting anything. The two
 * Without functions cut the parts that vary between runs out of captured text, so that the rest
 * can be compared exactly.
 */
#include "support/ProgramRun.h"

#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace testing_support {

namespace {

// Runs `texts` (the program, by path or, with `searchPath`, by name, then its arguments).
ProgramResult Run(const std::string& workDir, std::vector<std::string> texts, bool searchPath) {
  // Removed with its files on return, so both outputs are read into the result before that.
  TempDir capture;
  const std::string outPath = capture.file("out");
  const std::string errPath = capture.file("err");
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      // _exit skips the exit handlers and stdio buffers inherited from the test, which would
      // otherwise run or be flushed a second time.
      _exit(126);
    }
    if (searchPath) {
      execvp(argv[0], argv.data());
    } else {
      execv(argv[0], argv.data());
    }
    _exit(127);
  }
  ProgramResult result;
  int status = 0;
  // A failed fork or a child ended by a signal leaves the status at its default of -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& workDir, const std::vector<std::string>& args) {
  std::vector<std::string> texts{KROVNAL_EXE};
  texts.insert(texts.end(), args.begin(), args.end());
  return Run(workDir, texts, false);
}

ProgramResult RunTool(const std::string& workDir, const std::vector<std::string>& command) {
  return Run(workDir, command, true);
}

bool HaveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With <= an empty last item still counts: for "/bin:" the second pass starts at 5, the size,
  // and looks in ".", as an empty PATH item means the current directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat info;
    // Directories can carry the execute permission as well, so a regular file is required.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

std::string WithoutMessageTimes(const std::string& out) {
  // Group 1 is what stays: "2020-09-13T12:26:40.000Z,1600000000.000 [krovnal](INFO): x" becomes
  // "[krovnal](INFO): x".
  static const std::regex MESSAGE(
      R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,\d+\.\d{3} (\[(krovnal|Slate)\]\(.*)$)");
  std::string result;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    std::smatch match;
    result += std::regex_match(line, match, MESSAGE) ? match[1].str() : line;
    // A last line without a line feed does not gain one.
    if (end < out.size()) result += "\n";
    start = end + 1;
  }
  return result;
}

std::string WithoutSummary(const std::string& out, std::string* summary) {
  static const std::string HEADER = "Summary:\n";
  std::string result = out;
  std::string removed;
  // The last header counts, and only at the start of a line. In "a\nSummary:\n  b\nc\n" start is 2
  // and end moves from 11 to 15, where "c" is not indented, so "a\nc\n" remains.
  const size_t start = out.rfind(HEADER);
  if (start != std::string::npos && (start == 0 || out[start - 1] == '\n')) {
    size_t end = start + HEADER.size();
    while (end < out.size() && out.compare(end, 2, "  ") == 0) {
      const size_t lineEnd = out.find('\n', end);
      end = lineEnd == std::string::npos ? out.size() : lineEnd + 1;
    }
    removed = out.substr(start, end - start);
    result = out.substr(0, start) + out.substr(end);
  }
  if (summary != nullptr) *summary = removed;
  return result;
}

}  // namespace testing_support
