// Damaged copies of a short generated mission, converted in process into the text output. A log
// cut at any byte must give a line prefix of the whole log's text (the lines of the records it
// still holds whole, and that of a directory record cut just before its end) and end with status
// 0 when the cut falls between records, the damaged-input status inside one. A byte flipped among the records must cost at most the records from the one
// it damaged up to the next start of cycle: the text before that record and from that cycle on is
// the whole log's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "driver/CommandLine.h"
#include "driver/ConversionRun.h"
#include "driver/RunPlan.h"
#include "format/DirectoryEntry.h"
#include "format/LogEntry.h"
#include "genmission/MissionGenerator.h"
#include "genmission/MissionOptions.h"
#include "support/MemoryStreams.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::ReadFile;
using testing_support::StdoutCapture;
using testing_support::TempDir;
using testing_support::WriteFile;

// One record of the whole log: where it starts and whether it starts a cycle.
struct Record {
  size_t start;
  bool cycle;
  bool directory;
};

struct Conversion {
  int status;
  std::vector<std::string> lines;
  std::string messages;  // what the run printed
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

class DamagedMissionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const std::string mission = dir_->file("mission");
    const char* argv[] = {"genmission", "--duration", "3", "--period", "1", mission.c_str()};
    MissionOptions options;
    Str error;
    ASSERT_TRUE(MissionOptions::Parse(6, argv, options, error)) << error.cStr();
    ASSERT_TRUE(MissionGenerator(options).run(error)) << error.cStr();
    Reset();
    const std::string generated = ReadFile(mission);
    log_ = new std::string(WithoutUnusedElements(generated, Decode(generated)));
    Reset();
    records_ = new std::vector<Record>(Decode(*log_));
    Reset();
  }
  static void TearDownTestSuite() {
    delete records_;
    delete log_;
    delete dir_;
  }

  // The log without the element records that no accessor refers to (most of the universal
  // catalogue), which keeps the log small; the conversion is the same but for their lines.
  static std::string WithoutUnusedElements(const std::string& log,
                                           const std::vector<Record>& records) {
    std::set<std::string> used;
    for (const Record& record : records) {
      if (!record.directory || log.compare(record.start, 3, "*a ") != 0) continue;
      for (const char* field : {" element=", " universal="}) {
        const size_t at = log.find(field, record.start);
        if (at != std::string::npos) used.insert(log.substr(at + std::strlen(field), 4));
      }
    }
    std::string kept;
    for (size_t i = 0; i < records.size(); ++i) {
      const size_t start = records[i].start;
      const size_t end = i + 1 < records.size() ? records[i + 1].start : log.size();
      const bool element = records[i].directory && log.compare(start, 8, "*e code=") == 0;
      if (!element || used.count(log.substr(start + 8, 4)) > 0) kept += log.substr(start, end - start);
    }
    return kept;
  }

  // The records of `log`, with where each starts, decoded as the readers do.
  static std::vector<Record> Decode(const std::string& log) {
    std::vector<Record> records;
    MemoryInStream in(log);
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    Timespan timeAdjust = Timespan::ZERO_TIMESPAN;
    Logger logger("test");
    while (in.remaining() > 0) {
      const size_t start = in.tell();
      bool error = false;
      LogEntry* entry = LogEntry::Read(timeBase, timeAdjust, in, logger, error);
      EXPECT_FALSE(error) << "the generated mission does not decode at byte " << start;
      if (entry == nullptr || error) break;
      records.push_back(Record{start, log[start] == '\0' && entry->getType() == LogEntry::EVENT_LOG_ENTRY,
                               entry->getType() == LogEntry::DIRECTORY_LOG_ENTRY});
      delete entry;
    }
    return records;
  }

  // The slate and the queues as a fresh process has them.
  static void Reset() {
    Slate::ClearDirectory();
    Slate::Uninitialize();
    LogQueue::FlushQueues(true);
    Slate::ReleaseRetiredDataAccesses();
    DirectoryEntry::ReleaseElementStore();
  }

  // `log` converted into the text output.
  static Conversion Convert(const std::string& log) {
    const std::string input = dir_->file("in");
    const std::string output = dir_->file("out.asc");
    EXPECT_TRUE(WriteFile(input, log));
    std::vector<std::string> texts{"krovnal", "-q", "-O", "-a", "-o", output, input};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(&text[0]);
    argv.push_back(nullptr);
    RunPlan plan;
    EXPECT_EQ(CommandLine::PLANNED,
              CommandLine::Parse(static_cast<int>(texts.size()), argv.data(), plan));
    Conversion conversion;
    {
      StdoutCapture capture(dir_->file("messages"));
      ConversionRun run(plan);
      conversion.status = run.run();
      conversion.messages = capture.finish();
    }
    Reset();
    conversion.lines = Lines(ReadFile(output));
    std::remove(output.c_str());
    return conversion;
  }

  // The record that holds byte `offset`.
  static size_t RecordAt(size_t offset) {
    size_t index = 0;
    while (index + 1 < records_->size() && (*records_)[index + 1].start <= offset) ++index;
    return index;
  }

  static TempDir* dir_;
  static std::string* log_;
  static std::vector<Record>* records_;
};

