// A generated mission converted by the program end to end: its ".asc" output must hold, line for
// line and in order, the rendering of every record the readers decode from the same log, and its
// ".log" output exactly those of the syslog records; the program's messages, its dated names and
// its exit status must follow from what was decoded. The log is decoded again here, in-process,
// through the same reader classes, and the number of records is checked against what the
// generator says it wrote.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "format/BinaryLogReader.h"
#include "format/DirectoryEntry.h"
#include "format/FileLogReader.h"
#include "dispatch/LogEngine.h"
#include "format/LogEntry.h"
#include "dispatch/LogQueue.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "format/SyslogEntry.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

// Under the sanitizers the program and the decoding here run several times slower: a shorter
// mission keeps the test quick there.
#if defined(__SANITIZE_ADDRESS__)
#define KROVNAL_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KROVNAL_SLOW_BUILD 1
#endif
#endif

namespace {

using testing_support::Entries;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WithoutMessageTimes;

constexpr char START[] = "2024-05-14T15:00:00";
#ifdef KROVNAL_SLOW_BUILD
constexpr char HOUR[] = "600";
#else
constexpr char HOUR[] = "3600";
#endif

// Keeps the rendering of every entry it is handed (the text writer's line without its line
// feed), and the times of the first and the last entry that is not a directory entry.
class RenderingCapture : public LogWriter {
public:
  unsigned write(const LogEntry* entry, const Unit*) override {
    const Str text = entry->toString(nullptr);
    const std::string line(text.data(), text.length());
    all.push_back(line);
    if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY &&
        static_cast<const SyslogEntry*>(entry)->getSeverity() >= Syslog::DEBUG) {
      syslog.push_back(line);
    }
    if (entry->getType() != LogEntry::DIRECTORY_LOG_ENTRY) {
      if (first == Timestamp::NOT_SET_TIME) first = entry->getTimestamp();
      last = entry->getTimestamp();
    }
    return 1;
  }

  std::vector<std::string> all;
  std::vector<std::string> syslog;
  Timestamp first = Timestamp::NOT_SET_TIME;
  Timestamp last = Timestamp::NOT_SET_TIME;
};

// The lines of `text` (a last line without its line feed included).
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

// Checks that `file` consists of `lines`, each followed by one line feed, in order. Renderings may
// hold line feeds of their own (byte-string values), so the file is walked by the lengths of the
// expected lines rather than split at line feeds.
void ExpectLines(const std::string& file, const std::vector<std::string>& lines,
                 const std::string& what) {
  SCOPED_TRACE(what);
  size_t at = 0;
  size_t index = 0;
  for (const std::string& line : lines) {
    if (line.empty()) continue;  // the text writer writes no line for an empty rendering
    const bool same = file.compare(at, line.size(), line) == 0 &&
                      at + line.size() < file.size() && file[at + line.size()] == '\n';
    if (!same) {
      const size_t end = file.find('\n', at);
      ADD_FAILURE() << "line " << index << " differs\n  expected: " << line.substr(0, 200)
                    << "\n  found:    " << file.substr(at, std::min<size_t>(end - at, 200));
      return;
    }
    at += line.size() + 1;
    ++index;
  }
  EXPECT_EQ(at, file.size()) << "after " << index << " lines the file goes on with: "
                             << file.substr(at, 200);
}

