/*
 * Checks how an output file gets the times of its first and last record into its name. Planning
 * splits a file name into path, prefix, dates and extension; renaming then removes dated files of
 * earlier runs, moves the file, and links the old name to the new one if asked. The tests compare
 * the planned parts, the files left in a scratch directory and the queued messages. A failure
 * while removing or linking is reported without undoing or preventing the renaming.
 */
#include "driver/DatedNames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "support/QueuedMessages.h"
#include "support/TempDir.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::DrainSyslogMessages;
using testing_support::FileExists;
using testing_support::Message;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// 2020-09-13T12:26:40Z and 2020-09-13T13:05:00Z.
const Timestamp FIRST_TIME(1600000000, 0);
const Timestamp LAST_TIME(1600002300, 0);
// Dates in names stop at the minute: 12:26:40 becomes 1226.
const char* const FIRST = "202009131226";
const char* const LAST = "202009131305";

// Every test starts and ends with an empty process-wide queue, where the messages are queued.
class DatedNamesTest : public ::testing::Test {
protected:
  void SetUp() override { LogQueue::FlushQueues(true); }
  void TearDown() override { LogQueue::FlushQueues(true); }

  // Takes the messages off the queue, so a second call sees only newer ones. Their order counts.
  // The size check returns before the loop could index past the end of the shorter list.
  static void ExpectMessages(const std::vector<Message>& expected) {
    const std::vector<Message> actual = DrainSyslogMessages();
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(expected[i].text, actual[i].text);
      EXPECT_EQ(expected[i].severity, actual[i].severity);
    }
  }

  static std::string LinkTarget(const std::string& path) {
    char buffer[256];
    // readlink() adds no closing zero, so the string is built from the returned length. A path
    // that is no link gives an empty string.
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, static_cast<size_t>(length));
  }

  Logger logger_{"krovnal"};
  TempDir dir_;
};

// The first two texts set up the object, `filename` is the file to rename, and the rest are the
// expected parts of the plan. `clobberPrefix` is what the names of earlier runs' files start with.
struct PlanRow {
  const char* name;
  const char* outputName;
  const char* inputFilenames;
  const char* filename;
  const char* path;
  const char* clobberPrefix;
  const char* extension;
  const char* newName;
};

// With no output name, a closing "slate" of the input's name is dropped and the date follows
// directly: "logs/myslate" gives "my202009131226". Otherwise an underscore comes between:
// "run.csv" gives "run_202009131226". "slateslate" keeps its full name because its first "slate"
// is not at the end.
const PlanRow PLAN_ROWS[] = {
    {"the word slate is dropped", "", "Logs/latest/slate", "Logs/latest/slate.csv",
     "Logs/latest/", FIRST, ".csv", "202009131226_202009131305.csv"},
    {"bare slate", "", "slate", "slate.asc", "", FIRST, ".asc", "202009131226_202009131305.asc"},
    {"a word ending in slate", "", "logs/myslate", "logs/myslate.asc", "logs/", "my202009131226",
     ".asc", "my202009131226_202009131305.asc"},
    {"output name", "run.csv", "Logs/latest/slate", "run.csv", "", "run_202009131226", ".csv",
     "run_202009131226_202009131305.csv"},
    {"output name in a directory", "out/run.log", "slate", "out/run.log", "out/",
     "run_202009131226", ".log", "run_202009131226_202009131305.log"},
    {"slate not at the end", "", "slate/dive", "slate/dive.asc", "slate/", "dive_202009131226",
     ".asc", "dive_202009131226_202009131305.asc"},
    {"first slate not at the end", "", "slateslate", "slateslate.asc", "",
     "slateslate_202009131226", ".asc", "slateslate_202009131226_202009131305.asc"},
    {"last dot only", "", "dive.2020", "dive.2020.bin", "", "dive.2020_202009131226", ".bin",
     "dive.2020_202009131226_202009131305.bin"},
};

TEST_F(DatedNamesTest, PlansTheNewName) {
  for (const PlanRow& row : PLAN_ROWS) {
    SCOPED_TRACE(row.name);
    DatedNames names(logger_, Str(row.outputName), Str(row.inputFilenames), false);
    DatedNames::Plan plan;
    ASSERT_TRUE(names.planName(Str(row.filename), Str(FIRST), Str(LAST), plan));
    EXPECT_STREQ(row.path, plan.path.cStr());
    EXPECT_STREQ(row.clobberPrefix, plan.clobberPrefix.cStr());
    EXPECT_STREQ(row.extension, plan.extension.cStr());
    EXPECT_STREQ(row.newName, plan.newName.cStr());
    // The full name is the path, with its closing slash, followed by the new name; without a
    // directory both are the same.
    EXPECT_EQ(std::string(row.path) + row.newName, plan.newFilename.cStr());
  }
}

TEST_F(DatedNamesTest, NameWithoutExtensionIsNotPlanned) {
  // The dates go in front of the extension, so a name without one cannot be planned. The dots in
  // "out.d/run" and "./run" belong to the directory part and do not count.
  const char* const names[] = {"run", "out.d/run", "./run"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    DatedNames dated(logger_, Str(name), Str("slate"), false);
    DatedNames::Plan plan;
    EXPECT_FALSE(dated.planName(Str(name), Str(FIRST), Str(LAST), plan));
  }
}

TEST_F(DatedNamesTest, RenamesAndReports) {
  const std::string file = dir_.file("run.asc");
  ASSERT_TRUE(WriteFile(file, "text"));
  DatedNames names(logger_, Str(file.c_str()), Str("slate"), false);
  EXPECT_TRUE(names.rename(Str(file.c_str()), FIRST_TIME, LAST_TIME));
  const std::string renamed = dir_.file("run_202009131226_202009131305.asc");
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ("text", ReadFile(renamed));
  ExpectMessages({{"Saved " + renamed, Syslog::INFO}});
}

