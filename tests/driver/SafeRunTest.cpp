// Runs the built program as a user would, and under faults, and checks that a run destroys no
// input, never leaves an unfinished file under a finished name, keeps machine-read output clean
// and ends with a status that says what happened.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/LogBuilder.h"
#include "support/ProgramProcess.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::FileExists;
using testing_support::LogBuilder;
using testing_support::ProgramOptions;
using testing_support::ProgramProcess;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

// The cycles lie 100 seconds apart, so the last one starts at 12:30:00.25 and the minutes in the
// dated names differ, 1226 and 1230.
const Timestamp C0(1600000000, 250000);  // 2020-09-13T12:26:40.25Z
const Timestamp C1(1600000100, 250000);
const Timestamp C2(1600000200, 250000);
const Timespan HALF_SECOND(0, 500000);

// First and last record of the dive log, as they appear in dated names.
const std::string DIVE_DATES = "202009131226_202009131230";

// Nav writes its depth; three cycles, a repeated value and two syslog messages.
std::string DiveLog() {
  // Several tests compare two conversions of these bytes, so the log has to be the same on each
  // call: all its times are constants.
  LogBuilder log;
  // The directory comes first because later records refer to it by code: data of accessor 1 needs
  // the accessor, which in turn names element 0x12 of component 1.
  log.version().name(1, "Nav").name(2, "Mission").element(0x12, "Nav", "depth").accessor(1, 1, 0x12);
  log.cycle(C0).data(1, C0 + HALF_SECOND, 12.5).syslog(C0 + Timespan(2, 0), 1, Syslog::INFO, "hi");
  // This repeats the 12.5 of the cycle before; the record holds no value of its own, so it depends
  // on the earlier data record.
  log.cycle(C1).same(1, C1 + Timespan(0, 250000));
  log.syslog(C1 + Timespan(1, 0), 1, Syslog::ERROR, "low battery");
  log.cycle(C2).data(1, C2 + HALF_SECOND, 13.25);
  return log.bytes();
}

// A data tag of accessor 9, which no directory declares: the record does not frame.
const std::string UNKNOWN_ACCESSOR("\x94", 1);

// Message lines start with the time of the message; the rest of the line is kept.
std::string WithoutMessageTimes(const std::string& text) {
  // Group 1 takes the line break in front of the time and is put back, so lines do not run
  // together. Group 2 is the program's tag, which must follow the time:
  // "2020-09-13T12:26:40.250Z,1600000000.250 [Slate] x" becomes "[Slate] x", while a data line
  // that starts with a time but has no tag stays whole.
  static const std::regex TIME(R"((^|\n)\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,\d+\.\d{3} (\[(krovnal|Slate)\]))");
  return std::regex_replace(text, TIME, "$1$2");
}

// The lines of `text`.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final line break adds no empty line, but empty lines inside the text are kept: "a\n\nb\n"
  // gives "a", "" and "b". Empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class SafeRunTest : public ::testing::Test {
protected:
  // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFile(work_.file(name), bytes)) << name;
  }
  std::string Get(const std::string& name) const { return ReadFile(work_.file(name)); }
  // The program's result with the times of its messages removed.
  ProgramResult Krovnal(const std::vector<std::string>& args) {
    // Messages carry the time of the run, which differs from run to run; with it gone, tests can
    // compare whole streams exactly. Use RunProgram directly where the bytes must stay untouched.
    ProgramResult result = RunProgram(work_.path(), args);
    result.out = WithoutMessageTimes(result.out);
    result.err = WithoutMessageTimes(result.err);
    return result;
  }
  // The names in the scratch directory, sorted.
  std::vector<std::string> Entries() const {
    // readdir gives names in no set order, so they are sorted to compare with a fixed list. The
    // entries "." and ".." are left out.
    std::vector<std::string> names;
    DIR* dir = opendir(work_.path().c_str());
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every file of the scratch directory with its bytes.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> contents;
    for (const std::string& name : Entries()) contents[name] = Get(name);
    return contents;
  }
  // Waits (a few seconds at most) until `name` exists.
  bool AwaitFile(const std::string& name) const {
    for (int i = 0; i < 1000 && !FileExists(work_.file(name)); ++i) usleep(10000);
    return FileExists(work_.file(name));
  }

  // gtest builds a new fixture for each test, so no file carries over from one test to the next.
  // Plain names in the argument lists refer to files in here. Tests whose rows need a fresh start
  // make a TempDir of their own inside the loop.
  TempDir work_;
};

