// Generated missions converted by the program into its CSV table (-c, -i, -p, -o stdout) and into
// outputs thinned by approximation errors, each checked against another output of the same log:
// the interpolated table against the text rendering of its variables, the thinned table against
// the table of every cycle, the thinned binary log read back on its own against the thinned text.
// Python's csv module (and pandas, where it is installed) must read the table of every variable.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/DirectoryEntry.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

// The lines of `text`, without their line feeds.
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

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// One data line of the text output: "<time>,<seconds> <owner><arrow><element>=<value> <unit>".
struct DataLine {
  double seconds;
  std::string element;
  std::string value;  // the value's text
  std::string body;   // everything after the time
};

std::vector<DataLine> DataLines(const std::string& text) {
  std::vector<DataLine> lines;
  for (const std::string& line : Lines(text)) {
    const size_t comma = line.find(',');
    const size_t blank = line.find(' ');
    size_t arrow = line.find("==>");
    if (arrow == std::string::npos) arrow = line.find("-->");
    const size_t equals = line.find('=', arrow + 3);
    if (comma == std::string::npos || blank == std::string::npos || arrow == std::string::npos ||
        equals == std::string::npos) {
      continue;  // directory entries, cycle starts, syslog lines
    }
    const size_t unit = line.find(' ', equals);
    lines.push_back(DataLine{std::strtod(line.c_str() + comma + 1, nullptr),
                             line.substr(arrow + 3, equals - arrow - 3),
                             line.substr(equals + 1, unit - equals - 1), line.substr(blank + 1)});
  }
  return lines;
}

// What a Python script printed, and its exit status.
struct PythonResult {
  int status;
  std::string out;
};

// The system's interpreter, for which scripts/setup installs the modules; any other on the path
// otherwise.
std::string Python() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

bool HasPython(const char* module) {
  const std::string command = Python() + " -c 'import " + module + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

PythonResult RunPython(const TempDir& dir, const std::string& script, const std::string& file) {
  const std::string scriptFile = dir.file("check.py");
  WriteFile(scriptFile, script);
  const std::string command = Python() + " " + scriptFile + " " + file + " 2>&1";
  PythonResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, count);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Reads the table as a spreadsheet program would: every row as many fields as the header, the
// times ascending and each time text matching its seconds (each is rounded to milliseconds on its
// own, so that a time at half a millisecond may differ by one). Prints "rows columns".
const char* const CSV_CHECK = R"(import csv, sys, datetime
with open(sys.argv[1], newline='', encoding='latin-1') as table:
    rows = list(csv.reader(table))
header, body = rows[0], rows[1:]
assert header[:2] == ['Timestamp', 'EpochSeconds'], header[:2]
assert len(set(header)) == len(header), 'repeated column'
last = None
for row in body:
    assert len(row) == len(header), (len(row), len(header), row[:3])
    seconds = float(row[1])
    when = datetime.datetime.strptime(row[0], '%Y-%m-%dT%H:%M:%S.%fZ')
    when = when.replace(tzinfo=datetime.timezone.utc).timestamp()
    assert abs(when - seconds) < 0.0011, row[:2]
    assert last is None or seconds >= last, (last, seconds)
    last = seconds
print(len(body), len(header))
)";

const char* const PANDAS_CHECK = R"(import sys, pandas
table = pandas.read_csv(sys.argv[1], encoding='latin-1')
assert list(table.columns[:2]) == ['Timestamp', 'EpochSeconds']
assert table['EpochSeconds'].is_monotonic_increasing
print(table.shape[0], table.shape[1])
)";

class TableMissionTest : public ::testing::Test {
protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }

  static void ResetState() {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  // A ten-minute mission in dir_/slate.
  MissionStats Generate() {
    const std::string output = dir_.file("slate");
    std::vector<const char*> argv{"krovnal_genmission", "--duration", "600", "--start",
                                  "2024-05-14T15:00:00", output.c_str()};
    MissionOptions options;
    Str error;
    EXPECT_TRUE(MissionOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error))
        << error.cStr();
    MissionGenerator generator(options);
    EXPECT_TRUE(generator.run(error)) << error.cStr();
    ResetState();
    return generator.getStats();
  }

  // Runs the program quietly in dir_; a clean run prints nothing.
  ProgramResult Krovnal(std::vector<std::string> args) {
    args.insert(args.begin(), {"-q", "-O"});
    const ProgramResult result = RunProgram(dir_.path(), args);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    return result;
  }
  std::string Get(const std::string& name) const { return ReadFile(dir_.file(name)); }

  TempDir dir_;
};

