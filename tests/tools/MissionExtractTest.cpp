// Binary extracts of a generated mission converted back alone: whatever the selection (all of
// it, some variables, a time window, while a component runs) and wherever the directory came from
// (the log itself or its ".dir" companion, beside a directory dump or not), the extract must
// render record for record as the original conversion of the same selection. Also: the text of a
// mission with blob elements is text, and a damaged mission is reported as such.
#include <gtest/gtest.h>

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

namespace {

using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

// The record lines of a text output: directory records left out (an extract declares its own).
std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    static const char* const DIRECTORY[] = {"VERSION ", "NAME ", "ELEMENT ", "ACCESSOR "};
    bool directory = false;
    for (const char* prefix : DIRECTORY) directory = directory || line.rfind(prefix, 0) == 0;
    if (!directory) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool IsCycleStart(const std::string& line) {
  return line.size() > 14 && line.compare(line.size() - 14, 14, " started cycle") == 0;
}

class MissionExtractTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Mission_ = new TempDir;
    Generate({"--duration", "300"}, Mission_->file("mission"));
    Generate({"--duration", "300", "--dir"}, Mission_->file("companion"));
  }
  static void TearDownTestSuite() {
    delete Mission_;
    Mission_ = nullptr;
  }

  static void Generate(std::vector<std::string> args, const std::string& output) {
    args.insert(args.begin(), "krovnal_genmission");
    args.push_back(output);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    MissionOptions options;
    Str error;
    ASSERT_TRUE(MissionOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error))
        << error.cStr();
    MissionGenerator generator(options);
    ASSERT_TRUE(generator.run(error)) << error.cStr();
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
  }

  ProgramResult Krovnal(std::vector<std::string> args) {
    return RunProgram(work_.path(), args);
  }

  static TempDir* Mission_;
  TempDir work_;
};

TempDir* MissionExtractTest::Mission_ = nullptr;

struct ExtractRow {
  const char* what;
  const char* log;                   // "mission" or "companion"
  std::vector<std::string> options;  // the selection
  std::vector<std::string> variables;
};

TEST_F(MissionExtractTest, ExtractsReadAloneAsTheyWereConverted) {
  const ExtractRow rows[] = {
      {"the whole log", "mission", {}, {}},
      {"from a companion", "companion", {}, {}},
      {"some variables", "mission", {}, {"Navigation.depth", "depth", "CTD.rawFrame", "GPS.time"}},
      {"some variables from a companion", "companion", {}, {"CTD.status", "latitude"}},
      {"a window that starts inside a cycle", "mission",
       {"-s", "2024-05-14T15:01:00.0123", "-e", "2024-05-14T15:03:00.01"}, {}},
      {"a window whose end drops the directory", "companion", {"-e", "2024-05-14T15:01:00"}, {}},
      {"while the survey runs", "mission", {"-r", "Survey"}, {}},
      {"while the survey runs, from a companion", "companion", {"-r", "Survey"},
       {"Survey.legIndex", "depth"}},
      {"beside a directory dump", "mission", {"-d"}, {}},
  };
  for (const ExtractRow& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir work;
    const std::string log = work.file("log");
    ASSERT_TRUE(WriteFile(log, ReadFile(Mission_->file(row.log))));
    if (std::string(row.log) == "companion") {
      ASSERT_TRUE(WriteFile(log + ".dir", ReadFile(Mission_->file("companion.dir"))));
    }
    // Local time: a GPS fix read again from an extract would correct its clock a second time.
    std::vector<std::string> original{"-L", "-q", "-O", "-o", work.file("original.asc")};
    std::vector<std::string> extract{"-L", "-q", "-O", "-b"};
    for (const std::string& option : row.options) {
      if (option != "-d") original.push_back(option);
      extract.push_back(option);
    }
    if (row.options.empty() || row.options[0] != "-d") {
      extract.push_back("-o");
      extract.push_back(work.file("log.bin"));
    }
    original.push_back(log);
    extract.push_back(log);
    for (const std::string& variable : row.variables) {
      original.push_back(variable);
      extract.push_back(variable);
    }
    ASSERT_EQ(0, RunProgram(work.path(), original).status);
    ASSERT_EQ(0, RunProgram(work.path(), extract).status);
    // The extract alone, as it is.
    const ProgramResult reread = RunProgram(
        work.path(), {"-L", "-O", "-o", work.file("back.asc"), work.file("log.bin")});
    EXPECT_EQ(0, reread.status);
    EXPECT_EQ(std::string::npos, reread.out.find("ERROR")) << reread.out.substr(0, 2000);

    std::vector<std::string> expected = Records(ReadFile(work.file("original.asc")));
    std::vector<std::string> found = Records(ReadFile(work.file("back.asc")));
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(found.empty());
    if (!row.variables.empty()) {
      // The text of chosen variables holds their data records and the cycle starts but the
      // first; the extract of chosen variables holds their data records and every cycle start.
      auto noCycles = [](std::vector<std::string>& lines) {
        lines.erase(std::remove_if(lines.begin(), lines.end(), IsCycleStart), lines.end());
      };
      noCycles(expected);
      noCycles(found);
    } else if (found.size() == expected.size() + 1 && IsCycleStart(found[0])) {
      // An extract whose selection begins inside a cycle begins with that cycle's start.
      EXPECT_LT(found[0], expected[0]);
      found.erase(found.begin());
    }
    EXPECT_EQ(expected.size(), found.size());
    for (size_t i = 0; i < std::min(expected.size(), found.size()); ++i) {
      if (expected[i] != found[i]) {
        ADD_FAILURE() << "record " << i << " differs\n  original: " << expected[i]
                      << "\n  extract:  " << found[i];
        break;
      }
    }
  }
}

