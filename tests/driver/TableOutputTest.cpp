// Runs the built program on small logs and checks its CSV output (-c, -i, -h, -p, -o stdout) and
// the outputs thinned by approximation errors (-a, -b, -c), byte for byte against texts worked out
// here from the records of the logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogBuilder.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::Entries;
using testing_support::FileExists;
using testing_support::LogBuilder;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WithoutMessageTimes;
using testing_support::WriteFile;

// Cycles at 2020-09-13T12:26:40.25Z and each second after.
Timestamp Cycle(int n) { return Timestamp(1600000000 + n, 250000); }
Timestamp After(int n, unsigned micros) { return Cycle(n) + Timespan(0, micros); }

// Nav (1) writes Nav.depth (accessor 1) and Nav.speed (2); Ctd (2) writes Ctd.temp (3).
LogBuilder& Directory(LogBuilder& log) {
  return log.version()
      .name(1, "Nav")
      .name(2, "Ctd")
      .element(0x12, "Nav", "depth")
      .element(0x13, "Nav", "speed")
      .element(0x20, "Ctd", "temp")
      .accessor(1, 1, 0x12)
      .accessor(2, 1, 0x13)
      .accessor(3, 2, 0x20);
}

// Three cycles: depth in each, speed in the first, temperature in the second.
std::string ThreeCycles() {
  LogBuilder log;
  Directory(log)
      .cycle(Cycle(0))
      .data(1, After(0, 500000), 12.5)
      .data(2, After(0, 500000), 1.5)
      .cycle(Cycle(1))
      .data(1, After(1, 250000), 13.0)
      .data(3, After(1, 500000), 7.0)
      .cycle(Cycle(2))
      .data(1, After(2, 500000), 14.0);
  return log.bytes();
}

// Four cycles of depth: 10 m, 10.1 m, 10.2 m (on a line within 1 m), then 20 m.
std::string Dive() {
  LogBuilder log;
  Directory(log)
      .cycle(Cycle(0))
      .data(1, After(0, 500000), 10.0)
      .cycle(Cycle(1))
      .data(1, After(1, 250000), 10.1)
      .cycle(Cycle(2))
      .data(1, After(2, 500000), 10.2)
      .cycle(Cycle(3))
      .data(1, After(3, 250000), 20.0);
  return log.bytes();
}

class TableOutputTest : public ::testing::Test {
protected:
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFile(work_.file(name), bytes)) << name;
  }
  std::string Get(const std::string& name) const { return ReadFile(work_.file(name)); }
  // Runs quietly: a clean run prints nothing.
  ProgramResult Krovnal(std::vector<std::string> args) {
    args.insert(args.begin(), "-q");
    ProgramResult result = RunProgram(work_.path(), args);
    result.out = WithoutMessageTimes(result.out);
    return result;
  }

  TempDir work_;
};

TEST_F(TableOutputTest, RowPerCycleInTheRequestedUnits) {
  Put("log", ThreeCycles());
  const ProgramResult result = Krovnal({"-c", "log", "Nav.depth", "(cm)", "Ctd.temp"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ((std::vector<std::string>{"log", "log_202009131226_202009131226.csv"}),
            Entries(work_.path()));
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Ctd.temp\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,1250.000000 cm,nan\n"
      "2020-09-13T12:26:41.250Z,1600000001.250,1300.000000 cm,7.000000 m\n"
      "2020-09-13T12:26:42.250Z,1600000002.250,1400.000000 cm,7.000000 m\n",
      Get("log_202009131226_202009131226.csv"));
}

TEST_F(TableOutputTest, HiddenUnits) {
  Put("log", ThreeCycles());
  ASSERT_EQ(0, Krovnal({"-ch", "-O", "log", "Nav.depth", "Ctd.temp"}).status);
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Ctd.temp\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,12.500000,nan\n"
      "2020-09-13T12:26:41.250Z,1600000001.250,13.000000,7.000000\n"
      "2020-09-13T12:26:42.250Z,1600000002.250,14.000000,7.000000\n",
      Get("log.csv"));
}