class ConvertedMissionTest : public ::testing::Test {
protected:
  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }

  static void ResetState() {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  // Generates the mission of `args` (after the program name) into `output`.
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
    ResetState();
    return generator.getStats();
  }

  // Decodes `input` as the program does (file reader over binary reader, twenty empty reads in
  // a row end it) into `capture`; the messages the readers logged, without their times.
  std::vector<std::string> Decode(const std::string& input, const Timespan& timeAdjust,
                                  RenderingCapture& capture) {
    LogQueue queue;
    LogEngine engine(queue);
    capture.addParent();
    engine.addAssociation(&capture, nullptr);
    {
      BinaryLogReader* decoder =
          new BinaryLogReader(logger_, none_, none_, noName_, &engine, nullptr);
      decoder->setTimeAdjust(timeAdjust);
      FileLogReader reader(Str(input.c_str()), decoder);
      reader.readToEnd();
    }
    engine.cleanupAll();
    capture.removeParent();
    std::string messages;
    while (LogEntry* entry = LogQueue::Instance().pop()) {
      const Str text = entry->toString(nullptr);
      messages.append(text.data(), text.length()).append("\n");
      delete entry;
    }
    return Lines(WithoutMessageTimes(messages));
  }

  // Converts `input` with `options` (-a and -l among them) and checks every output against a
  // decoding of the same input here.
  void ConvertAndCompare(const MissionStats& wrote, const std::string& input,
                         const std::vector<std::string>& options, bool localTime) {
    std::vector<std::string> args(options);
    args.push_back(input);
    const ProgramResult result = RunProgram(dir_.path(), args);

    RenderingCapture decoded;
    const std::vector<std::string> messages =
        Decode(input, localTime ? Timespan::INVALID_TIMESPAN : Timespan::ZERO_TIMESPAN, decoded);
    ASSERT_FALSE(decoded.all.empty());

    // Every record the generator wrote is rendered, and none besides.
    const size_t records = wrote.versionRecords + wrote.directory.names +
                           wrote.directory.elements + wrote.directory.accessors +
                           wrote.dataRecords + wrote.eventRecords() + wrote.syslogRecords();
    EXPECT_EQ(decoded.all.size(), records);
    EXPECT_EQ(decoded.syslog.size(), wrote.syslogRecords());

    // The outputs are named after the first and the last record; "slate" is dropped.
    const std::string dates =
        std::string(decoded.first.toSmallerString().cStr()) + "_" +
        decoded.last.toSmallerString().cStr();
    const std::string asc = dir_.file(dates + ".asc");
    const std::string log = dir_.file(dates + ".log");

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expectedOut{"[krovnal](INFO): Reading data from " + input};
    expectedOut.insert(expectedOut.end(), messages.begin(), messages.end());
    expectedOut.push_back("[krovnal](INFO): Saved " + log);
    expectedOut.push_back("[krovnal](INFO): Saved " + asc);
    // The summary: every record read and written, the syslog records into the syslog text, the
    // series read file by file, the span of the renamed files' dates.
    std::string read = "  Input " + input + ": " + std::to_string(records) + " records read";
    if (wrote.files > 1) {
      read += " from " + std::to_string(wrote.files) + " files (" +
              MissionGenerator::PieceName(Str(input.c_str()), 0).cStr() + " to " +
              MissionGenerator::PieceName(Str(input.c_str()), wrote.files - 1).cStr() + ")";
    }
    expectedOut.push_back("Summary:");
    expectedOut.push_back(read + ", 0 bytes skipped");
    expectedOut.push_back("  Output " + log + ": " + std::to_string(wrote.syslogRecords()) +
                          " records written");
    expectedOut.push_back("  Output " + asc + ": " + std::to_string(records) + " records written");
    expectedOut.push_back(std::string("  Data from ") + decoded.first.toString(3).cStr() + " to " +
                          decoded.last.toString(3).cStr());
    expectedOut.push_back("Krovnal done.");
    EXPECT_EQ(Lines(WithoutMessageTimes(result.out)), expectedOut);

    ExpectLines(ReadFile(asc), decoded.all, ".asc");
    ExpectLines(ReadFile(log), decoded.syslog, ".log");
  }

  TempDir dir_;
  Logger logger_{"krovnal"};
  const Timestamp none_ = Timestamp::NOT_SET_TIME;
  const Str noName_;
};

TEST_F(ConvertedMissionTest, OneHourMissionIntoTextAndSyslogOutputs) {
  const std::string input = dir_.file("slate");
  const MissionStats wrote = Generate({"--duration", HOUR, "--start", START}, input);
  ASSERT_EQ(wrote.files, 1u);
  ConvertAndCompare(wrote, input, {"-al"}, false);
  EXPECT_EQ(Entries(dir_.path()).size(), 3u);  // the log and the two dated outputs
}

TEST_F(ConvertedMissionTest, NumberedSeriesInLocalTime) {
  // The series is read through its numbered files, and without the GPS clock correction every
  // record keeps the time the vehicle logged.
  const std::string input = dir_.file("slate");
  const MissionStats wrote =
      Generate({"--duration", "300", "--split", "4", "--start", START}, input);
  ASSERT_EQ(wrote.files, 4u);
  ConvertAndCompare(wrote, input, {"-L", "-l", "-a"}, true);
  EXPECT_EQ(Entries(dir_.path()).size(), 6u);  // four pieces and the two dated outputs
}

}  // namespace