TEST_F(TableMissionTest, TableOfEveryVariableReadsWithPythonsCsvModule) {
  if (!HasPython("csv")) GTEST_SKIP() << "python3 is not installed: the table is not read back";
  const MissionStats wrote = Generate();
  EXPECT_EQ("", Krovnal({"-c", "slate"}).out);
  const std::string table = Get("slate.csv");
  const std::vector<std::string> header = Fields(table.substr(0, table.find('\n')));
  const PythonResult read = RunPython(dir_, CSV_CHECK, dir_.file("slate.csv"));
  ASSERT_EQ(0, read.status) << read.out;
  // One row per cycle; the columns are the written elements and their universals.
  EXPECT_EQ(std::to_string(wrote.cycles) + " " + std::to_string(header.size()) + "\n", read.out);
  const std::map<std::string, bool> expected{{"DepthSensor.depth", true}, {"depth", true},
                                             {"latitude", true}, {"CTD.status", true},
                                             {"Config/CTD.sampleInterval", false}};
  for (const auto& [name, listed] : expected) {
    EXPECT_EQ(listed, std::find(header.begin(), header.end(), name) != header.end()) << name;
  }
}

TEST_F(TableMissionTest, TableOfEveryVariableReadsWithPandas) {
  if (!HasPython("pandas")) {
    GTEST_SKIP() << "pandas is not installed for python3: the table is not read with it";
  }
  const MissionStats wrote = Generate();
  Krovnal({"-c", "slate"});
  const std::string table = Get("slate.csv");
  const size_t columns = Fields(table.substr(0, table.find('\n'))).size();
  const PythonResult read = RunPython(dir_, PANDAS_CHECK, dir_.file("slate.csv"));
  ASSERT_EQ(0, read.status) << read.out;
  EXPECT_EQ(std::to_string(wrote.cycles) + " " + std::to_string(columns) + "\n", read.out);
}

TEST_F(TableMissionTest, ParentFilterKeepsItsChildrenAndEveryUniversal) {
  Generate();
  Krovnal({"-c", "-p", "DepthSensor", "slate"});
  const std::string table = Get("slate.csv");
  const std::vector<std::string> header = Fields(table.substr(0, table.find('\n')));
  int children = 0;
  int universals = 0;
  for (size_t i = 2; i < header.size(); ++i) {
    if (header[i].rfind("DepthSensor.", 0) == 0) {
      ++children;
    } else {
      EXPECT_EQ(std::string::npos, header[i].find('.')) << header[i] << " is no universal";
      ++universals;
    }
  }
  EXPECT_EQ(3, children);  // depth, pressure and zero offset
  EXPECT_GT(universals, 3);
  EXPECT_NE(header.end(), std::find(header.begin(), header.end(), "latitude"));
}