TEST_F(TableOutputTest, InterpolatedRowAtEveryLoggedTime) {
  Put("log", ThreeCycles());
  ASSERT_EQ(0, Krovnal({"-c", "-i", "-O", "log", "Nav.depth", "Ctd.temp"}).status);
  // Nav.depth at 41.75 s lies a fifth of the way from 13 m (41.5 s) to 14 m (42.75 s).
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Ctd.temp\n"
      "2020-09-13T12:26:40.750Z,1600000000.750,12.500000 m,nan\n"
      "2020-09-13T12:26:41.500Z,1600000001.500,13.000000 m,nan\n"
      "2020-09-13T12:26:41.750Z,1600000001.750,13.200000 m,7.000000 m\n"
      "2020-09-13T12:26:42.750Z,1600000002.750,14.000000 m,7.000000 m\n"
      "2020-09-13T12:26:42.750Z,1600000002.750,14.000000 m,7.000000 m\n",
      Get("log.csv"));
}

TEST_F(TableOutputTest, WithoutNamedVariablesTheDirectoryGivesTheColumns) {
  Put("log", ThreeCycles());
  ASSERT_EQ(0, Krovnal({"-c", "-O", "log"}).status);
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth,Nav.speed,Ctd.temp\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,12.500000 m,1.500000 m,nan\n"
      "2020-09-13T12:26:41.250Z,1600000001.250,13.000000 m,1.500000 m,7.000000 m\n"
      "2020-09-13T12:26:42.250Z,1600000002.250,14.000000 m,1.500000 m,7.000000 m\n",
      Get("log.csv"));
  // -p keeps the variables of the named parents.
  ASSERT_EQ(0, Krovnal({"-c", "-O", "-p", "Ctd", "-o", "ctd.csv", "log"}).status);
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Ctd.temp\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,nan\n"
      "2020-09-13T12:26:41.250Z,1600000001.250,7.000000 m\n"
      "2020-09-13T12:26:42.250Z,1600000002.250,7.000000 m\n",
      Get("ctd.csv"));
}

TEST_F(TableOutputTest, TableOnStandardOutput) {
  Put("log", ThreeCycles());
  // Not quiet: the messages go to standard error, which leaves the table alone.
  const ProgramResult result = RunProgram(work_.path(), {"-c", "-o", "stdout", "log", "Nav.depth"});
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, result.err.find("Krovnal done."));
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,12.500000 m\n"
      "2020-09-13T12:26:41.250Z,1600000001.250,13.000000 m\n"
      "2020-09-13T12:26:42.250Z,1600000002.250,14.000000 m\n",
      result.out);
  EXPECT_EQ((std::vector<std::string>{"log"}), Entries(work_.path()));
}

TEST_F(TableOutputTest, SeveralInputsMakeOneTable) {
  Put("a", ThreeCycles());
  LogBuilder later;
  // The second input numbers Nav.depth differently.
  later.version().name(4, "Nav").element(0x30, "Nav", "depth").accessor(9, 4, 0x30);
  later.cycle(Cycle(10)).data(9, After(10, 500000), 3.0).cycle(Cycle(11));
  Put("b", later.bytes());
  ASSERT_EQ(0, Krovnal({"-c", "-O", "-o", "all.csv", "a;b", "Nav.depth"}).status);
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,12.500000 m\n"
      "2020-09-13T12:26:41.250Z,1600000001.250,13.000000 m\n"
      "2020-09-13T12:26:42.250Z,1600000002.250,14.000000 m\n"
      "2020-09-13T12:26:50.250Z,1600000010.250,3.000000 m\n"
      "2020-09-13T12:26:51.250Z,1600000011.250,3.000000 m\n",
      Get("all.csv"));
}

// ---------------------------------------------------------------------------------------------
// Approximation errors.

