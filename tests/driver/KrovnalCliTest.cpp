// Runs the built program as a user would and checks what it prints, its exit status and that a
// refused command line leaves nothing behind.
#include "driver/Krovnal.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "format/FileLogReader.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::Entries;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

// Compared as a whole, so any change to the printed usage, even of blanks or line ends, has to be
// made here too. Its first line is also the complete answer to --version.
const char* const VERSION_AND_USAGE =
    "krovnal version 8, can handle slate versions 3 to 8\n"
    "Usage: krovnal [options] [slatefile[(\\n|;)slatefile]...] "
    "[outputName [approxError] [(unit)]]...\n"
    "    option -a Slate output written to \"[slateFile].asc\"\n"
    "    option -b Binary output written to \"[slateFile].bin\"\n"
    "    option -c CSV table output written to \"[slateFile].csv\"\n"
    "    option -C kml color: followed by 4 hex bytes indicating alpha, blue, green, and red\n"
    "    option -d Directory output written to \"[slateFile].dir\"\n"
    "    option -e Output until the end time that follows YYYY-MM-DDTHH:MM:SS.SS\n"
    "    option -h Hide units in text outputs\n"
    "    option -H HDF5 output written to \"[slateFile].h5\"\n"
    "    option -i Interpolate tabular outputs (CSV, TSV, NetCDF)\n"
    "    option -j (for small logs only) JSON output written to \"[slateFile].js\"\n"
    "    option -J (for small logs only) formatted JSON written to \"[slateFile].js\"\n"
    "    option -k KML+KMZ output written to \"[slateFile].km(lz)\"\n"
    "    option -K KML output (2D, minimal syslog, no timestamps) written to \"[slateFile].kml\"\n"
    "    option -l Syslog output written to \"[slateFile].log\"\n"
    "    option -L Use local time only -- no GPS correction\n"
    "    option -m Matlab output written to \"[slateFile].mat\"\n"
    "    option -n NetCDF v3 single table output written to \"[slateFile].nc\"\n"
    "    option -N NetCDF v4 output written to \"[slateFile].nc4\n"
    "    option -o Output to the filename that follows (\"stdout\" is ok)\n"
    "    option -O Output filename should not have dates appended\n"
    "    option* -p Output from universals and variables with the parent component that follows\n"
    "    option* -P Priority alias for \"[slateFile]\" (A[ny], C[ourier], E[xpress], P[riority], "
    "or N[ormal])\n"
    "    option -q Quiet output -- suppress informational messages\n"
    "    option -r Output while the MissionComponent that follows is running.\n"
    "    option -s Output from the start time that follows YYYY-MM-DDTHH:MM:SS.SS\n"
    "    option -S Syslog severities: x=none,d>=debug,i>=info,e>=err,m>=imp,f>=fault,c=crit\n"
    "    option -u Units in separate columns in CSV or TSV outputs\n"
    "    option -v specify vehicle name for KML/KMZ output\n"
    "    option -y Link file with dates to symlink without dates\n"
    "    No option: Slate & Syslog outputs generated\n"
    "    For either -c or -t, must specify slate file and outputNames\n"
    "    * option may be repeated\n";

// Names the row in failure messages. The printed form escapes special characters, so an argument
// such as "a\nb" stays on one line.
std::string Describe(const std::vector<std::string>& args) {
  return ::testing::PrintToString(args);
}

TEST(KrovnalCliTest, NoArgumentsPrintsVersionAndUsage) {
  TempDir work;
  ProgramResult result = RunProgram(work.path(), {});
  // The same text as for --help, but here it reports a command line without arguments, hence 255
  // and not 0.
  EXPECT_EQ(255, result.status);
  EXPECT_EQ(VERSION_AND_USAGE, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_TRUE(Entries(work.path()).empty());
}

TEST(KrovnalCliTest, HelpAndVersionAreAnsweredWithStatus0) {
  const std::string version = "krovnal version 8, can handle slate versions 3 to 8\n";
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  // Both options win wherever they stand: --help after "-c log", --version between -a and an input
  // name.
  const Row rows[] = {
      {{"--help"}, VERSION_AND_USAGE},
      {{"-c", "log", "--help"}, VERSION_AND_USAGE},
      {{"--version"}, version},
      {{"-a", "--version", "log"}, version},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Describe(row.args));
    TempDir work;
    ProgramResult result = RunProgram(work.path(), row.args);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(row.out, result.out);
    EXPECT_EQ("", result.err);
    // Nothing is read or created: neither the default input nor "log" is looked for.
    EXPECT_TRUE(Entries(work.path()).empty());
  }
}

TEST(KrovnalCliTest, UnknownLettersAreNamedOnStandardErrorAndIgnored) {
  TempDir work;
  ASSERT_TRUE(testing_support::WriteFile(work.file("x"), ""));
  // -u and -t appear in the usage but do nothing; -0.5 is no approximation error.
  ProgramResult result = RunProgram(work.path(), {"-q", "-uO", "-o", "out.csv", "-c", "x", "depth",
                                                  "-0.5", "-t"});
  // Unknown letters do not stop the run. The warning appears in spite of -q, and of "-uO" only the
  // u is reported, since O is an option.
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("Ignored unknown option letters: \"u\" in -uO, \"0.5\" in -0.5 (a number after "
            "\"-\" is no approximation error), \"t\" in -t\n",
            result.err);
  EXPECT_EQ("", result.out);
  // The input is empty, so the table has its heading with the requested column but no rows.
  EXPECT_EQ("Timestamp,EpochSeconds,depth\n", ReadFile(work.file("out.csv")));
  // The warning comes before a refusal too.
  result = RunProgram(work.path(), {"-Z", "a;b"});
  // The second run uses the same directory. The refusal keeps its own status, 254, and its message
  // follows the warning in the same stream.
  EXPECT_EQ(254, result.status);
  EXPECT_EQ("Ignored unknown option letters: \"Z\" in -Z\n"
            "Must specify output name with multiple input files.\n",
            result.err);
}