TEST_F(TableMissionTest, TableOnStandardOutputIsTheTableAlone) {
  Generate();
  const std::vector<std::string> vars{"slate", "DepthSensor.depth", "CTD.temperature", "(degC)"};
  std::vector<std::string> args{"-c"};
  args.insert(args.end(), vars.begin(), vars.end());
  Krovnal(args);
  // Not quiet: the program's messages go to standard error, the table alone to standard output.
  args = {"-c", "-o", "stdout"};
  args.insert(args.end(), vars.begin(), vars.end());
  const ProgramResult piped = RunProgram(dir_.path(), args);
  EXPECT_EQ(0, piped.status);
  EXPECT_EQ(Get("slate.csv"), piped.out);
  EXPECT_GT(piped.out.size(), 1000u);
  EXPECT_NE(std::string::npos, piped.err.find("Reading data from slate"));
  if (!HasPython("csv")) GTEST_SKIP() << "python3 is not installed: the pipe is not read";
  const std::string pipeline = "cd " + dir_.path() + " && " KROVNAL_EXE
                               " -c -o stdout slate DepthSensor.depth 2>/dev/null | " +
                               Python() +
                               " -c 'import csv, sys; print(len(list(csv.reader(sys.stdin))))'";
  FILE* pipe = popen(pipeline.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  char rows[32] = "";
  ASSERT_NE(nullptr, fgets(rows, sizeof rows, pipe));
  EXPECT_EQ(0, pclose(pipe));
  EXPECT_EQ(std::to_string(std::count(piped.out.begin(), piped.out.end(), '\n')) + "\n", rows);
}

TEST_F(TableMissionTest, InterpolatedTableFollowsTheTextOfItsVariables) {
  Generate();
  const std::vector<std::string> vars{"DepthSensor.depth", "Navigation.heading"};
  std::vector<std::string> args{"-a", "-o", "vars.asc", "slate"};
  args.insert(args.end(), vars.begin(), vars.end());
  Krovnal(args);
  args = {"-c", "-i", "-h", "-o", "vars.csv", "slate"};
  args.insert(args.end(), vars.begin(), vars.end());
  Krovnal(args);

  // The points of each variable, and every logged time.
  std::map<std::string, std::vector<std::pair<double, double>>> points;
  std::vector<double> times;
  for (const DataLine& line : DataLines(Get("vars.asc"))) {
    ASSERT_TRUE(times.empty() || line.seconds >= times.back()) << "the log runs back in time";
    if (times.empty() || line.seconds > times.back()) times.push_back(line.seconds);
    points[line.element].emplace_back(line.seconds, std::strtod(line.value.c_str(), nullptr));
  }
  ASSERT_EQ(2u, points.size());

  const std::vector<std::string> rows = Lines(Get("vars.csv"));
  ASSERT_EQ(times.size() + 2, rows.size());  // the header, and the last row repeated
  EXPECT_EQ(rows[rows.size() - 2], rows.back());
  for (size_t r = 0; r < times.size(); ++r) {
    const std::vector<std::string> fields = Fields(rows[r + 1]);
    ASSERT_EQ(4u, fields.size());
    ASSERT_NEAR(times[r], std::strtod(fields[1].c_str(), nullptr), 0.0006) << "row " << r;
    for (size_t v = 0; v < vars.size(); ++v) {
      const auto& series = points[vars[v]];
      const std::string& cell = fields[2 + v];
      const double t = times[r];
      size_t after = 0;
      while (after < series.size() && series[after].first < t - 5e-6) ++after;
      if (after == 0 && std::fabs(series[0].first - t) > 5e-6) {
        EXPECT_EQ("nan", cell) << "row " << r << " before the first " << vars[v];
        continue;
      }
      double expected;
      if (after < series.size() && std::fabs(series[after].first - t) <= 5e-6) {
        // Its own time: the last of its values at that time.
        while (after + 1 < series.size() && std::fabs(series[after + 1].first - t) <= 5e-6) {
          ++after;
        }
        expected = series[after].second;
      } else if (after == series.size()) {
        expected = series.back().second;  // after its last value the text repeats
      } else {
        const auto& [t0, y0] = series[after - 1];
        const auto& [t1, y1] = series[after];
        expected = y0 + (y1 - y0) * ((t - t0) / (t1 - t0));
      }
      EXPECT_NEAR(expected, std::strtod(cell.c_str(), nullptr), 1e-4)
          << "row " << r << " " << vars[v];
    }
  }
}

TEST_F(TableMissionTest, ThinnedTableRowsAreRowsOfTheFullTable) {
  Generate();
  Krovnal({"-c", "-o", "full.csv", "slate", "DepthSensor.depth", "Navigation.pitch"});
  Krovnal({"-c", "-o", "thin.csv", "slate", "DepthSensor.depth", "0.5", "Navigation.pitch",
           "0.02"});
  std::map<std::string, std::string> full;
  const std::vector<std::string> fullRows = Lines(Get("full.csv"));
  for (const std::string& row : fullRows) full[row.substr(0, row.find(','))] = row;
  const std::vector<std::string> thinRows = Lines(Get("thin.csv"));
  ASSERT_GT(thinRows.size(), 3u);
  EXPECT_LT(thinRows.size() * 4, fullRows.size());
  EXPECT_EQ(fullRows[0], thinRows[0]);
  // Each thinned row is the row of the same cycle of the full table: stamped with the cycle's
  // start, holding every variable's latest value.
  std::string previous;
  for (size_t r = 1; r < thinRows.size(); ++r) {
    const std::string stamp = thinRows[r].substr(0, thinRows[r].find(','));
    ASSERT_EQ(1u, full.count(stamp)) << thinRows[r];
    EXPECT_EQ(full[stamp], thinRows[r]);
    EXPECT_LT(previous, stamp);
    previous = stamp;
  }
  EXPECT_EQ(fullRows.back(), thinRows.back());
}

TEST_F(TableMissionTest, ThinnedBinaryLogReadBackHoldsTheThinnedPoints) {
  Generate();
  const std::vector<std::string> vars{"DepthSensor.depth", "0.5",  "Navigation.heading",
                                      "0.01",              "CTD.temperature", "0.05"};
  std::vector<std::string> args{"-a", "-o", "all.asc", "slate"};
  args.insert(args.end(), {"DepthSensor.depth", "Navigation.heading", "CTD.temperature"});
  Krovnal(args);
  args = {"-a", "-o", "thin.asc", "slate"};
  args.insert(args.end(), vars.begin(), vars.end());
  Krovnal(args);
  args = {"-b", "-o", "thin.bin", "slate"};
  args.insert(args.end(), vars.begin(), vars.end());
  Krovnal(args);
  // Read on its own: no directory companion, no message.
  EXPECT_EQ("", Krovnal({"-a", "-o", "back.asc", "thin.bin"}).out);

  const std::vector<DataLine> all = DataLines(Get("all.asc"));
  const std::vector<DataLine> thin = DataLines(Get("thin.asc"));
  const std::vector<DataLine> back = DataLines(Get("back.asc"));
  ASSERT_GT(thin.size(), 6u);
  EXPECT_LT(thin.size() * 5, all.size());
  ASSERT_EQ(thin.size(), back.size());
  for (size_t i = 0; i < thin.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i) + ": " + thin[i].body);
    // The same accessor's rendering and value; the time in the binary log's milliseconds.
    EXPECT_EQ(thin[i].body, back[i].body);
    EXPECT_NEAR(thin[i].seconds, back[i].seconds, 0.0015);
  }
}

}  // namespace
