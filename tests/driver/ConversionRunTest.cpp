/*
 * Drives whole conversions inside the test process: arguments are parsed into a plan, a run
 * carries it out on small logs in a scratch directory, and the tests check the result code and the
 * files left behind. The slate and the message queue belong to the process, not to a run, so the
 * fixture flushes the queue before and after a test and clears the slate after it. A separate
 * table test only asks whether a plan can be carried out, without running it.
 */
#include "driver/ConversionRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Slate.h"
#include "driver/CommandLine.h"
#include "writers/FileLogWriter.h"
#include "dispatch/LogQueue.h"
#include "driver/RunPlan.h"
#include "support/LogBuilder.h"
#include "support/TempDir.h"

namespace {

using testing_support::FileExists;
using testing_support::LogBuilder;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// 2020-09-13T12:26:40Z, 12:28:20Z and 12:30:00Z.
const Timestamp T0(1600000000, 0);
const Timestamp T1(1600000100, 0);
const Timestamp T2(1600000200, 0);

// The argument pointers refer into the strings of `texts`, so that vector must not change once
// they are taken. The count passed leaves out the closing null pointer, as for main(): {"-c", "x"}
// gives 3, with the program name first.
bool Plan(const std::vector<std::string>& args, RunPlan& plan) {
  std::vector<std::string> texts{"krovnal"};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);
  return CommandLine::Parse(static_cast<int>(texts.size()), argv.data(), plan) ==
         CommandLine::PLANNED;
}

struct RefusalRow {
  std::vector<std::string> args;
  const char* refusal;  // null: the plan can be carried out
};

const RefusalRow REFUSAL_ROWS[] = {
    {{"x"}, nullptr},
    {{"-abdl", "x"}, nullptr},
    {{"-a", "x", "depth", "(m)"}, nullptr},
    {{"-l", "x", "depth", "0.5"}, nullptr},
    {{"-d", "x", "depth", "0.5"}, nullptr},
    {{"-c", "x"}, nullptr},
    {{"-ci", "x", "depth", "(cm)"}, nullptr},
    // Approximation errors thin the text, binary, CSV, HDF5 and JSON outputs.
    {{"x", "depth", "0.5"}, nullptr},
    {{"-b", "x", "depth", "1e-3"}, nullptr},
    {{"-c", "x", "depth", "0.5"}, nullptr},
    {{"-H", "x"}, nullptr},
    {{"-Hm", "x"}, nullptr},
    {{"-m", "x", "depth", "0.5", "(m)"}, nullptr},
    {{"-j", "x"}, nullptr},
    {{"-J", "x", "depth", "(m)"}, nullptr},
    {{"-J", "x", "depth", "0.5"}, nullptr},
    {{"-k", "x"}, nullptr},
    {{"-kK", "x", "depth", "0.5"}, nullptr},
    {{"-n", "x"}, nullptr},
    {{"-N", "x"}, nullptr},
    {{"-N", "x", "depth", "0.5"}, nullptr},
    {{"-n", "x", "depth", "0.5"}, nullptr},
    // Every output at once.
    {{"-NnkcmH", "x"}, nullptr},
    {{"-c", "x", "depth", "0.5", "-H"}, nullptr},
};

TEST(ConversionRunRefusalTest, RefusesOutputsWithoutAWriterYet) {
  // A null refusal asks for two things: the plan is accepted, and the refusal text stays empty.
  for (const RefusalRow& row : REFUSAL_ROWS) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    RunPlan plan;
    ASSERT_TRUE(Plan(row.args, plan));
    Str refusal;
    EXPECT_EQ(row.refusal == nullptr, ConversionRun::CanCarryOut(plan, refusal));
    EXPECT_STREQ(row.refusal == nullptr ? "" : row.refusal, refusal.cStr());
  }
}

// Runs in a scratch directory with quiet messages; the slate and the queue are left clean.
class ConversionRunTest : public ::testing::Test {
protected:
  void SetUp() override { LogQueue::FlushQueues(true); }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // `args` name files of the scratch directory as "@name".
  ConversionRun::Result Convert(std::vector<std::string> args) {
    for (std::string& arg : args) {
      // One argument can hold several marks: "@log;@gone" becomes two full paths joined by the
      // semicolon.
      for (size_t at = arg.find('@'); at != std::string::npos; at = arg.find('@', at)) {
        arg.replace(at, 1, dir_.path() + "/");
      }
    }
    args.insert(args.begin(), "-q");
    EXPECT_TRUE(Plan(args, plan_));
    ConversionRun run(plan_);
    return run.run();
  }

  // A log of Nav.depth under the given codes: one value per cycle at the given times.
  static std::string DepthLog(unsigned short nameCode, unsigned short elementCode,
                              unsigned short accessCode, const std::vector<Timestamp>& cycles) {
    // A value lies half a second after its cycle, and the values count up from 1.0, so two cycles
    // give 1.0 and 2.0. The codes are parameters so that two logs can hold the same variable under
    // different codes.
    LogBuilder log;
    log.version().name(nameCode, "Nav").element(elementCode, "Nav", "depth");
    log.accessor(accessCode, nameCode, elementCode);
    double value = 1.0;
    for (const Timestamp& cycle : cycles) {
      log.cycle(cycle).data(accessCode, cycle + Timespan(0, 500000), value);
      value += 1.0;
    }
    return log.bytes();
  }

  TempDir dir_;
  RunPlan plan_;
};

TEST_F(ConversionRunTest, ConvertsAndLeavesTheSlateEmpty) {
  ASSERT_TRUE(WriteFile(dir_.file("log"), DepthLog(1, 0x12, 1, {T0, T1})));
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"-o", "@out.asc", "@log"}));
  // The name carries the minutes of the first and last record, here 12:26:40 and 12:28:20.5, with
  // the seconds dropped.
  EXPECT_TRUE(FileExists(dir_.file("out_202009131226_202009131228.asc")));
  EXPECT_FALSE(Slate::DirectoryRead_);
  EXPECT_EQ(nullptr, Slate::GetDataAccess(1));
}