// ---------------------------------------------------------------------------------------------
// Machine-read output on standard output holds that output alone.

TEST_F(SafeRunTest, OutputsOnStandardOutputHoldTheOutputAlone) {
  Put("dive", DiveLog());
  for (const char* option : {"-a", "-b", "-d", "-l", "-c", "-j", "-J", "-K", "-k"}) {
    SCOPED_TRACE(option);
    // The same conversion into a file gives the expected bytes. It runs anew for each option and
    // replaces the "file" of the option before.
    ASSERT_EQ(0, Krovnal({"-q", "-O", option, "-o", "file", "dive"}).status);
    const ProgramResult result = Krovnal({option, "-o", "stdout", "dive"});
    EXPECT_EQ(0, result.status);
    // Exact equality is the point: one message or summary line mixed into the output would break
    // it. The messages of this run, which is not quiet, must therefore turn up on standard error.
    EXPECT_EQ(Get("file"), result.out);
    EXPECT_NE(std::string::npos, result.err.find("Krovnal done.\n"));
  }
  // The binary output read back alone gives the records of the log again.
  ProgramResult binary = RunProgram(work_.path(), {"-b", "-o", "stdout", "dive"});
  // The bytes come from RunProgram, not from Krovnal, so no text replacement has touched them
  // before they are read as a log.
  Put("copy.bin", binary.out);
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-o", "original.asc", "dive"}).status);
  const ProgramResult reread = Krovnal({"-O", "-o", "copy.asc", "copy.bin"});
  EXPECT_EQ(0, reread.status);
  EXPECT_EQ(std::string::npos, reread.out.find("ERROR"));
  // Both logs are turned into text and the texts compared, which checks the records and not how
  // the binary lays them out.
  EXPECT_EQ(Get("original.asc"), Get("copy.asc"));
}