// The directory records of a binary log, each as its record letter and code.
std::vector<std::string> DirectoryCodes(const std::string& log) {
  std::vector<std::string> codes;
  static const std::regex RECORD(R"(\n\*([nea]) code=([0-9A-F]{4}) )");
  const std::string text = "\n" + log;
  for (std::sregex_iterator it(text.begin(), text.end(), RECORD), end; it != end; ++it) {
    codes.push_back((*it)[1].str() + (*it)[2].str());
  }
  return codes;
}

TEST_F(MissionExtractTest, AnExtractOfALogThatDeclaresItsDirectoryDeclaresNothingMore) {
  const std::string bin = work_.file("copy.bin");
  ASSERT_EQ(0, Krovnal({"-L", "-q", "-O", "-b", "-o", bin, Mission_->file("mission")}).status);
  const std::vector<std::string> codes = DirectoryCodes(ReadFile(Mission_->file("mission")));
  EXPECT_GT(codes.size(), 150u);
  EXPECT_EQ(codes, DirectoryCodes(ReadFile(bin)));
  EXPECT_EQ(ReadFile(Mission_->file("mission")).size(), ReadFile(bin).size());
}

TEST_F(MissionExtractTest, TextOfBlobElementsIsText) {
  const std::string text = work_.file("mission.asc");
  ASSERT_EQ(0, Krovnal({"-q", "-O", "-o", text, Mission_->file("mission")}).status);
  const std::string bytes = ReadFile(text);
  size_t blobLines = 0;
  size_t lines = 0;
  static const std::regex BLOB(R"(.*(orientationMatrix|rawFrame|GPS\.location)=\d+ bytes of \S+ \S+)");
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = bytes.substr(start, end - start);
    ++lines;
    for (unsigned char c : line) {
      if (c < 0x20 || c > 0x7E) {
        ADD_FAILURE() << "line " << lines << " holds the byte " << int(c) << ": " << line;
        return;
      }
    }
    const bool blob = line.find("orientationMatrix=") != std::string::npos ||
                      line.find("rawFrame=") != std::string::npos ||
                      line.find("GPS.location=") != std::string::npos;
    if (blob) {
      ++blobLines;
      EXPECT_TRUE(std::regex_match(line, BLOB)) << line;
    }
  }
  EXPECT_EQ(bytes.size(), start) << "the text ends with a line feed";
  EXPECT_GT(blobLines, 300u);  // one of each blob element a second, and their repeats
}

TEST_F(MissionExtractTest, ADamagedMissionIsReportedInFewLines) {
  std::string bytes = ReadFile(Mission_->file("mission"));
  for (size_t at = 4000; at < bytes.size(); at += 500) bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  ASSERT_TRUE(WriteFile(work_.file("damaged"), bytes));
  const ProgramResult result = Krovnal({"-q", "-O", work_.file("damaged")});
  EXPECT_EQ(4, result.status);
  EXPECT_LT(result.out.size(), 20000u);
  EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(Left out \d+ repeated messages while reading )")));
  EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(Skipped \d+ bytes that hold no record in .*damaged\n$)")));
}

}  // namespace