TEST_F(ConversionRunTest, MissingInputGivesItsResult) {
  ASSERT_TRUE(WriteFile(dir_.file("log"), DepthLog(1, 0x12, 1, {T0})));
  // The missing second input changes the result but does not stop the first from being converted
  // and its output from being dated.
  EXPECT_EQ(ConversionRun::RUN_INPUT_MISSING, Convert({"-o", "@out.asc", "@log;@gone"}));
  EXPECT_TRUE(FileExists(dir_.file("out_202009131226_202009131226.asc")));
}

TEST_F(ConversionRunTest, EmptyInputFileIsNoMissingInput) {
  ASSERT_TRUE(WriteFile(dir_.file("empty"), ""));
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"@empty"}));
  // Without a record there are no dates to add, so the output keeps its undated name.
  EXPECT_EQ("", ReadFile(dir_.file("empty.asc")));
}

// The first conversion meets both a directory that does not exist and a missing input, and the
// output failure is the one returned. The second must then succeed in the same process: a failure
// may not outlast its run.
TEST_F(ConversionRunTest, FailedOutputGivesItsResultAndAnEarlierFailureDoesNot) {
  ASSERT_TRUE(WriteFile(dir_.file("log"), DepthLog(1, 0x12, 1, {T0})));
  EXPECT_EQ(ConversionRun::RUN_OUTPUT_FAILED, Convert({"-o", "@none/out.asc", "@log;@gone"}));
  // The second conversion starts from a new plan, free of the first one's output name.
  RunPlan fresh;
  plan_ = fresh;
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"-O", "@log"}));
  EXPECT_TRUE(FileExists(dir_.file("log.asc")));
}

TEST_F(ConversionRunTest, InputThatPassesNothingKeepsTheSpanOfTheEarlierOnes) {
  ASSERT_TRUE(WriteFile(dir_.file("a"), DepthLog(1, 0x12, 1, {T0, T1})));
  // Directory records only: nothing timed reaches the outputs.
  LogBuilder directoryOnly;
  directoryOnly.version().name(1, "Nav");
  ASSERT_TRUE(WriteFile(dir_.file("b"), directoryOnly.bytes()));
  // The second input passes no record, so the end of the span must stay at 12:28 from the first.
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"-o", "@all.asc", "@a;@b"}));
  EXPECT_TRUE(FileExists(dir_.file("all_202009131226_202009131228.asc")));
}

TEST_F(ConversionRunTest, ChosenVariablesAreFoundAgainUnderTheNextInputsCodes) {
  ASSERT_TRUE(WriteFile(dir_.file("a"), DepthLog(1, 0x12, 1, {T0})));
  ASSERT_TRUE(WriteFile(dir_.file("b"), DepthLog(4, 0x30, 7, {T2})));
  // Codes 1, 0x12 and 1 of the first log become 4, 0x30 and 7 in the second, so the chosen
  // variable has to be looked up by name again for each input. With codes kept from the first log,
  // the line of 12:30:00 would be lost.
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"-O", "-o", "@all.asc", "@a;@b", "Nav.depth"}));
  EXPECT_EQ(
      "2020-09-13T12:26:40.50000Z,1600000000.50000 Nav-->Nav.depth=1.000000 m\n"
      "2020-09-13T12:30:00.50000Z,1600000200.50000 Nav-->Nav.depth=1.000000 m\n",
      ReadFile(dir_.file("all.asc")));
}

TEST_F(ConversionRunTest, EachInputFindsItsOwnCompanion) {
  ASSERT_TRUE(WriteFile(dir_.file("a"), DepthLog(1, 0x12, 1, {T0})));
  // The second log's directory lives in its companion only.
  LogBuilder directory;
  directory.version().name(2, "Nav").element(0x40, "Nav", "depth").accessor(3, 2, 0x40);
  LogBuilder records;
  records.accessor(3, 2, 0x40).cycle(T1).data(3, T1 + Timespan(0, 500000), 9.0);
  // What comes before the first zero byte is directory text; that byte starts the cycle record.
  // Cutting there leaves timed records that need the directory in b.dir to be decoded.
  const std::string recordBytes = records.bytes().substr(records.bytes().find('\0'));
  ASSERT_TRUE(WriteFile(dir_.file("b.dir"), directory.bytes()));
  ASSERT_TRUE(WriteFile(dir_.file("b"), recordBytes));
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"-O", "-o", "@all.asc", "@a;@b", "Nav.depth"}));
  EXPECT_EQ(
      "2020-09-13T12:26:40.50000Z,1600000000.50000 Nav-->Nav.depth=1.000000 m\n"
      "2020-09-13T12:28:20.50000Z,1600000100.50000 Nav-->Nav.depth=9.000000 m\n",
      ReadFile(dir_.file("all.asc")));
}

TEST_F(ConversionRunTest, DirectoryDumpWithRecordsCopiesTheDirectoryOnce) {
  const std::string log = DepthLog(1, 0x12, 1, {T0});
  ASSERT_TRUE(WriteFile(dir_.file("log"), log));
  EXPECT_EQ(ConversionRun::RUN_DONE, Convert({"-O", "-d", "-l", "@log"}));
  // The directory part of the log (everything before its first cycle), read ahead and written
  // with the header, as the dump alone is; the records read afterwards add nothing to it.
  EXPECT_EQ(log.substr(0, log.find('\0')), ReadFile(dir_.file("log.dir")));
}

}  // namespace