TEST_F(DatedNamesTest, RemovesOnlyTheEarlierRunsDatedFilesOfTheSameExtension) {
  const std::string file = dir_.file("run.asc");
  ASSERT_TRUE(WriteFile(file, "new"));
  // These share the prefix "run_202009131226" and the extension ".asc". The second already has the
  // name the new file will take, so it must end up with the new content.
  const std::vector<std::string> doomed = {"run_202009131226_202009131300.asc",
                                           "run_202009131226_202009131305.asc",
                                           "run_202009131226.asc"};
  // One thing differs in each: the extension, the first time, the start of the name, or the
  // missing date. Whatever the last time is, it plays no part in the choice.
  const std::vector<std::string> kept = {"run_202009131226_202009131300.log",
                                         "run_202009131227_202009131300.asc",
                                         "xrun_202009131226_202009131300.asc", "run.log"};
  for (const std::string& name : doomed) ASSERT_TRUE(WriteFile(dir_.file(name), "old"));
  for (const std::string& name : kept) ASSERT_TRUE(WriteFile(dir_.file(name), "keep"));

  DatedNames names(logger_, Str(file.c_str()), Str("slate"), false);
  EXPECT_TRUE(names.rename(Str(file.c_str()), FIRST_TIME, LAST_TIME));
  EXPECT_EQ("new", ReadFile(dir_.file("run_202009131226_202009131305.asc")));
  EXPECT_FALSE(FileExists(dir_.file("run_202009131226_202009131300.asc")));
  EXPECT_FALSE(FileExists(dir_.file("run_202009131226.asc")));
  for (const std::string& name : kept) {
    SCOPED_TRACE(name);
    EXPECT_EQ("keep", ReadFile(dir_.file(name)));
  }
  DrainSyslogMessages();
}

TEST_F(DatedNamesTest, LinksTheOldNameToTheNewOne) {
  const std::string input = dir_.file("slate");
  const std::string file = input + ".asc";
  ASSERT_TRUE(WriteFile(file, "text"));
  DatedNames names(logger_, Str(), Str(input.c_str()), true);
  EXPECT_TRUE(names.rename(Str(file.c_str()), FIRST_TIME, LAST_TIME));
  const std::string renamed = dir_.file("202009131226_202009131305.asc");
  // The link holds the bare new name, not the full path. A relative target is resolved from the
  // link's own directory, where the renamed file lies too.
  EXPECT_EQ("202009131226_202009131305.asc", LinkTarget(file));
  EXPECT_EQ("text", ReadFile(file));
  ExpectMessages({{"Saved " + renamed, Syslog::INFO}, {"Symlink: " + file, Syslog::INFO}});
}

TEST_F(DatedNamesTest, RenamingFailureIsReportedAndNothingIsLinked) {
  const std::string file = dir_.file("missing.asc");
  DatedNames names(logger_, Str(file.c_str()), Str("slate"), true);
  // The source does not exist, so rename() fails. Linking was asked for, but no link may be left
  // pointing at a file that was never made.
  EXPECT_FALSE(names.rename(Str(file.c_str()), FIRST_TIME, LAST_TIME));
  const std::string target = dir_.file("missing_202009131226_202009131305.asc");
  ExpectMessages({{"Could not rename " + file + " to " + target +
                       " due to No such file or directory",
                   Syslog::ERROR}});
  EXPECT_FALSE(FileExists(file));
}

TEST_F(DatedNamesTest, UnreadableDirectoryIsReportedAndRenamingGoesOn) {
  const std::string missingDir = dir_.file("gone") + "/";
  const std::string file = missingDir + "run.asc";
  DatedNames names(logger_, Str(file.c_str()), Str("slate"), false);
  // Looking for old files fails first and gives its own message; the renaming is still tried and
  // fails with the second one, as the directory does not exist.
  EXPECT_FALSE(names.rename(Str(file.c_str()), FIRST_TIME, LAST_TIME));
  ExpectMessages({{"Krovnal is unable to open directory: " + missingDir, Syslog::ERROR},
                  {"Could not rename " + file + " to " + missingDir +
                       "run_202009131226_202009131305.asc due to No such file or directory",
                   Syslog::ERROR}});
}

// A link that cannot be made: the system refuses it as if the name were taken.
class RefusingLinks : public DatedNames {
public:
  using DatedNames::DatedNames;

protected:
  int createLink(const char*, const char*) override {
    // The message takes its reason from errno, so setting EEXIST here is what gives "File exists"
    // below.
    errno = EEXIST;
    return -1;
  }
};

TEST_F(DatedNamesTest, LinkFailureIsReportedAndTheFileStaysRenamed) {
  const std::string file = dir_.file("run.log");
  ASSERT_TRUE(WriteFile(file, "text"));
  RefusingLinks names(logger_, Str(file.c_str()), Str("slate"), true);
  // The result tells whether the file was renamed; the failed link shows only in the messages.
  EXPECT_TRUE(names.rename(Str(file.c_str()), FIRST_TIME, LAST_TIME));
  const std::string renamed = dir_.file("run_202009131226_202009131305.log");
  EXPECT_EQ("text", ReadFile(renamed));
  ExpectMessages({{"Saved " + renamed, Syslog::INFO},
                  {"Could not link run_202009131226_202009131305.log to " + file +
                       " due to File exists",
                   Syslog::ERROR}});
}

}  // namespace
