// A generated mission converted by the program into its JSON and KML outputs, which are then read
// with the tools people use for them: jq and Python's json module for the ".js" document, GDAL's
// ogrinfo for the ".kml" and ".kmz" tracks and unzip for the archive. What the documents hold is
// compared with a decoding of the same log here, in-process, through the system's own readers.
// A test whose reader cannot be found is skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "format/SyslogEntry.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::Entries;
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

// Keeps the syslog messages (severity and text) and the times of the first and last records.
class MessageCapture : public LogWriter {
public:
  struct Message {
    Syslog::Severity severity;
    std::string text;
  };

  unsigned write(const LogEntry* entry, const Unit*) override {
    if (entry->getType() == LogEntry::DIRECTORY_LOG_ENTRY) return 0;
    if (first == Timestamp::NOT_SET_TIME) first = entry->getTimestamp();
    last = entry->getTimestamp();
    if (entry->getType() != LogEntry::SYSLOG_LOG_ENTRY) return 0;
    const SyslogEntry* message = static_cast<const SyslogEntry*>(entry);
    const Str kml = message->toKmlString(nullptr);
    messages.push_back(Message{message->getSeverity(), std::string(kml.data(), kml.length())});
    return 1;
  }

  // The texts of the messages of the full track (from ERROR up).
  std::vector<std::string> fullTrack() const {
    std::vector<std::string> texts;
    for (const Message& message : messages) {
      if (message.severity >= Syslog::ERROR) texts.push_back(message.text);
    }
    return texts;
  }
  // Those of the simple track: CRITICAL (the threshold admits only itself), and mission starts
  // but the noisy ones.
  std::vector<std::string> simpleTrack() const {
    std::vector<std::string> texts;
    for (const Message& message : messages) {
      const std::string body = message.text.substr(message.text.find("]:") + 2);
      const bool started = body.rfind("Started mission", 0) == 0;
      const bool noisy = body.rfind("Started mission Default", 0) == 0 ||
                         body.rfind("Started mission Startup", 0) == 0;
      if ((message.severity == Syslog::CRITICAL || started) && !noisy) {
        texts.push_back(message.text);
      }
    }
    return texts;
  }

  std::vector<Message> messages;
  Timestamp first = Timestamp::NOT_SET_TIME;
  Timestamp last = Timestamp::NOT_SET_TIME;
};

// A track as GDAL's ogrinfo lists it: per feature its name, description, time stamp and geometry.
struct Feature {
  std::string name, description, timestamp, geometry;
};

std::vector<Feature> Features(const std::string& ogrinfoOut) {
  std::vector<Feature> features;
  std::istringstream lines(ogrinfoOut);
  std::string line;
  const std::regex field(R"(^  (\w+) \((\w+)\) = (.*)$)");
  while (std::getline(lines, line)) {
    if (line.rfind("OGRFeature(", 0) == 0) {
      features.emplace_back();
      continue;
    }
    if (features.empty()) continue;
    std::smatch match;
    if (std::regex_match(line, match, field)) {
      const std::string value = match[3].str();
      if (match[1] == "Name") features.back().name = value;
      if (match[1] == "description") features.back().description = value;
      if (match[1] == "timestamp") features.back().timestamp = value;
    } else if (line.rfind("  POINT", 0) == 0 || line.rfind("  LINESTRING", 0) == 0) {
      features.back().geometry = line.substr(2);
    }
  }
  return features;
}

