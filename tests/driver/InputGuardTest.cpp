// The files an input stands for, found without opening them, and the output names a run must
// refuse because they would replace or shadow an input.
#include "driver/InputGuard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/InputFiles.h"
#include "format/FileLogReader.h"
#include "support/TempDir.h"
#include "utils/FlexArray.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

Str S(const std::string& text) { return Str(text.c_str()); }

// Keeps the order in which files() gives the entries, so comparing the result checks the order of
// the files as well as their names.
std::vector<std::string> Paths(const InputFiles& files) {
  std::vector<std::string> paths;
  for (const InputFiles::File& file : files.files()) paths.push_back(file.path.cStr());
  return paths;
}

class InputFilesTest : public ::testing::Test {
protected:
  // The assertion leaves only this helper when it fails: the calling test is marked as failed but
  // goes on, so its later expectations may fail as a consequence.
  void put(const std::string& name, const std::string& bytes = "x") {
    ASSERT_TRUE(WriteFile(dir_.file(name), bytes)) << name;
  }
  // Makes a new InputFiles at each call, so a test puts its files in place first, and a call after
  // another put() starts from the changed directory.
  InputFiles files(const std::string& name) const { return InputFiles(S(dir_.file(name))); }

  TempDir dir_;
};

TEST_F(InputFilesTest, NamedFileOpens) {
  put("log");
  put("log0000");  // not looked at: the named file is read
  const InputFiles log = files("log");
  EXPECT_TRUE(log.opens());
  EXPECT_TRUE(log.rereadable());
  EXPECT_EQ((std::vector<std::string>{dir_.file("log")}), Paths(log));
}

TEST_F(InputFilesTest, EmptyNamedFileOpens) {
  put("log", "");
  EXPECT_TRUE(files("log").opens());
}

TEST_F(InputFilesTest, MissingInputDoesNotOpen) {
  const InputFiles missing = files("log");
  EXPECT_FALSE(missing.opens());
  // Opening and being readable twice are separate answers: a missing input still counts as
  // rereadable, while the pipe further down opens and is not rereadable.
  EXPECT_TRUE(missing.rereadable());
  EXPECT_TRUE(missing.files().empty());
}

TEST_F(InputFilesTest, DirectoryDoesNotOpen) {
  ASSERT_EQ(0, mkdir(dir_.file("log").c_str(), 0755));
  EXPECT_FALSE(files("log").opens());
  EXPECT_TRUE(files("log").files().empty());
}

// The names in `present` must stand in the order the series is read, because the paths found are
// compared with them as a list.
struct SeriesRow {
  const char* what;
  std::vector<std::string> present;  // files of the series, with a byte each
  bool opens;
};

TEST_F(InputFilesTest, NumberedSeriesOpensAsTheReaderWould) {
  // With nothing below it, number 20 is still found and 21 is not. The gap row shows that the
  // missing numbers 1 to 19 do not end the series once log0000 is there.
  const SeriesRow rows[] = {
      {"first file", {"log0000"}, true},
      {"twentieth number", {"log0020"}, true},
      {"twenty-first number is too far", {"log0021"}, false},
      {"backup copy", {"log0003.bak"}, true},
      {"gap bridged", {"log0000", "log0020"}, true},
  };
  for (const SeriesRow& row : rows) {
    SCOPED_TRACE(row.what);
    // A directory for each row, hiding the one of the fixture: files left by an earlier row would
    // otherwise join the series of the next.
    TempDir dir;
    std::vector<std::string> expected;
    for (const std::string& name : row.present) {
      ASSERT_TRUE(WriteFile(dir.file(name), "x"));
      expected.push_back(dir.file(name));
    }
    const InputFiles log(S(dir.file("log")));
    EXPECT_EQ(row.opens, log.opens());
    // The paths are compared only for inputs that open, since an input that does not open may
    // still list files, as the test with the empty log0000 shows.
    if (row.opens) {
      EXPECT_EQ(expected, Paths(log));
    }
  }
}

TEST_F(InputFilesTest, BytesAreThoseOfTheFilesTheReaderOpens) {
  put("log0000", "12345");
  put("log0000.bak", "123");  // the file itself is read, not its copy
  put("log0001", "");         // empty: its copy stands in
  put("log0001.bak", "1234567");
  put("log0003", "12");
  // log0000 gives 5, the copy log0001.bak gives 7 in place of its empty original, and log0003
  // gives 2, so 14 in all. The 3 bytes of log0000.bak are left out and the missing log0002 does
  // not end the count.
  EXPECT_EQ(5 + 7 + 2, files("log").bytes());
  put("named", "123456");
  EXPECT_EQ(6, files("named").bytes());
  EXPECT_EQ(0, files("missing").bytes());
}