TEST(KrovnalCliTest, SeveralInputsWithoutOutputNameAreRefused) {
  // Semicolon and line break both separate inputs, and a trailing semicolon changes nothing. A
  // final -o with no name after it is no output name, and neither are the variable, error and unit
  // that follow the inputs.
  const std::vector<std::string> rows[] = {
      {"a;b"}, {"a\nb"}, {"-c", "a;b;"}, {"a;b", "-o"}, {"-q", "a;b", "depth", "0.5", "(m)"}};
  for (const auto& args : rows) {
    SCOPED_TRACE(Describe(args));
    TempDir work;
    ProgramResult result = RunProgram(work.path(), args);
    EXPECT_EQ(254, result.status);
    EXPECT_EQ("Must specify output name with multiple input files.\n", result.err);
    EXPECT_EQ("", result.out);
    // The inputs a and b do not exist either, so the refusal comes from the command line alone.
    EXPECT_TRUE(Entries(work.path()).empty());
  }
}

TEST(KrovnalCliTest, SeveralFileOutputsUnderOneNameAreRefused) {
  // The position of -o does not matter, and "stdout" counts as a name for -H and -n. The last row
  // has several inputs as well, but its output name satisfies that rule, so it ends with 253 and
  // not 254.
  const std::vector<std::string> rows[] = {
      {"-o", "out", "-ab", "x"},
      {"-c", "x", "-d", "-o", "out.csv"},
      {"-o", "stdout", "-Hn", "x"},
      {"-o", "run", "-kN", "a;b"},
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(Describe(args));
    TempDir work;
    ProgramResult result = RunProgram(work.path(), args);
    EXPECT_EQ(253, result.status);
    EXPECT_EQ("Must specify only one file output with an output name.\n", result.err);
    EXPECT_EQ("", result.out);
    EXPECT_TRUE(Entries(work.path()).empty());
  }
}

// Command lines the plan accepts are carried out: those whose outputs have a writer run to the end
// over (empty) inputs; the others are refused before anything is created.
struct PlannableRow {
  // `err` is the exact text expected on standard error, so an empty one means that nothing may be
  // written there.
  std::vector<std::string> args;
  int status;
  const char* err;
};

TEST(KrovnalCliTest, PlannableCommandLinesRun) {
  // One name may still serve some combinations that look like several outputs, such as -Hm, -kK
  // or, on standard output, -abcdljk. The only row refused here asks for every kind at once and
  // has no name after -o.
  const PlannableRow rows[] = {
      {{"x"}, 0, ""},
      {{"-ab", "x"}, 0, ""},
      {{"-o", "out", "-a", "x"}, 0, ""},
      {{"-o", "out", "-Hm", "x"}, 0, ""},
      {{"-o", "out", "-kK", "x"}, 0, ""},
      {{"-o", "out", "-k", "x"}, 0, ""},
      // With an output on standard output the messages go to standard error; quiet leaves the
      // line the JSON writer prints itself for an empty log.
      {{"-q", "-o", "stdout", "-abcdljk", "x"}, 0, "No Json file written\n"},
      {{"-q", "-o", "stdout", "-aH", "x"}, 0, "No HDF5 file written\n"},
      {{"-o", "out", "-J", "x", "depth", "0.5"}, 0, ""},
      {{"-o", "all", "a;b"}, 0, ""},
      {{"-abcdljkHnN", "x", "-o"}, 3, ""},
      {{"-P", "a", "-S", "-s", "garbage", "x", "depth", "0.5", "(m)"}, 0, ""},
      {{"-o", "out", "-c", "x", "depth", "0.5"}, 0, ""},
  };
  for (const PlannableRow& row : rows) {
    SCOPED_TRACE(Describe(row.args));
    TempDir work;
    // Every row gets the same four empty files, whichever it names, which gives the count below a
    // fixed value. "garbage" is among them because one row has it on its command line.
    for (const char* input : {"x", "a", "b", "garbage"}) {
      ASSERT_TRUE(testing_support::WriteFile(work.file(input), ""));
    }
    ProgramResult result = RunProgram(work.path(), row.args);
    EXPECT_EQ(row.status, result.status);
    EXPECT_EQ(row.err, result.err);
    if (row.status != 0) {
      // Only the four inputs are left, so the refused run created nothing. The number of files
      // after a successful run differs from row to row and is not checked.
      EXPECT_EQ(4u, Entries(work.path()).size());
    }
  }
}

TEST(KrovnalCliTest, RunLeavesNoPriorityListBehind) {
  TempDir work;
  ASSERT_TRUE(testing_support::WriteFile(work.file("x"), ""));
  // Runs inside the test process, because the static list could not be seen in a child. The paths
  // are therefore full ones: there is no change into the scratch directory.
  std::vector<std::string> texts{"krovnal", "-q", "-P", "a", "-o", work.file("out"), "-a",
                                 work.file("x")};
  std::vector<char*> argv;
  // The pointers lead into the strings of `texts`, which must not be changed in size or destroyed
  // before Run returns.
  for (std::string& text : texts) argv.push_back(&text[0]);
  // The closing null pointer is part of the argv convention but not of the count, which stays at
  // 8.
  argv.push_back(nullptr);
  EXPECT_EQ(0, Krovnal::Run(static_cast<int>(texts.size()), argv.data()));
  // -P a gave the run a list of its own. A pointer left here would carry over into whatever reads
  // a log next in this process.
  EXPECT_EQ(nullptr, FileLogReader::PriorityList_);
}

}  // namespace