// Lines that writers print themselves ("No Json file written") follow the run's messages.
TEST_F(SafeRunTest, WritersOwnLinesLeavePipedOutputAlone) {
  // A log of no bytes is a valid input: the run ends with 0, not with the status for damage.
  Put("empty", "");
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-j", "-o", "file", "empty", "Nav.depth"}).status);
  const ProgramResult result = Krovnal({"-q", "-j", "-o", "stdout", "empty", "Nav.depth"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(Get("file"), result.out);
  // The line comes out even with -q, so only its stream keeps it away from the piped Json.
  EXPECT_NE(std::string::npos, result.err.find("No Json file written\n"));
}

TEST_F(SafeRunTest, ErrorsOfAQuietRunGoToStandardErrorBesideAPipedOutput) {
  LogBuilder log;
  log.version().name(1, "Nav").element(0x12, "Nav", "depth").accessor(1, 1, 0x12);
  // The stray byte sits between a good cycle record and a good data record, so the reader has to
  // skip exactly one byte and find its place again.
  log.cycle(C0).raw(UNKNOWN_ACCESSOR);
  char after[16];  // where the stream is once the stray tag is read
  // The size has to be taken here, before the next record is added. It is printed in upper-case
  // hex like the program's message: a size of 26 gives "1A".
  std::snprintf(after, sizeof after, "%zX", log.size());
  log.data(1, C0 + HALF_SECOND, 1.0);
  Put("damaged", log.bytes());
  // Status 4 does not mean that the output is missing: the records around the stray byte are
  // written, and the file serves as the expected text below.
  ASSERT_EQ(4, Krovnal({"-q", "-O", "-o", "file.asc", "damaged"}).status);
  const ProgramResult result = Krovnal({"-q", "-o", "stdout", "damaged"});
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(Get("file.asc"), result.out);
  // The whole stream is compared, so the quiet run may print its three errors and nothing else.
  EXPECT_EQ("[krovnal](ERROR): No DataAccessor found for code 0x9\n"
            "[krovnal](ERROR): inStream at 0x" + std::string(after) + "\n"
            "[krovnal](ERROR): Skipped 1 bytes that hold no record in damaged\n",
            result.err);
}

TEST_F(SafeRunTest, FullStandardOutputIsReportedOnStandardError) {
  Put("dive", DiveLog());
  ProgramOptions options;
  // Linux fails each write to this device with "No space left on device", so the run meets a full
  // disk without filling one.
  options.output = "/dev/full";
  ProgramProcess program(work_.path(), {"-b", "-o", "stdout", "dive"}, options);
  const ProgramResult result = program.wait();
  EXPECT_EQ(3, result.status);
  EXPECT_NE(std::string::npos,
            WithoutMessageTimes(result.err)
                .find("[krovnal](ERROR): Could not write output file standard output: No space "
                      "left on device\n"));
}

// ---------------------------------------------------------------------------------------------
// No input is ever destroyed.

struct InputRow {
  std::vector<std::string> args;
  // Only the text after the "[krovnal](ERROR): " tag, which the check puts in front.
  std::string refusal;  // the ERROR message
};

TEST_F(SafeRunTest, OutputsThatAreInputsAreRefusedAndTheInputsStayAsTheyAre) {
  const std::string dive = DiveLog();
  // Comparing names would not be enough. "./v" is another spelling of v and "hard" another link to
  // it; v.dir is not named by the user at all; s0005 and "both" do not exist yet, but belong to a
  // series or are named as an input. The last row expects status 3 although one of its inputs is
  // missing.
  const InputRow rows[] = {
      {{"-o", "v", "v"}, "Could not create output file v: it is the input v"},
      {{"-b", "-o", "v", "v"}, "Could not create output file v: it is the input v"},
      {{"-d", "-o", "v", "v"}, "Could not create output file v: it is the input v"},
      {{"-l", "-o", "./v", "v"}, "Could not create output file ./v: it is the input v"},
      {{"-o", "hard", "v"}, "Could not create output file hard: it is the input v"},
      {{"-d", "v"}, "Could not create output file v.dir: it is v.dir, the directory file of the "
                    "input v"},
      {{"-b", "-o", "s0001", "s"}, "Could not create output file s0001: it is a file of the "
                                   "input s"},
      {{"-o", "s0005", "s0000"}, "Could not create output file s0005: it is a file of the input s"},
      {{"-o", "s", "s0000"}, "Could not create output file s: it is the input s"},
      {{"-o", "both", "v;both"}, "Could not create output file both: it is the input both"},
  };
  for (const InputRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    // A new directory for each row, so that damage done by one row cannot hide or cause a failure
    // in the next.
    TempDir work;
    for (const char* name : {"v", "s0000", "s0001"}) ASSERT_TRUE(WriteFile(work.file(name), dive));
    ASSERT_TRUE(WriteFile(work.file("v.dir"), "*v 0008\n"));
    // A hard link shares the data of v: writing through "hard" would change v as well.
    ASSERT_EQ(0, link(work.file("v").c_str(), work.file("hard").c_str()));
    // The copy is taken before the run and holds the bytes, so a file that was emptied, rewritten
    // or removed shows up as a difference.
    const std::map<std::string, std::string> before = [&] {
      std::map<std::string, std::string> files;
      for (const char* name : {"v", "s0000", "s0001", "v.dir", "hard"}) {
        files[name] = ReadFile(work.file(name));
      }
      return files;
    }();
    ProgramResult result = RunProgram(work.path(), row.args);
    EXPECT_EQ(3, result.status);
    EXPECT_NE(std::string::npos,
              WithoutMessageTimes(result.out).find("[krovnal](ERROR): " + row.refusal + "\n"))
        << result.out;
    for (const auto& file : before) EXPECT_EQ(file.second, ReadFile(work.file(file.first))) << file.first;
  }
}

TEST_F(SafeRunTest, TheOtherOutputsGoOnBesideARefusedOne) {
  Put("dive", DiveLog());
  Put("dive.dir", "*v 0008\n");
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-o", "plain.asc", "dive"}).status);
  // -a and -d together: dive.dir is the directory file of the input and is refused, while dive.asc
  // has nothing against it. The status is 3 although one output is complete.
  const ProgramResult result = Krovnal({"-O", "-ad", "dive"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ("*v 0008\n", Get("dive.dir"));
  EXPECT_EQ(Get("plain.asc"), Get("dive.asc"));
}

TEST_F(SafeRunTest, DirectoryDumpHoldsTheCompanionsRecordsToo) {
  Put("dive", DiveLog());
  // The companion names a component that the log's own directory does not.
  Put("dive.dir", "*v 0008\n*n code=0007 name=\"Sonar\"\n");
  // The dump needs another name than dive.dir, which is an input here and would be refused.
  const ProgramResult result = Krovnal({"-d", "-o", "dump.dir", "dive"});
  EXPECT_EQ(0, result.status);
  const std::vector<std::string> lines = Lines(Get("dump.dir"));
  // Code 0007 comes from the companion and 0001 from the log. Each line is looked up on its own,
  // so their order in the dump does not matter.
  for (const char* line : {"*v 0008", "*n code=0007 name=\"Sonar\"", "*n code=0001 name=\"Nav\"",
                           "*e code=0012 elementURI=\"Nav.depth\" type=00"}) {
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
  }
  EXPECT_EQ("*v 0008\n*n code=0007 name=\"Sonar\"\n", Get("dive.dir"));
}

// ---------------------------------------------------------------------------------------------
// A missing input does not wipe an earlier conversion.

TEST_F(SafeRunTest, MissingInputLeavesEarlierOutputsUntouched) {
  // No row has a dive log to read. The rows cover default names, a name given with -o, several
  // outputs at once and two missing inputs.
  const std::vector<std::string> rows[] = {
      {"-O", "dive"}, {"-O", "-b", "dive"}, {"-o", "dive.asc", "dive"}, {"-O", "-al", "dive"},
      {"-O", "-d", "dive"}, {"-o", "dive.asc", "dive;gone"}};
  for (const auto& args : rows) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir work;
    for (const char* name : {"dive.asc", "dive.bin", "dive.log", "dive.dir"}) {
      // Each text holds its own file name, so contents that ended up under a wrong name would be
      // noticed too.
      ASSERT_TRUE(WriteFile(work.file(name), std::string("earlier ") + name));
    }
    const ProgramResult result = RunProgram(work.path(), args);
    EXPECT_EQ(2, result.status);
    EXPECT_NE(std::string::npos, result.out.find("[krovnal](ERROR): Could not open input dive\n"));
    // All four files are checked for each row, also those that its options do not ask for.
    for (const char* name : {"dive.asc", "dive.bin", "dive.log", "dive.dir"}) {
      EXPECT_EQ(std::string("earlier ") + name, ReadFile(work.file(name)));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Nothing unfinished looks finished.

TEST_F(SafeRunTest, OutputThatCouldNotBeWrittenIsKeptAsPartialWithoutDates) {
  LogBuilder log;
  log.version().name(1, "Nav").element(0x12, "Nav", "depth").accessor(1, 1, 0x12);
  log.cycle(C0).data(1, C0 + HALF_SECOND, 12.5).syslog(C0 + Timespan(2, 0), 1, Syslog::INFO, "hi");
  log.cycle(C2);
  // A depth line takes more than 60 bytes of text, so 100 of them pass the limit of 4096 below.
  // The single syslog message stays far under it, which lets one output fail and the other succeed
  // in the same run.
  for (int i = 0; i < 100; ++i) log.data(1, C2 + Timespan(0, 1000 * i), i);
  Put("dive", log.bytes());
  // An earlier good conversion of the same data keeps its dated name.
  Put("dive_" + DIVE_DATES + ".asc", "earlier");
  ProgramOptions options;
  options.fileSizeLimit = 4096;  // the text outgrows it, the syslog text does not
  ProgramProcess program(work_.path(), {"-al", "dive"}, options);
  const ProgramResult result = program.wait();
  EXPECT_EQ(3, result.status);
  const std::string out = WithoutMessageTimes(result.out);
  EXPECT_NE(std::string::npos, out.find("[krovnal](ERROR): Could not write output file dive.asc: "
                                        "File too large\n"));
  EXPECT_NE(std::string::npos,
            out.find("[krovnal](ERROR): Output file dive.asc is incomplete: kept as "
                     "dive.asc.partial\n"));
  EXPECT_EQ("earlier", Get("dive_" + DIVE_DATES + ".asc"));
  // The partial file keeps what fitted, up to the very limit, instead of being removed.
  EXPECT_EQ(4096u, Get("dive.asc.partial").size());
  EXPECT_FALSE(FileExists(work_.file("dive.asc")));
  // The syslog text was written completely and is dated.
  std::vector<std::string> entries = Entries();
  // A name that ends in ".log" but is not "dive.log" must be the dated one; "dive.log.partial"
  // ends differently and would not count.
  EXPECT_NE(entries.end(), std::find_if(entries.begin(), entries.end(), [](const std::string& n) {
              return n.size() > 4 && n.compare(n.size() - 4, 4, ".log") == 0 && n != "dive.log";
            }));
}

TEST_F(SafeRunTest, InterruptedRunClosesItsOutputsAsPartialFiles) {
  const std::string log = DiveLog();
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    TempDir work;
    ASSERT_EQ(0, mkfifo(work.file("pipe").c_str(), 0644));
    // The program has to be running before the pipe is opened for writing: that open blocks until
    // there is a reader.
    ProgramProcess program(work.path(), {"-al", "pipe"});
    // The outputs are created before the input is opened: the run is ready for a stop.
    for (int i = 0; i < 1000 && !FileExists(work.file("pipe.asc")); ++i) usleep(10000);
    ASSERT_TRUE(FileExists(work.file("pipe.asc")));
    const int writer = open(work.file("pipe").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(ssize_t(log.size()), write(writer, log.data(), log.size()));
    // The writer stays open: only the signal can end the reading.
    ASSERT_TRUE(program.signal(signalNumber));
    const ProgramResult result = program.wait();
    // Closing has to wait until the program has ended. An earlier close would end the input by
    // itself, and the run could finish normally without the signal.
    close(writer);
    // The shell's convention for a run ended by a signal: 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(128 + signalNumber, result.status);
    EXPECT_FALSE(FileExists(work.file("pipe.asc")));
    EXPECT_FALSE(FileExists(work.file("pipe.log")));
    EXPECT_TRUE(FileExists(work.file("pipe.asc.partial")));
    EXPECT_TRUE(FileExists(work.file("pipe.log.partial")));
    const std::string name = signalNumber == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_EQ("Interrupted by " + name + ": stopped reading; the outputs are incomplete.\n",
              result.err);
    const std::string out = WithoutMessageTimes(result.out);
    EXPECT_NE(std::string::npos,
              out.find("[krovnal](ERROR): Output file pipe.asc is incomplete: kept as "
                       "pipe.asc.partial\n"));
    // An interrupted run must not print the line that closes a completed one.
    EXPECT_EQ(std::string::npos, out.find("Krovnal done."));
  }
}

// ---------------------------------------------------------------------------------------------
// Inputs are read once.

TEST_F(SafeRunTest, PipeAndStandardInputConvertLikeAFile) {
  const std::string log = DiveLog();
  Put("file", log);
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-o", "file.asc", "file"}).status);
  ASSERT_EQ(0, mkfifo(work_.file("pipe").c_str(), 0644));
  {
    ProgramProcess program(work_.path(), {"-q", "-O", "-o", "pipe.asc", "pipe"});
    // Blocks until the program opens its end, so no separate wait is needed.
    const int writer = open(work_.file("pipe").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(ssize_t(log.size()), write(writer, log.data(), log.size()));
    // The close gives the program its end of input; without it, wait() below would not return.
    close(writer);
    EXPECT_EQ(0, program.wait().status);
  }
  EXPECT_EQ(Get("file.asc"), Get("pipe.asc"));
  ProgramOptions options;
  // Standard input is the log itself, and the program reaches it through an ordinary path,
  // /dev/stdin.
  options.input = work_.file("file");
  ProgramProcess program(work_.path(), {"-q", "-O", "-o", "stdin.asc", "/dev/stdin"}, options);
  EXPECT_EQ(0, program.wait().status);
  EXPECT_EQ(Get("file.asc"), Get("stdin.asc"));
}

TEST_F(SafeRunTest, DirectoryDumpOfAPipe) {
  const std::string log = DiveLog();
  Put("file", log);
  // The text and the dump are made by separate runs on a plain file, so neither can influence the
  // other. They are the expected results for the pipe.
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-o", "plain.asc", "file"}).status);
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-d", "file"}).status);
  ASSERT_EQ(0, mkfifo(work_.file("pipe").c_str(), 0644));
  // Runs the program and feeds the log through the pipe once. The program starts first, since
  // opening for writing waits for a reader, and the pipe is closed before wait() so that the
  // reading can end.
  auto feed = [&](const std::vector<std::string>& args) {
    ProgramProcess program(work_.path(), args);
    const int writer = open(work_.file("pipe").c_str(), O_WRONLY);
    // EXPECT instead of ASSERT, because the lambda returns a value and ASSERT needs a function
    // that returns nothing.
    EXPECT_GE(writer, 0);
    EXPECT_EQ(ssize_t(log.size()), write(writer, log.data(), log.size()));
    close(writer);
    ProgramResult result = program.wait();
    result.out = WithoutMessageTimes(result.out);
    return result;
  };
  // Alone, the dump is the pipe's only reading.
  EXPECT_EQ(0, feed({"-q", "-O", "-d", "pipe"}).status);
  EXPECT_EQ(Get("file.dir"), Get("pipe.dir"));
  // The dump of the first run has to go, or the check below that the refused one was not created
  // would find it.
  std::remove(work_.file("pipe.dir").c_str());
  // Beside another output it would need a second reading: it is refused, the text is written.
  const ProgramResult both = feed({"-q", "-O", "-d", "-a", "pipe"});
  EXPECT_EQ(3, both.status);
  // With -q the refusal is all that the run prints. It is on standard output, as no converted data
  // goes there.
  EXPECT_EQ("[krovnal](ERROR): Could not create output file pipe.dir: the input pipe can be read "
            "only once, and the directory dump beside other outputs reads it twice\n",
            both.out);
  EXPECT_FALSE(FileExists(work_.file("pipe.dir")));
  // The refusal must not use up the pipe: its single reading is left for the text, which is
  // complete.
  EXPECT_EQ(Get("plain.asc"), Get("pipe.asc"));
}

// ---------------------------------------------------------------------------------------------
// Arguments that cannot mean what was typed.

struct ArgumentRow {
  std::vector<std::string> args;
  // The whole of standard error, not a part of it.
  const char* err;
};

TEST_F(SafeRunTest, ArgumentsThatCannotMeanWhatWasTypedAreRefusedBeforeAnything) {
  // A date without a time is refused like plain garbage, and so is a time of the right shape whose
  // fields are out of range, such as month 13.
  const ArgumentRow rows[] = {
      {{"-s", "garbage", "dive"}, "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"garbage\".\n"},
      {{"-s", "2024-05-14", "dive"},
       "Option -s needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-05-14\".\n"},
      {{"-e", "2024-13-45T25:61:61", "dive"},
       "Option -e needs a time YYYY-MM-DDTHH:MM:SS.SS, not \"2024-13-45T25:61:61\".\n"},
      {{"-a", "dive", "Nav.depth", "(furlong)"},
       "Unit \"furlong\" of Nav.depth is not a known unit.\n"},
      {{"-d", "-o", "both.dir", "dive;dive"},
       "Option -d writes the directory of a single input; several inputs were named.\n"},
  };
  // One log serves all rows, since a refused run may not change the directory. It is a good log,
  // so the refusal can only come from the arguments.
  Put("dive", DiveLog());
  for (const ArgumentRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const ProgramResult result = Krovnal(row.args);
    EXPECT_EQ(251, result.status);
    EXPECT_EQ(row.err, result.err);
    EXPECT_EQ("", result.out);
    // The log is still the only entry: the arguments are checked before an output is created.
    EXPECT_EQ((std::vector<std::string>{"dive"}), Entries());
  }
}

// ---------------------------------------------------------------------------------------------
// Damaged input is not reported as success.

TEST_F(SafeRunTest, TextGivenAsALogEndsWithTheDamagedStatusAndFewMessages) {
  std::string text;
  // The lines take 22 to 24 bytes, 9490 in all, so the skipped count checked below has to lie
  // between 4746 and 9490.
  for (int i = 0; i < 400; ++i) text += "Line " + std::to_string(i) + " of some notes.\n";
  Put("notes", text);
  const ProgramResult result = Krovnal({"-O", "notes"});
  EXPECT_EQ(4, result.status);
  std::string summary;
  // The summary is cut from the text and handed back separately, so the last lines left are the
  // run's own messages.
  const std::vector<std::string> lines = Lines(testing_support::WithoutSummary(result.out, &summary));
  // Three lines are needed before the checks below count back from the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("Krovnal done.", lines.back());
  const std::regex skipped(R"(\[krovnal\]\(ERROR\): Skipped (\d+) bytes that hold no record in notes)");
  std::smatch match;
  // The match points into the string it was made from, so it is taken on the element of `lines`,
  // which lives to the end of the test, and not on a temporary.
  ASSERT_TRUE(std::regex_match(lines[lines.size() - 2], match, skipped)) << lines[lines.size() - 2];
  EXPECT_GT(std::stoul(match[1].str()), text.size() / 2);
  EXPECT_LE(std::stoul(match[1].str()), text.size());
  // The summary gives the same count.
  EXPECT_NE(std::string::npos,
            summary.find("  Input notes: 0 records read, " + match[1].str() + " bytes skipped\n"))
      << summary;
  EXPECT_TRUE(std::regex_match(lines[lines.size() - 3],
                               std::regex(R"(\[krovnal\]\(ERROR\): Left out \d+ repeated messages while reading notes)")))
      << lines[lines.size() - 3];
  // No kind of message (its numbers aside) is shown more than five times.
  std::map<std::string, int> kinds;
  for (const std::string& line : lines) {
    // Numbers are removed so that messages differing only in a position or count fall together:
    // "inStream at 0x1A" and "inStream at 0x2F" are one kind. The hex form stands first, or "0x1A"
    // would leave "xA" behind.
    ++kinds[std::regex_replace(line, std::regex(R"(0x[0-9A-Fa-f]+|[0-9])"), "")];
  }
  for (const auto& kind : kinds) EXPECT_LE(kind.second, 5) << kind.first;
  // A bound on the whole output, for the case of many kinds of message with a few lines each.
  EXPECT_LT(result.out.size(), 8000u);
}

TEST_F(SafeRunTest, LogCutInsideARecordEndsWithTheDamagedStatus) {
  const std::string log = DiveLog();
  Put("cut", log.substr(0, log.size() - 3));  // the last value loses three of its eight bytes
  const ProgramResult result = Krovnal({"-O", "cut"});
  EXPECT_EQ(4, result.status);
  // Nine bytes: the five that are left of the value and the four in front of them in the same
  // record. The record is skipped as a whole, not read with a short value.
  EXPECT_NE(std::string::npos,
            result.out.find("[krovnal](ERROR): Skipped 9 bytes that hold no record in cut\n"));
  EXPECT_NE(std::string::npos, result.out.find(" records read, 9 bytes skipped\n"));
}

TEST_F(SafeRunTest, DamageRanksBelowMissingInputsAndFailedOutputs) {
  LogBuilder log;
  log.version().name(1, "Nav").element(0x12, "Nav", "depth").accessor(1, 1, 0x12);
  log.cycle(C0).raw(UNKNOWN_ACCESSOR).data(1, C0 + HALF_SECOND, 1.0);
  Put("damaged", log.bytes());
  // The log is damaged in all three runs, so each status shows which problem wins: a missing input
  // gives 2 and an output that cannot be created gives 3.
  EXPECT_EQ(2, Krovnal({"-q", "-o", "out.asc", "damaged;gone"}).status);
  EXPECT_EQ(3, Krovnal({"-q", "-o", "nodir/out.asc", "damaged"}).status);
  // Damage alone gives 4, which shows that the two statuses above really took its place.
  EXPECT_EQ(4, Krovnal({"-q", "-o", "out.asc", "damaged"}).status);
}

// ---------------------------------------------------------------------------------------------
// The directory dump beside other outputs.

TEST_F(SafeRunTest, DumpBesideOtherOutputsLeavesTheirRecordsAsTheyAre) {
  // The depth's first record repeats a value before any was set; the last value is 9.
  LogBuilder log;
  log.version().name(1, "Nav").element(0x12, "Nav", "depth").accessor(1, 1, 0x12);
  // The dump beside other outputs reads the log twice. If values stayed from the first reading,
  // the repeated value at the start would come out as 9 and not as unset.
  log.cycle(C0).same(1, C0 + HALF_SECOND).cycle(C1).data(1, C1 + HALF_SECOND, 9.0);
  Put("dive", log.bytes());
  for (const char* option : {"-a", "-b"}) {
    SCOPED_TRACE(option);
    ASSERT_EQ(0, Krovnal({"-q", "-O", option, "-o", "alone", "dive"}).status);
    ASSERT_EQ(0, Krovnal({"-q", "-O", option, "-d", "dive"}).status);
    // The second run has no -o, so its output is named after the log: dive.asc for -a and dive.bin
    // for -b.
    const std::string converted = Get(std::string("dive.") + (option[1] == 'a' ? "asc" : "bin"));
    // The same records, the directory records and the repeated value before any was set included.
    EXPECT_EQ(Get("alone"), converted);
    // A dive.dir left here would count as the directory file of the input in the next round, and
    // its dump would be refused.
    std::remove(work_.file("dive.dir").c_str());
  }
  // Not the log's last value: the element holds none yet.
  EXPECT_NE(std::string::npos,
            Get("dive.asc").find("2020-09-13T12:26:40.75000Z,1600000000.75000 Nav-->Nav.depth=nan m\n"));
}

}  // namespace
