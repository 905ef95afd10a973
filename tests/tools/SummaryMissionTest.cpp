// The summary that ends a run, checked against what the generator says it wrote: a numbered series
// read across its files up to a gap that ends it (the file beyond it named as not reached), the
// records read and written, the rows of a table, the span of the data, and the names asked for
// that matched nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/DirectoryEntry.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WithoutMessageTimes;
using testing_support::WithoutSummary;

constexpr char START[] = "2024-05-14T15:00:00";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class SummaryMissionTest : public ::testing::Test {
protected:
  MissionStats Generate(std::vector<std::string> args, const std::string& output) {
    args.insert(args.begin(), "krovnal_genmission");
    args.push_back(output);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    MissionOptions options;
    Str error;
    EXPECT_TRUE(MissionOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error))
        << error.cStr();
    MissionGenerator generator(options);
    EXPECT_TRUE(generator.run(error)) << error.cStr();
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
    return generator.getStats();
  }

  // Runs the program in the scratch directory; the summary's lines (without "Summary:").
  std::vector<std::string> Summary(const std::vector<std::string>& args, int status = 0) {
    const ProgramResult result = RunProgram(dir_.path(), args);
    EXPECT_EQ(status, result.status) << result.out << result.err;
    std::string summary;
    const std::string rest = WithoutSummary(WithoutMessageTimes(result.out), &summary);
    EXPECT_EQ("Krovnal done.", Lines(rest).back());
    std::vector<std::string> lines = Lines(summary);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      EXPECT_EQ("Summary:", lines.front());
      lines.erase(lines.begin());
    }
    return lines;
  }

  // The times of the first and the last record line of a text rendering.
  static void SpanOfText(const std::string& text, double& first, double& last) {
    static const std::regex RECORD(R"(^\d{4}-\d\d-\d\dT[0-9:.]+Z,(\d+\.\d+) .*)");
    first = last = NAN;
    for (const std::string& line : Lines(text)) {
      std::smatch match;
      if (!std::regex_match(line, match, RECORD)) continue;
      if (std::isnan(first)) first = std::stod(match[1].str());
      last = std::stod(match[1].str());
    }
  }

  TempDir dir_;
};

TEST_F(SummaryMissionTest, SeriesUpToAGapIntoTextAndSyslogOutputs) {
  const MissionStats wrote =
      Generate({"--duration", "120", "--split", "4", "--start", START}, dir_.file("run"));
  ASSERT_EQ(4u, wrote.files);
  // A file 26 numbers on: the reader gives up after twenty missing ones.
  Generate({"--duration", "10", "--start", START}, dir_.file("run0030"));

  const std::vector<std::string> lines = Summary({"-O", "-al", "run"});
  // The later files repeat the directory, which yields no entries a second time.
  const size_t records = wrote.versionRecords + wrote.directory.names +
                         wrote.directory.elements + wrote.directory.accessors +
                         wrote.dataRecords + wrote.eventRecords() + wrote.syslogRecords();
  const std::string r = std::to_string(records);
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("  Input run: " + r + " records read from 4 files (run0000 to run0003), 0 bytes skipped",
            lines[0]);
  EXPECT_EQ("  Input run: not reached after a gap: run0030", lines[1]);
  EXPECT_EQ("  Output run.log: " + std::to_string(wrote.syslogRecords()) + " records written",
            lines[2]);
  EXPECT_EQ(Lines(ReadFile(dir_.file("run.log"))).size(), wrote.syslogRecords());
  EXPECT_EQ("  Output run.asc: " + r + " records written", lines[3]);
  // The span is that of the records rendered.
  double first = NAN;
  double last = NAN;
  SpanOfText(ReadFile(dir_.file("run.asc")), first, last);
  std::smatch span;
  ASSERT_TRUE(std::regex_match(lines[4], span, std::regex(R"(  Data from (\S+) to (\S+))")))
      << lines[4];
  EXPECT_NEAR(first, Timestamp(span[1].str().c_str()).asDouble(), 0.001);
  EXPECT_NEAR(last, Timestamp(span[2].str().c_str()).asDouble(), 0.001);
  EXPECT_GT(last - first, 100.0);
}

TEST_F(SummaryMissionTest, TableRowsAndNamesThatMatchNothing) {
  Generate({"--duration", "60", "--start", START}, dir_.file("slate"));
  std::vector<std::string> lines =
      Summary({"-O", "-c", "-o", "table.csv", "-r", "Survey", "-P", "c", "slate",
               "Navigation.heading", "Nav.dpth"});
  const size_t rows = Lines(ReadFile(dir_.file("table.csv"))).size() - 1;  // less the header
  ASSERT_GT(rows, 100u);
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("  Output table.csv: " + std::to_string(rows) + " rows written", lines[1]);
  EXPECT_EQ(0u, lines[2].find("  Data from 2024-05-14T15:00:")) << lines[2];
  // A variable of the log and the running component are found; the rest are named.
  EXPECT_EQ("  Variable Nav.dpth matched nothing", lines[3]);
  EXPECT_EQ("  Priority stem Courier of -P matched nothing", lines[4]);

  lines = Summary({"-O", "-c", "-o", "table.csv", "-r", "Survy", "slate", "Navigation.heading"});
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("  Output table.csv: 0 rows written", lines[1]);
  EXPECT_EQ("  No records passed to the outputs", lines[2]);
  EXPECT_EQ("  Component Survy of -r matched nothing", lines[3]);
}

TEST_F(SummaryMissionTest, QuietRunHasNoSummary) {
  Generate({"--duration", "10", "--start", START}, dir_.file("slate"));
  const ProgramResult result = RunProgram(dir_.path(), {"-q", "-O", "slate"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
}

}  // namespace