TEST_F(TableOutputTest, ThinnedTextKeepsThePointsWhereTheLineBreaks) {
  Put("log", Dive());
  ASSERT_EQ(0, Krovnal({"-a", "-O", "log", "Nav.depth", "1"}).status);
  // 10.1 m lies on the line from 10 m to 10.2 m; 20 m closes that line.
  EXPECT_EQ(
      "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav-->Nav.depth=10.000000 m\n"
      "2020-09-13T12:26:42.75000Z,1600000002.75000 Nav-->Nav.depth=10.200000 m\n"
      "2020-09-13T12:26:43.50000Z,1600000003.50000 Nav-->Nav.depth=20.000000 m\n",
      Get("log.asc"));
}

TEST_F(TableOutputTest, ThinnedTableHasARowPerCycleWithOutputStampedWithThatCycle) {
  Put("log", Dive());
  ASSERT_EQ(0, Krovnal({"-c", "-O", "log", "Nav.depth", "1"}).status);
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,10.000000 m\n"
      "2020-09-13T12:26:43.250Z,1600000003.250,20.000000 m\n",
      Get("log.csv"));
}

TEST_F(TableOutputTest, ThinnedBinaryLogReadsBackOnItsOwn) {
  Put("log", Dive());
  ASSERT_EQ(0, Krovnal({"-b", "-O", "-o", "thin.bin", "log", "Nav.depth", "1"}).status);
  const ProgramResult back = Krovnal({"-a", "-O", "-o", "back.asc", "thin.bin"});
  EXPECT_EQ(0, back.status);
  EXPECT_EQ("", back.out);  // no error while reading it
  // The writer's own directory (accessor code 0, the column), the cycle starts, and the kept
  // points in millisecond precision.
  EXPECT_EQ(
      "VERSION 8\n"
      "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle\n"
      "NAME 1 Nav\n"
      "ELEMENT 12 Nav.depth\n"
      "ACCESSOR <a code=0000 owner=0001 element=0012 universal=3FFF unitName=\"meter\" type=1F "
      "size=0008 rw=01\n"
      "2020-09-13T12:26:40.750Z,1600000000.750 Nav-->Nav.depth=10.000000 m\n"
      "2020-09-13T12:26:41.25000Z,1600000001.25000 started cycle\n"
      "2020-09-13T12:26:42.25000Z,1600000002.25000 started cycle\n"
      "2020-09-13T12:26:43.25000Z,1600000003.25000 started cycle\n"
      "2020-09-13T12:26:42.750Z,1600000002.750 Nav-->Nav.depth=10.200000 m\n"
      "2020-09-13T12:26:43.500Z,1600000003.500 Nav-->Nav.depth=20.000000 m\n",
      Get("back.asc"));
}

TEST_F(TableOutputTest, ThinnedOutputsOfSeveralInputsKeepTheLastPointsOfEach) {
  Put("a", Dive());
  LogBuilder later;
  later.version().name(4, "Nav").element(0x30, "Nav", "depth").accessor(9, 4, 0x30);
  later.cycle(Cycle(10)).data(9, After(10, 500000), 3.0).cycle(Cycle(11));
  Put("b", later.bytes());
  // The point of the second input is the last one: it is kept at the footer, named.
  ASSERT_EQ(0, Krovnal({"-a", "-O", "-o", "all.asc", "a;b", "Nav.depth", "1"}).status);
  EXPECT_EQ(
      "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav-->Nav.depth=10.000000 m\n"
      "2020-09-13T12:26:42.75000Z,1600000002.75000 Nav-->Nav.depth=10.200000 m\n"
      "2020-09-13T12:26:50.75000Z,1600000010.75000 Nav-->Nav.depth=3.000000 m\n",
      Get("all.asc"));
  // The row of the first input's last cycle holds its last point.
  ASSERT_EQ(0, Krovnal({"-c", "-O", "-o", "all.csv", "a;b", "Nav.depth", "1"}).status);
  EXPECT_EQ(
      "Timestamp,EpochSeconds,Nav.depth\n"
      "2020-09-13T12:26:40.250Z,1600000000.250,10.000000 m\n"
      "2020-09-13T12:26:43.250Z,1600000003.250,20.000000 m\n"
      "2020-09-13T12:26:51.250Z,1600000011.250,3.000000 m\n",
      Get("all.csv"));
}

}  // namespace