TempDir* DamagedMissionTest::dir_ = nullptr;
std::string* DamagedMissionTest::log_ = nullptr;
std::vector<Record>* DamagedMissionTest::records_ = nullptr;

// The lines of the whole log's text that come from records before `record`: the text output
// writes one line per record.
size_t LinesBefore(const std::vector<std::string>& full, size_t record) {
  return std::min(full.size(), record);
}

TEST_F(DamagedMissionTest, TheWholeMissionConverts) {
  const Conversion full = Convert(*log_);
  EXPECT_EQ(ConversionRun::RUN_DONE, full.status);
  EXPECT_EQ(records_->size(), full.lines.size());
}

TEST_F(DamagedMissionTest, EveryCutGivesALinePrefix) {
  const Conversion full = Convert(*log_);
  for (size_t cut = 0; cut < log_->size(); ++cut) {
    const Conversion part = Convert(log_->substr(0, cut));
    const size_t record = RecordAt(cut);
    const bool between = cut == 0 || (*records_)[record].start == cut;
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    // The records before the one the cut falls in; a directory record that lacks no more than
    // its end still decodes, and then its line is there too and nothing was skipped.
    size_t whole = LinesBefore(full.lines, record);
    if (!between && (*records_)[record].directory && part.lines.size() == whole + 1) ++whole;
    const bool decoded = between || whole > LinesBefore(full.lines, record);
    EXPECT_EQ(decoded ? ConversionRun::RUN_DONE : ConversionRun::RUN_INPUT_DAMAGED, part.status);
    ASSERT_EQ(std::vector<std::string>(full.lines.begin(), full.lines.begin() + whole),
              part.lines);
  }
}

// A line without the value it shows: which record it renders. A damaged value stays damaged in
// the later records that repeat it without a value of their own, which loses no record.
std::string RecordOf(const std::string& line) { return line.substr(0, line.find('=')); }

std::vector<std::string> RecordsOf(std::vector<std::string>::const_iterator from,
                                   std::vector<std::string>::const_iterator to) {
  std::vector<std::string> records;
  for (auto line = from; line != to; ++line) records.push_back(RecordOf(*line));
  return records;
}

// The decoder met the end of the file inside a record.
bool RanIntoTheEnd(const std::string& messages) {
  return messages.find("Encountered eof while reading") != std::string::npos ||
         messages.find("End of Binary File Reached") != std::string::npos;
}

// Some line from `from` on renders a record the whole log does not hold (one framed from the
// damaged bytes, or one that took in the bytes after it).
bool HasForeignRecord(const std::vector<std::string>& full, const std::vector<std::string>& lines,
                      size_t from) {
  const std::set<std::string> known(full.begin(), full.end());
  for (size_t i = from; i < lines.size(); ++i) {
    if (known.count(lines[i]) == 0) return true;
  }
  return false;
}

TEST_F(DamagedMissionTest, AFlippedByteLosesAtMostTheRecordsUpToTheNextCycle) {
  const Conversion full = Convert(*log_);
  size_t firstRecord = 0;
  while (firstRecord < records_->size() && (*records_)[firstRecord].directory) ++firstRecord;
  ASSERT_LT(firstRecord, records_->size());
  size_t flips = 0;
  size_t ranIntoTheEnd = 0;
  size_t tookIn = 0;
  for (size_t offset = (*records_)[firstRecord].start; offset < log_->size(); ++offset) {
    const size_t record = RecordAt(offset);
    size_t next = record + 1;
    while (next < records_->size() && !(*records_)[next].cycle) ++next;
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string damaged = *log_;
      damaged[offset] = static_cast<char>(damaged[offset] ^ mask);
      const Conversion result = Convert(damaged);
      SCOPED_TRACE("byte " + std::to_string(offset) + " flipped by " + std::to_string(mask));
      ++flips;
      EXPECT_TRUE(result.status == ConversionRun::RUN_DONE ||
                  result.status == ConversionRun::RUN_INPUT_DAMAGED);
      // Everything before the damaged record is as it was.
      const size_t before = LinesBefore(full.lines, record);
      ASSERT_GE(result.lines.size(), before);
      EXPECT_EQ(std::vector<std::string>(full.lines.begin(), full.lines.begin() + before),
                std::vector<std::string>(result.lines.begin(), result.lines.begin() + before));
      // Every record from the next start of cycle on is there, or the damage made a record of
      // its own that took them in, or ran into the end of the file.
      const size_t after = full.lines.size() - LinesBefore(full.lines, next);
      const bool whole = result.lines.size() >= before + after &&
                         RecordsOf(full.lines.end() - after, full.lines.end()) ==
                             RecordsOf(result.lines.end() - after, result.lines.end());
      if (whole) continue;
      if (RanIntoTheEnd(result.messages)) {
        ++ranIntoTheEnd;
        EXPECT_EQ(ConversionRun::RUN_INPUT_DAMAGED, result.status);
      } else {
        ++tookIn;
        EXPECT_TRUE(HasForeignRecord(full.lines, result.lines, before)) << result.messages;
      }
    }
  }
  std::printf("%zu flips: %zu ran into the end of the file, %zu took in later records\n", flips,
              ranIntoTheEnd, tookIn);
}

}  // namespace
