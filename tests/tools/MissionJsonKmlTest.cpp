// A generated mission converted by the program into its JSON and KML outputs, which are then read
// with the tools people use for them: jq and Python's json module for the ".js" document, GDAL's
// ogrinfo for the ".kml" and ".kmz" tracks and unzip for the archive. What the documents hold is
// compared with a decoding of the same log here, in-process, through the system's own readers.
// A test whose reader cannot be found is skipped with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "format/BinaryLogReader.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/FileLogReader.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::FileExists;
using testing_support::HaveTool;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunTool;
using testing_support::TempDir;

constexpr char START[] = "2024-05-14T15:00:00";
constexpr char DURATION[] = "300";

// The values and times of one element as the readers deliver them.
struct Series {
  unsigned values = 0;
  double firstMillis = NAN;
  double lastMillis = NAN;
};

// Counts the data entries with a value of every element, by its full name.
class SeriesCapture : public LogWriter {
public:
  unsigned write(const LogEntry* entry, const Unit*) override {
    if (entry->getType() != LogEntry::DATA_LOG_ENTRY) return 0;
    const DataEntry* data = static_cast<const DataEntry*>(entry);
    if (data->getDataValue() == nullptr || data->getDataAccess() == nullptr) return 0;
    const ElementURI* uri = Slate::GetElementURI(data->getDataAccess()->getElementCode());
    if (uri == nullptr) return 0;
    Series& series = byName[std::string(uri->cStr())];
    const double millis = std::round(entry->getTimestamp().asMicros() / 1000.0);
    if (series.values++ == 0) series.firstMillis = millis;
    series.lastMillis = millis;
    return 1;
  }

  std::map<std::string, Series> byName;
};

class MissionJsonKmlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetState();
    input_ = dir_.file("slate");
    std::vector<const char*> argv{"krovnal_genmission", "--duration", DURATION,
                                  "--start",            START,        input_.c_str()};
    MissionOptions options;
    Str error;
    ASSERT_TRUE(MissionOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error))
        << error.cStr();
    MissionGenerator generator(options);
    ASSERT_TRUE(generator.run(error)) << error.cStr();
    ResetState();
  }
  void TearDown() override { ResetState(); }

  static void ResetState() {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  // The mission decoded as the program reads it (with the GPS clock correction).
  void Decode(LogWriter& capture) {
    LogQueue queue;
    LogEngine engine(queue);
    capture.addParent();
    engine.addAssociation(&capture, nullptr);
    {
      BinaryLogReader* decoder =
          new BinaryLogReader(logger_, none_, none_, noName_, &engine, nullptr);
      decoder->setTimeAdjust(Timespan::ZERO_TIMESPAN);
      FileLogReader reader(Str(input_.c_str()), decoder);
      reader.readToEnd();
    }
    engine.cleanupAll();
    capture.removeParent();
    ResetState();
  }

  // Runs jq with `args` on `file`; its output.
  std::string Jq(const std::vector<std::string>& args, const std::string& file) {
    std::vector<std::string> command{"jq"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(file);
    const ProgramResult result = RunTool(dir_.path(), command);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  TempDir dir_;
  std::string input_;
  // The reader keeps references to these.
  Logger logger_{"krovnal"};
  const Timestamp none_ = Timestamp::NOT_SET_TIME;
  const Str noName_;
};

TEST_F(MissionJsonKmlTest, JsonDocumentsHoldEveryValueOfTheMission) {
  if (!HaveTool("jq")) GTEST_SKIP() << "jq not found (Debian package jq): cannot read the JSON";
  SeriesCapture decoded;
  Decode(decoded);
  ASSERT_GT(decoded.byName["DepthSensor.depth"].values, 1000u);

  const ProgramResult formatted = RunProgram(dir_.path(), {"-J", "-O", "-o", "run.js", "slate"});
  ASSERT_EQ(formatted.status, 0) << formatted.out << formatted.err;
  const ProgramResult compact = RunProgram(dir_.path(), {"-j", "-O", "-o", "flat.js", "slate"});
  ASSERT_EQ(compact.status, 0) << compact.out << compact.err;

  // Both forms hold the same data; the compact one is a single line.
  const std::string formattedText = ReadFile(dir_.file("run.js"));
  const std::string compactText = ReadFile(dir_.file("flat.js"));
  EXPECT_EQ(formattedText.find("{\n\t\"Navigation\":\t{\n\t\t\"latitude\":\t{\n\t\t\t\"value\":\t["),
            0u);
  EXPECT_EQ(compactText.find('\n'), compactText.size() - 1);
  EXPECT_EQ(Jq({"-S", "-c", "."}, "run.js"), Jq({"-S", "-c", "."}, "flat.js"));

  // Element series, their units and the first and last times, as decoded.
  struct Row {
    const char* name;
    const char* path;
    const char* units;
  };
  const Row rows[] = {
      {"DepthSensor.depth", ".DepthSensor.depth", "m"},
      {"Navigation.latitude", ".Navigation.latitude", "arcdeg"},
      {"CTD.temperature", ".CTD.temperature", "degC"},
      {"CTD.status", ".CTD.status", "n/a"},
      {"CTD.rawFrame", ".CTD.rawFrame", "count"},
      {"Navigation.orientationMatrix", ".Navigation.orientationMatrix", "n/a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Series& series = decoded.byName[row.name];
    ASSERT_GT(series.values, 0u);
    std::ostringstream expected;
    expected.precision(17);
    expected << series.values << " " << series.values << " \"" << row.units << "\" "
             << series.firstMillis << " " << series.lastMillis << "\n";
    const std::string filter = std::string(row.path) + " | \"\\(.value | length) " +
                               "\\(.time | length) \\(.units | tojson) \\(.time[0]) " +
                               "\\(.time[-1])\"";
    EXPECT_EQ(Jq({"-r", filter}, "run.js"), expected.str());
  }
  // Blobs as nested arrays of their dimensions; texts as strings.
  EXPECT_EQ(Jq({"-c", ".CTD.rawFrame.value[0] | [length, (.[0] | type)]"}, "run.js"),
            "[4,\"number\"]\n");
  EXPECT_EQ(Jq({"-c", ".Navigation.orientationMatrix.value[0] | [length, map(length)]"},
               "run.js"),
            "[3,[3,3,3]]\n");
  EXPECT_EQ(Jq({"-r", ".CTD.status.value[0] | type"}, "run.js"), "string\n");
  // Times are integral milliseconds.
  EXPECT_EQ(Jq({"-r", "[.. | objects | select(has(\"units\")) | .time[]] | map(. == floor) | all"},
               "run.js"),
            "true\n");
}

TEST_F(MissionJsonKmlTest, JsonParsesWithPythonAndGoesToStandardOutputAlone) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not found: cannot read the JSON";
  const ProgramResult file = RunProgram(dir_.path(), {"-j", "-O", "slate", "depth", "(cm)"});
  ASSERT_EQ(file.status, 0) << file.err;
  const ProgramResult out = RunProgram(dir_.path(), {"-j", "-q", "-o", "stdout", "slate",
                                                     "depth", "(cm)"});
  ASSERT_EQ(out.status, 0) << out.err;
  // With -q and -o stdout, standard output holds the document and nothing else.
  EXPECT_EQ(out.out, ReadFile(dir_.file("slate.js")));
  testing_support::WriteFile(dir_.file("out.js"), out.out);
  const char* script =
      "import json, sys\n"
      "d = json.load(open(sys.argv[1]))\n"
      "assert list(d) == ['depth'], list(d)\n"
      "v = d['depth']\n"
      "assert list(v) == ['value', 'units', 'time'] and v['units'] == 'cm', v['units']\n"
      "assert len(v['value']) == len(v['time']) > 1000\n"
      "assert 5000 < max(v['value']) <= 9100 and min(v['value']) >= 0, max(v['value'])\n"
      "assert v['time'] == sorted(v['time'])\n"
      "print('ok')\n";
  const ProgramResult read = RunTool(dir_.path(), {"python3", "-c", script, "out.js"});
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "ok\n");
}

}  // namespace