TEST_F(InputFilesTest, NumberedFilesAfterTheLastNumberRead) {
  // Four of these names belong to the series of "log": numbers 0, 2, 30 and 31, the last one as a
  // backup copy. The others differ in the stem, in the number of digits or in what follows the
  // digits.
  for (const char* name : {"log0000", "log0002", "log0030", "log0031.bak", "log0040x", "log.dir",
                           "log00300", "logbook0050", "other0060", "log0035.bakx"}) {
    put(name);
  }
  // The bound itself is left out, so log0002 is not listed. Numbers beyond 20 are, although a
  // series does not open from them alone.
  EXPECT_EQ((std::vector<Str>{S(dir_.file("log0030")), S(dir_.file("log0031.bak"))}),
            InputFiles::NumberedAfter(S(dir_.file("log")), 2));
  // Since 0 is a real number, -1 is the bound that lets log0000 through: 0, 2, 30 and 31 make
  // four.
  EXPECT_EQ(4u, InputFiles::NumberedAfter(S(dir_.file("log")), -1).size());
  EXPECT_TRUE(InputFiles::NumberedAfter(S(dir_.file("log")), 31).empty());
  // A directory that does not exist gives an empty list, just as one without later files does.
  EXPECT_TRUE(InputFiles::NumberedAfter(S(dir_.file("nodir/log")), -1).empty());
}

TEST(InputFilesNumberTest, NumberOfANumberedName) {
  // The digits are taken from the end of the name, with a ".bak" ending set aside. The answer for
  // no number is -1, because 0 belongs to names such as log0000.
  EXPECT_EQ(7, InputFiles::NumberOf(S("dir/slate0007")));
  EXPECT_EQ(12, InputFiles::NumberOf(S("Courier0012.bak")));
  EXPECT_EQ(-1, InputFiles::NumberOf(S("slate")));
  EXPECT_EQ(-1, InputFiles::NumberOf(S("slate00x1")));
  EXPECT_EQ(-1, InputFiles::NumberOf(S("123")));
}

TEST_F(InputFilesTest, EmptyNumberedFileCountsAsMissingButIsListed) {
  put("log0000", "");
  const InputFiles log = files("log");
  // Being empty matters only for a numbered file: an empty file under the exact name does open, as
  // EmptyNamedFileOpens checks.
  EXPECT_FALSE(log.opens());
  EXPECT_EQ((std::vector<std::string>{dir_.file("log0000")}), Paths(log));
}

TEST_F(InputFilesTest, PipeOpensButCannotBeReadTwice) {
  ASSERT_EQ(0, mkfifo(dir_.file("pipe").c_str(), 0644));
  // Looking must not open it: with no writer, opening would wait for ever.
  const InputFiles pipe = files("pipe");
  EXPECT_TRUE(pipe.opens());
  EXPECT_FALSE(pipe.rereadable());
  ASSERT_EQ(1u, pipe.files().size());
  EXPECT_FALSE(pipe.files()[0].regular);
}

TEST_F(InputFilesTest, AlternativeStemsOfTheDirectory) {
  put("Courier0002");
  char courier[] = "Courier";
  FlexArray<char*> stems(false);
  stems.push(courier);
  // The list is static state of the reader and points at the local `stems`. It has to be in place
  // while the InputFiles is made, for that is how "slate" comes to stand for Courier0002.
  FileLogReader::SetPriorityList(&stems);
  const InputFiles log = files("slate");
  // Taken back before any expectation and before `stems` goes out of scope, or later tests in this
  // process would use a list that no longer exists.
  FileLogReader::SetPriorityList(nullptr);
  EXPECT_TRUE(log.opens());
  EXPECT_EQ((std::vector<std::string>{dir_.file("Courier0002")}), Paths(log));
}

// ---- the guard ----

struct ClashRow {
  std::string output;  // relative to the scratch directory unless it starts with "/"
  std::string reason;  // empty: may be created
};

class InputGuardTest : public ::testing::Test {
protected:
  // Lays out two inputs in logs, the single file v with its companion v.dir and the numbered
  // series s, and in out other names for the same files. A fatal failure here keeps the test body
  // from running.
  void SetUp() override {
    ASSERT_EQ(0, mkdir(dir_.file("logs").c_str(), 0755));
    ASSERT_EQ(0, mkdir(dir_.file("out").c_str(), 0755));
    ASSERT_TRUE(WriteFile(dir_.file("logs/v"), "log"));
    ASSERT_TRUE(WriteFile(dir_.file("logs/v.dir"), "*v 0008\n"));
    ASSERT_TRUE(WriteFile(dir_.file("logs/s0000"), "first"));
    ASSERT_TRUE(WriteFile(dir_.file("logs/s0001"), "second"));
    // A hard link shares no part of its path with the input, so a guard that compared only
    // spellings would miss it. The second one reaches a file in the middle of the series.
    ASSERT_EQ(0, link(dir_.file("logs/v").c_str(), dir_.file("out/hard").c_str()));
    ASSERT_EQ(0, link(dir_.file("logs/s0001").c_str(), dir_.file("out/piece").c_str()));
    // The target is the full path, since a relative one would be looked up from out, where the
    // link lies.
    ASSERT_EQ(0, symlink(dir_.file("logs/v").c_str(), dir_.file("out/soft").c_str()));
    ASSERT_TRUE(WriteFile(dir_.file("out/other"), "an earlier output"));
  }

