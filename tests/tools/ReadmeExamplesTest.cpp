// The README's examples run as written: every indented line that begins with "$ " is run with
// /bin/sh, in order, in a copy of the example mission's directory with the built programs on the
// PATH, and must succeed; the lines that follow one in its block are its expected output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TempDir.h"

namespace {

using testing_support::CommandResult;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ShellQuoted;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Example {
  std::string command;
  std::string expected;  // the lines shown after it, each with its line feed; empty: none shown
};

std::vector<Example> Examples(const std::string& readme) {
  const std::string indent = "    ";
  std::vector<Example> examples;
  bool inOutput = false;
  for (size_t start = 0; start < readme.size();) {
    size_t end = readme.find('\n', start);
    if (end == std::string::npos) end = readme.size();
    const std::string line = readme.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, indent.size() + 2, indent + "$ ") == 0) {
      examples.push_back(Example{line.substr(indent.size() + 2), ""});
      inOutput = true;
    } else if (inOutput && line.compare(0, indent.size(), indent) == 0) {
      examples.back().expected += line.substr(indent.size()) + "\n";
    } else {
      inOutput = false;
    }
  }
  return examples;
}

std::string Directory(const std::string& path) { return path.substr(0, path.rfind('/')); }

TEST(ReadmeExamplesTest, EveryExampleRunsAsWritten) {
  const std::vector<Example> examples =
      Examples(ReadFile(std::string(KROVNAL_SOURCE_DIR) + "/README.md"));
  ASSERT_GE(examples.size(), 8u);
  TempDir work;
  ASSERT_TRUE(WriteFile(work.file("slate"),
                        ReadFile(std::string(KROVNAL_SOURCE_DIR) + "/examples/Logs/latest/slate")));
  const std::string prefix = "cd " + ShellQuoted(work.path()) + " && PATH=" +
                             ShellQuoted(Directory(KROVNAL_EXE)) + ":\"$PATH\" && ";
  for (const Example& example : examples) {
    SCOPED_TRACE(example.command);
    const std::string tool = example.command.substr(0, example.command.find(' '));
    if (RunCommand(prefix + "command -v " + ShellQuoted(tool) + " >/dev/null").status != 0) {
      ADD_FAILURE() << tool << " is not installed (scripts/setup installs it)";
      continue;
    }
    const CommandResult result = RunCommand(prefix + example.command + " 2>&1");
    EXPECT_EQ(0, result.status) << result.output;
    if (!example.expected.empty()) {
      EXPECT_EQ(example.expected, result.output);
    }
  }
}

}  // namespace
