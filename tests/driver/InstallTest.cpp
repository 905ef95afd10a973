// The installation: cmake --install of the build tree into a scratch prefix puts the converter,
// the mission generator, the manual page and the README in their places; the installed program
// runs; the manual page renders without a single warning and documents every option of the usage
// text, every output extension and every exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"

namespace {

using testing_support::CommandResult;
using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ShellQuoted;
using testing_support::TempDir;

// The result of stat is tested first, so `info` is read only when it was filled in. Links are
// followed, and of the execute bits only the owner's counts.
bool Executable(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

class InstallTest : public ::testing::Test {
protected:
  // Installs anew for each test, into that test's own prefix. The outcome is only stored here:
  // every test asserts the status first and shows the collected output, error messages included,
  // when the installation failed.
  void SetUp() override {
    installed_ = RunCommand(ShellQuoted(KROVNAL_CMAKE) + " --install " +
                            ShellQuoted(KROVNAL_BUILD_DIR) + " --prefix " +
                            ShellQuoted(prefix_.path()) + " 2>&1");
  }
  std::string page() const { return prefix_.file("share/man/man1/krovnal.1"); }

  TempDir prefix_;
  CommandResult installed_;
};

TEST_F(InstallTest, ProgramsPageAndReadmeAreInstalled) {
  ASSERT_EQ(0, installed_.status) << installed_.output;
  EXPECT_TRUE(Executable(prefix_.file("bin/krovnal")));
  EXPECT_TRUE(Executable(prefix_.file("bin/krovnal_genmission")));
  EXPECT_EQ(ReadFile(std::string(KROVNAL_SOURCE_DIR) + "/doc/krovnal.1"), ReadFile(page()));
  EXPECT_EQ(ReadFile(std::string(KROVNAL_SOURCE_DIR) + "/README.md"),
            ReadFile(prefix_.file("share/doc/krovnal/README.md")));
  // Nothing of the tests.
  EXPECT_FALSE(FileExists(prefix_.file("bin/driver_tests")));

  // Started from the prefix and not from the build tree, which shows that the installed copy runs
  // from its new place.
  const CommandResult version =
      RunCommand(ShellQuoted(prefix_.file("bin/krovnal")) + " --version");
  EXPECT_EQ(0, version.status);
  EXPECT_EQ("krovnal version 8, can handle slate versions 3 to 8\n", version.output);
}

TEST_F(InstallTest, ManualPageRendersCleanlyAndDocumentsEveryOption) {
  ASSERT_EQ(0, installed_.status) << installed_.output;
  // A machine without groff skips the rest of the test and does not fail it.
  if (RunCommand("command -v groff >/dev/null").status != 0) {
    GTEST_SKIP() << "groff is not installed (scripts/setup installs it)";
  }
  // -ww turns on all warnings and -z drops the formatted page, so whatever is left in the output
  // is a complaint.
  const CommandResult lint = RunCommand("groff -man -ww -z " + ShellQuoted(page()) + " 2>&1");
  EXPECT_EQ(0, lint.status);
  EXPECT_EQ("", lint.output);
  // The options after -P go to the terminal driver and switch off colour, bold and underlining.
  // Without them, escape or overstrike characters would stand between the letters and the plain
  // searches below would miss.
  const CommandResult rendered =
      RunCommand("groff -man -Tascii -P-cbou " + ShellQuoted(page()) + " 2>&1");
  ASSERT_EQ(0, rendered.status);
  const std::string& text = rendered.output;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "OUTPUTS",
                              "EXIT STATUS", "EXAMPLES"}) {
    EXPECT_NE(std::string::npos, text.find("\n" + std::string(section) + "\n")) << section;
  }
  // Every option letter of the usage text heads an entry of its own.
  const CommandResult usage = RunCommand(ShellQuoted(KROVNAL_EXE) + " --help");
  std::set<char> letters;
  // Accepts both "option -a " and the repeatable "option* -p ", and captures just the letter.
  const std::regex option(R"(option\*? -(\w) )");
  for (std::sregex_iterator it(usage.output.begin(), usage.output.end(), option), end; it != end;
       ++it) {
    letters.insert((*it)[1].str()[0]);
  }
  // If the usage text changed its form or the program did not run, the set would be nearly empty
  // and the loop below would pass without checking much. This lower limit prevents that.
  ASSERT_GE(letters.size(), 28u);
  for (char letter : letters) {
    // Entries are indented by seven blanks. The character class after the letter keeps a longer
    // word that begins with the same letter from counting as its entry.
    const std::regex entry("\n {7}-" + std::string(1, letter) + "[ ,\n]");
    EXPECT_TRUE(std::regex_search(text, entry)) << "-" << letter;
  }
  EXPECT_NE(std::string::npos, text.find("\n       --help")) << text;
  EXPECT_NE(std::string::npos, text.find("\n       --version")) << text;
  for (const char* extension : {".asc", ".log", ".csv", ".nc", ".nc4", ".h5", ".mat", ".js",
                                ".kml", ".kmz", ".bin", ".dir"}) {
    EXPECT_NE(std::string::npos, text.find(extension)) << extension;
  }
  // The statuses are searched from this heading on, so numbers in earlier sections do not count.
  const size_t statuses = text.find("\nEXIT STATUS\n");
  ASSERT_NE(std::string::npos, statuses);
  for (const char* status : {"0", "1", "2", "3", "4", "130", "143", "251", "252", "253", "254",
                             "255"}) {
    // Several statuses may share an entry: in "130, 143" the repeated group passes over "130, " to
    // find 143. The closing class keeps status 1 from being found in 130.
    const std::regex entry("\n {7}(\\d+, )*" + std::string(status) + "[ ,\n]");
    EXPECT_TRUE(std::regex_search(text.substr(statuses), entry)) << status;
  }
}

}  // namespace