  std::string path(const std::string& name) const {
    // An empty name is allowed: its name[0] is the null character, so it is taken as relative.
    return name[0] == '/' ? name : dir_.file(name);
  }

  TempDir dir_;
};

TEST_F(InputGuardTest, RefusesWhatWouldReplaceOrShadowAnInput) {
  const std::string v = dir_.file("logs/v");
  const std::string s = dir_.file("logs/s");
  // Both inputs share one guard on purpose: with more than one, a companion is refused even when
  // it does not exist yet, as the logs/s.dir row expects.
  const InputGuard guard({S(v), S(s)});
  // The reason depends on how the name was matched. A name of the series is simply "a file of the
  // input", while out/piece, matched through its hard link, also has the file it reaches named,
  // logs/s0001.
  const ClashRow rows[] = {
      {"logs/v", "it is the input " + v},
      {"logs/./v", "it is the input " + v},
      {"out/../logs/v", "it is the input " + v},
      {"out/hard", "it is the input " + v},
      {"out/soft", "it is the input " + v},
      {"logs/v.dir", "it is " + v + ".dir, the directory file of the input " + v},
      // The series by name, whether its files exist or not, and its copies.
      {"logs/s", "it is the input " + s},
      {"logs/s0001", "it is a file of the input " + s},
      {"logs/s0007", "it is a file of the input " + s},
      {"logs/s12345", "it is a file of the input " + s},
      {"logs/s0002.bak", "it is a file of the input " + s},
      {"out/piece", "it is " + dir_.file("logs/s0001") + ", a file of the input " + s},
      // Names that are no input.
      {"logs/v.asc", ""},
      {"logs/v0", ""},
      {"logs/s001", ""},
      {"logs/s0001x", ""},
      {"logs/vv", ""},
      {"out/v", ""},
      {"out/other", ""},
      // With several inputs each companion is read in its turn, after the outputs are made.
      {"logs/s.dir", "it is " + s + ".dir, the directory file of the input " + s},
      {"/dev/null", ""},
  };
  for (const ClashRow& row : rows) {
    SCOPED_TRACE(row.output);
    // An empty reason lets the output be made. That holds for out/other too, which exists already:
    // replacing an earlier output is no clash.
    EXPECT_EQ(row.reason, std::string(guard.clash(S(path(row.output))).cStr()));
  }
}

TEST_F(InputGuardTest, TheMissingCompanionOfASingleInputMayBeMade) {
  // That is what -d does; the single input's companion is read before any output is made.
  const InputGuard guard({S(dir_.file("logs/s"))});
  EXPECT_STREQ("", guard.clash(S(dir_.file("logs/s.dir"))).cStr());
}

TEST_F(InputGuardTest, RelativeNamesAreComparedByTheirDirectory) {
  char saved[4096];
  ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
  // The working directory belongs to the whole process, so the three answers are collected here
  // and checked only after it has been restored.
  ASSERT_EQ(0, chdir(dir_.file("logs").c_str()));
  const InputGuard guard({Str("v")});
  const std::string v = dir_.file("logs/v");
  const std::string refused(guard.clash(S(v)).cStr());
  // Has to be asked while the process is still in logs, because "./v.dir" means the companion only
  // from there.
  const std::string companion(guard.clash(Str("./v.dir")).cStr());
  const std::string elsewhere(guard.clash(S(dir_.file("out/v"))).cStr());
  ASSERT_EQ(0, chdir(saved));
  // The message repeats the input as it was given, "v", although the output was asked about by its
  // full path.
  EXPECT_EQ("it is the input v", refused);
  EXPECT_EQ("it is v.dir, the directory file of the input v", companion);
  EXPECT_EQ("", elsewhere);
}

TEST_F(InputGuardTest, StandardOutputIntoAnInputIsRefused) {
  const std::string v = dir_.file("logs/v");
  const InputGuard guard({S(v)});
  // Text still buffered for the real standard output would otherwise be written into the input
  // once the descriptor is replaced.
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  // Append mode opens the input without cutting it to nothing.
  FILE* input = fopen(v.c_str(), "ab");
  ASSERT_NE(nullptr, input);
  dup2(fileno(input), STDOUT_FILENO);
  const std::string intoInput(guard.clashOfStandardOutput().cStr());
  FILE* other = fopen(dir_.file("out/other").c_str(), "ab");
  ASSERT_NE(nullptr, other);
  dup2(fileno(other), STDOUT_FILENO);
  const std::string intoOther(guard.clashOfStandardOutput().cStr());
  // Standard output is put back before the expectations, so that their failure messages reach the
  // test's own output and not one of the two files.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  fclose(input);
  fclose(other);
  EXPECT_EQ("it is the input " + v, intoInput);
  EXPECT_EQ("", intoOther);
}

}  // namespace