// The text with the blanks at its end removed.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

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

  // The features GDAL reads from `file`; empty, with a failure, when it cannot open it.
  std::vector<Feature> Ogr(const std::string& file) {
    const ProgramResult result = RunTool(dir_.path(), {"ogrinfo", "-ro", "-al", "-q", file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return Features(result.out);
  }

  // Checks the features of a track: the start point, the line strings, the message points with
  // `messages` in order, the end point; `full` for the full form. With `someMessages`, the points
  // need only show some of `messages`, in order.
  void ExpectTrack(const std::vector<Feature>& features, const std::vector<std::string>& messages,
                   bool full, const MessageCapture& decoded, bool someMessages = false) {
    ASSERT_GE(features.size(), 3u);
    const std::string point = full ? "POINT Z (" : "POINT (";
    const std::string line = full ? "LINESTRING Z (" : "LINESTRING (";
    EXPECT_EQ(features.front().geometry.rfind(point, 0), 0u) << features.front().geometry;
    EXPECT_EQ(features.back().geometry.rfind(point, 0), 0u) << features.back().geometry;
    EXPECT_EQ(features.front().name, full ? "" : "start");
    EXPECT_EQ(features.back().name, full ? "" : "end");
    // The full track is stamped from the first position to the last.
    const std::string first = decoded.first.toString(0).cStr();
    if (full) {
      EXPECT_EQ(features.front().timestamp.substr(0, 10), first.substr(0, 4) + "/" +
                                                             first.substr(5, 2) + "/" +
                                                             first.substr(8, 2));
      EXPECT_NE(features.back().timestamp, "");
    } else {
      EXPECT_EQ(features.front().timestamp, "");
    }
    std::vector<std::string> shown;
    unsigned lines = 0;
    for (size_t i = 1; i + 1 < features.size(); ++i) {
      const Feature& feature = features[i];
      if (feature.geometry.rfind(line, 0) == 0) {
        EXPECT_EQ(feature.name, "trajectory");
        ++lines;
        continue;
      }
      EXPECT_EQ(feature.geometry.rfind(point, 0), 0u) << feature.geometry;
      shown.push_back(full ? Trimmed(feature.description) : feature.name);
    }
    EXPECT_GE(lines, 1u);
    if (!someMessages) {
      EXPECT_EQ(shown, messages);
      return;
    }
    EXPECT_FALSE(shown.empty());
    size_t at = 0;
    for (const std::string& text : shown) {
      while (at < messages.size() && messages[at] != text) ++at;
      EXPECT_LT(at, messages.size()) << "not among the messages, or out of order: " << text;
    }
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
  EXPECT_EQ(
      formattedText.find("{\n\t\"Navigation\":\t{\n\t\t\"latitude\":\t{\n\t\t\t\"value\":\t["),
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

TEST_F(MissionJsonKmlTest, ApproximationErrorThinsTheJsonValues) {
  if (!HaveTool("jq")) GTEST_SKIP() << "jq not found (Debian package jq): cannot read the JSON";
  SeriesCapture decoded;
  Decode(decoded);
  const Series& all = decoded.byName["DepthSensor.depth"];
  const ProgramResult result =
      RunProgram(dir_.path(), {"-j", "-O", "slate", "DepthSensor.depth", "0.5", "CTD.status"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // The first point is kept and the last one is given again at the end; in between, only the
  // points where the depth leaves a straight line by more than 0.5 m.
  const std::string counts =
      Jq({"-r", ".DepthSensor.depth | \"\\(.value | length) \\(.time[0]) \\(.time[-1])\""},
         "slate.js");
  std::istringstream fields(counts);
  unsigned kept = 0;
  double first = 0, last = 0;
  fields >> kept >> first >> last;
  EXPECT_GT(kept, 3u);
  EXPECT_LT(kept * 20, all.values);
  EXPECT_EQ(first, all.firstMillis);
  EXPECT_EQ(last, all.lastMillis);
  // A variable without an error keeps its values, the last one given again at the end.
  EXPECT_EQ(Jq({"-r", ".CTD.status.value | length"}, "slate.js"),
            std::to_string(decoded.byName["CTD.status"].values + 1) + "\n");
  EXPECT_EQ(Jq({"-r", ".CTD.status.value | map(type) | unique | .[]"}, "slate.js"), "string\n");
}

TEST_F(MissionJsonKmlTest, FullTrackOpensAsKmlAndKmz) {
  if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo not found (Debian package gdal-bin)";
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip not found (Debian package unzip)";
  MessageCapture decoded;
  Decode(decoded);
  ASSERT_FALSE(decoded.fullTrack().empty());

  const ProgramResult result = RunProgram(dir_.path(), {"-k", "-v", "Sirena", "slate"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // The document gets the dates of the data, the archive beside it keeps its name.
  const std::string dated = std::string(decoded.first.toSmallerString().cStr()) + "_" +
                            decoded.last.toSmallerString().cStr() + ".kml";
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{dated, "slate", "slate.kmz"}));
  const std::string document = ReadFile(dir_.file(dated));
  EXPECT_NE(document.find("   <name>Sirena Path</name>\n"), std::string::npos);

  // The archive holds the document under the name it was written with.
  const ProgramResult test = RunTool(dir_.path(), {"unzip", "-t", "slate.kmz"});
  EXPECT_EQ(test.status, 0) << test.out;
  EXPECT_NE(test.out.find("testing: slate.kml "), std::string::npos) << test.out;
  EXPECT_EQ(RunTool(dir_.path(), {"unzip", "-p", "slate.kmz", "slate.kml"}).out, document);

  const std::vector<Feature> kml = Ogr(dated);
  ExpectTrack(kml, decoded.fullTrack(), true, decoded);
  const std::vector<Feature> kmz = Ogr("slate.kmz");
  ASSERT_EQ(kmz.size(), kml.size());
  for (size_t i = 0; i < kml.size(); ++i) EXPECT_EQ(kmz[i].geometry, kml[i].geometry);
}

TEST_F(MissionJsonKmlTest, SimpleTrackIsTwoDimensionalWithFewMessages) {
  if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo not found (Debian package gdal-bin)";
  MessageCapture decoded;
  Decode(decoded);
  for (bool interpolated : {false, true}) {
    SCOPED_TRACE(interpolated ? "-K -i" : "-K");
    const ProgramResult result = RunProgram(
        dir_.path(), {interpolated ? "-Ki" : "-K", "-O", "-C", "7f00ff00", "slate"});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_FALSE(FileExists(dir_.file("slate.kmz")));
    const std::string document = ReadFile(dir_.file("slate.kml"));
    EXPECT_NE(document.find("     <color>7f00ff00</color>\n     <width>2.5</width>\n"),
              std::string::npos);
    EXPECT_EQ(document.find("altitudeMode"), std::string::npos);
    ExpectTrack(Ogr("slate.kml"), decoded.simpleTrack(), false, decoded, interpolated);
  }
}

TEST_F(MissionJsonKmlTest, InterpolatedTrackFollowsEveryPosition) {
  if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo not found (Debian package gdal-bin)";
  MessageCapture decoded;
  Decode(decoded);
  ASSERT_EQ(RunProgram(dir_.path(), {"-k", "-O", "-o", "thin.kml", "slate"}).status, 0);
  ASSERT_EQ(RunProgram(dir_.path(), {"-ki", "-O", "-o", "every.kml", "slate"}).status, 0);
  const std::vector<Feature> thin = Ogr("thin.kml");
  const std::vector<Feature> every = Ogr("every.kml");
  // The interpolating table keeps one message per time: of messages logged at the same time,
  // only the last reaches the track.
  ExpectTrack(every, decoded.fullTrack(), true, decoded, true);
  // The thinned track keeps a small part of the points.
  const auto points = [](const std::vector<Feature>& features) {
    size_t count = 0;
    for (const Feature& feature : features) {
      if (feature.geometry.rfind("LINESTRING", 0) == 0) {
        count += std::count(feature.geometry.begin(), feature.geometry.end(), ',') + 1;
      }
    }
    return count;
  };
  EXPECT_GT(points(every), 10 * points(thin));
  EXPECT_GE(points(thin), 4u);
}

TEST_F(MissionJsonKmlTest, TrackToStandardOutputIsTheDocumentAlone) {
  for (const char* option : {"-k", "-K"}) {
    SCOPED_TRACE(option);
    ASSERT_EQ(RunProgram(dir_.path(), {option, "-O", "-o", "file.kml", "slate"}).status, 0);
    const ProgramResult out = RunProgram(dir_.path(), {option, "-q", "-o", "stdout", "slate"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, ReadFile(dir_.file("file.kml")));
    EXPECT_EQ(out.out.rfind("<?xml", 0), 0u);
    EXPECT_FALSE(FileExists(dir_.file("stdout")));
    EXPECT_FALSE(FileExists(dir_.file("stdout.kmz")));
  }
}

TEST_F(MissionJsonKmlTest, ArchiveNamedByTheOutputNameHoldsTheDocument) {
  if (!HaveTool("unzip")) GTEST_SKIP() << "unzip not found (Debian package unzip)";
  const ProgramResult result = RunProgram(dir_.path(), {"-k", "-O", "-o", "track.kmz", "slate"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("Error encoding"), std::string::npos) << result.out;
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"slate", "track.kml", "track.kmz"}));
  const ProgramResult listing = RunTool(dir_.path(), {"unzip", "-Z1", "track.kmz"});
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.out, "track.kml\n");
  EXPECT_EQ(RunTool(dir_.path(), {"unzip", "-p", "track.kmz", "track.kml"}).out,
            ReadFile(dir_.file("track.kml")));
}

}  // namespace
