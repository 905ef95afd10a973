// ZipEncoder: the archive it writes (checked with the unzip tool and by its local header), the
// names it derives, and every failure message with the archive left behind (none).
#include "io/ZipEncoder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "support/TempDir.h"

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Runs a shell command; its exit status and standard output.
struct CommandResult {
  // The command's exit code, or -1 when the shell could not be started or did not exit normally,
  // for instance because a signal ended it.
  int status;
  std::string output;
};

// Adds "2>&1" so that messages on standard error land in the same text as the normal output, which
// lets a failed check print the tool's own complaint.
CommandResult Shell(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // The pipe has been read to its end before this, so the command cannot block on a full pipe
  // while pclose waits for it. pclose returns a wait status, not an exit code, hence the decoding
  // below.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Reads two bytes with the low byte first: 0x34 0x12 gives 0x1234. The casts to unsigned char keep
// a byte above 127 from being sign-extended into the upper bits. The caller makes sure that offset
// + 1 is inside the string.
unsigned Little16(const std::string& bytes, size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[offset + 1])) << 8;
}

// The fields of an archive's first local file header.
struct LocalHeader {
  // Set last, once the whole name has been found in the archive; tests assert it before they look
  // at the other fields.
  bool valid = false;
  unsigned flags = 0;
  unsigned method = 0;
  unsigned dosTime = 0;
  unsigned dosDate = 0;
  unsigned extraLength = 0;
  std::string name;
};

// The fixed part of a local header takes 30 bytes and the name follows it directly. Data that is
// shorter or does not start with the signature comes back with valid still false.
LocalHeader FirstLocalHeader(const std::string& archive) {
  LocalHeader header;
  if (archive.size() < 30 || archive.compare(0, 4, "PK\x03\x04") != 0) return header;
  header.flags = Little16(archive, 6);
  header.method = Little16(archive, 8);
  header.dosTime = Little16(archive, 10);
  header.dosDate = Little16(archive, 12);
  const unsigned nameLength = Little16(archive, 26);
  header.extraLength = Little16(archive, 28);
  // The name length comes from the archive itself, so it is checked before the name is cut out. On
  // a truncated name the numbers are filled in but valid stays false.
  if (archive.size() < 30 + nameLength) return header;
  header.name = archive.substr(30, nameLength);
  header.valid = true;
  return header;
}

// Bytes that deflate cannot shrink much, so the archive is about as large as the input.
std::string NoisyBytes(size_t size) {
  std::string bytes(size, '\0');
  // A fixed start value makes the bytes the same in each run, so a failure can be repeated.
  uint32_t x = 12345;
  for (char& c : bytes) {
    // Unsigned arithmetic wraps modulo 2^32, which this generator needs. Its low bits repeat after
    // short periods, so the byte is taken from bits 16 to 23: the first x is 3554416254, or
    // 0xD3DC167E, and gives the byte 0xDC.
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

}  // namespace

// Works inside a scratch directory so that entry names are short relative paths.
class ZipEncoderTest : public ::testing::Test {
protected:
  // The old directory is noted before the change, because TearDown needs it to get back.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  }
  // The working directory belongs to the whole process, so it is restored for the tests that
  // follow. TearDown runs before the fixture's members are destroyed, so the process has left the
  // scratch directory by the time dir_ goes.
  void TearDown() override { ASSERT_EQ(::chdir(oldCwd_.c_str()), 0); }

  // Encodes and returns what the encoder printed.
  std::string encode(ZipEncoder& encoder, const char* in, const char* out = nullptr,
                     const char* rename = nullptr) {
    ::testing::internal::CaptureStdout();
    // The return value of this helper is the printed text, so the encoder's own verdict goes to
    // result_. Tests therefore read result_ only after the call.
    result_ = encoder.encode(in, out, rename);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  // The child works on its own copy of the fixture, so result_ cannot carry its verdict back; the
  // exit code and a file do that.
  struct ChildResult {
    int status;           // 0 for success, 1 for failure, other values when the child broke
    std::string printed;  // what the encoder printed
  };

  // Encodes `in` in a child process whose files may not grow beyond `limit` bytes (a full disk).
  ChildResult encodeWithFileSizeLimit(const char* in, rlim_t limit) {
    // Text still buffered at the fork would exist in both processes and could be written twice.
    std::fflush(stdout);
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs neither the rest of the test nor the destructors
    // of the fixture it shares a directory with. _exit does not flush stdio either, which is why
    // stdout is flushed by hand before it.
    if (child == 0) {
      // Codes 3 and 4 mean that the preparation failed, so they cannot be mistaken for the
      // encoder's 0 or 1.
      if (std::freopen("child.out", "w", stdout) == nullptr) ::_exit(3);
      ::signal(SIGXFSZ, SIG_IGN);
      // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing the
      // child. The limit holds for each file the child writes, child.out included, and leaves the
      // parent untouched.
      const struct rlimit size = {limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(4);
      ZipEncoder encoder(".kmz");
      const bool ok = encoder.encode(in);
      std::fflush(stdout);
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all give -1, which matches
    // neither verdict.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {-1, ""};
    return {WEXITSTATUS(status), ReadFile("child.out")};
  }

  TempDir dir_;
  std::string oldCwd_;
  bool result_ = false;
};

TEST_F(ZipEncoderTest, PacksTheFileIntoOneDeflatedEntry) {
  // The long run of one letter compresses well, while the line breaks at both ends would show any
  // change of text or loss at the edges.
  const std::string content = "<kml>\n" + std::string(5000, 'x') + "\n</kml>\n";
  ASSERT_TRUE(WriteFile("track.kml", content));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "track.kml"), "");
  EXPECT_TRUE(result_);
  ASSERT_TRUE(FileExists("track.kmz"));

  const CommandResult test = Shell("unzip -t track.kmz");
  EXPECT_EQ(test.status, 0) << test.output;
  EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;
  // The -Z1 option prints one entry name per line, so comparing the whole output also proves that
  // there is no second entry.
  const CommandResult list = Shell("unzip -Z1 track.kmz");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.output, "track.kml\n");
  const CommandResult listed = Shell("unzip -l track.kmz");
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.output.find("1 file"), std::string::npos) << listed.output;
  EXPECT_EQ(Shell("unzip -p track.kmz track.kml").output, content);

  // The method, flags and extra field are read from the raw bytes, since the listings above do not
  // show them.
  const LocalHeader header = FirstLocalHeader(ReadFile("track.kmz"));
  ASSERT_TRUE(header.valid);
  EXPECT_EQ(header.name, "track.kml");
  EXPECT_EQ(header.method, 8u);
  // Bits 1 and 2 of the flags hold the deflate option, and the mask 6 is binary 110: both must be
  // set.
  EXPECT_EQ(header.flags & 6u, 6u);  // level 1: the "super fast" deflate option
  EXPECT_EQ(header.extraLength, 0u);
  // The input is kept.
  EXPECT_EQ(ReadFile("track.kml"), content);
}

TEST_F(ZipEncoderTest, LargeFileIsCopiedWhole) {
  const std::string content = NoisyBytes(100000);
  ASSERT_TRUE(WriteFile("big.kml", content));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "big.kml"), "");
  EXPECT_TRUE(result_);
  EXPECT_EQ(Shell("unzip -t big.kmz").status, 0);
  // Shell appends by byte count, so zero bytes in the noise survive the trip through the pipe and
  // the comparison covers the full 100000 bytes.
  EXPECT_EQ(Shell("unzip -p big.kmz big.kml").output, content);
}

// An end of file on the very first read is no error: the archive must still be well formed and
// list the entry.
TEST_F(ZipEncoderTest, EmptyFileGivesAnEmptyEntry) {
  ASSERT_TRUE(WriteFile("empty.kml", ""));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "empty.kml"), "");
  EXPECT_TRUE(result_);
  EXPECT_EQ(Shell("unzip -t empty.kmz").status, 0);
  EXPECT_EQ(Shell("unzip -Z1 empty.kmz").output, "empty.kml\n");
}

TEST_F(ZipEncoderTest, EntryNameIsTheInputPathAsGiven) {
  ASSERT_EQ(::mkdir("dir", 0755), 0);
  ASSERT_EQ(::mkdir("dir/run.1", 0755), 0);
  ASSERT_TRUE(WriteFile("dir/run.1/track", "data"));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "dir/run.1/track"), "");
  EXPECT_TRUE(result_);
  // No extension after the last dot of the path: the name is cut at the dot in "run.1".
  ASSERT_TRUE(FileExists("dir/run.kmz"));
  // The entry keeps the full path as given, including "run.1", although the archive's own name was
  // cut there.
  EXPECT_EQ(Shell("unzip -Z1 dir/run.kmz").output, "dir/run.1/track\n");
  EXPECT_EQ(Shell("unzip -t dir/run.kmz").status, 0);
}

TEST_F(ZipEncoderTest, EntryTimeIsTheLocalModificationTime) {
  ASSERT_TRUE(WriteFile("timed.kml", "t"));
  struct tm local = {};
  local.tm_year = 2021 - 1900;
  // Months count from 0 in struct tm, so 5 is June; the archive counts them from 1 and holds 6.
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 12;
  local.tm_min = 34;
  local.tm_sec = 56;
  // Lets mktime find out whether daylight saving time applies, so that the local hour stays 12 in
  // any time zone.
  local.tm_isdst = -1;
  const time_t when = std::mktime(&local);
  struct utimbuf times = {when, when};
  ASSERT_EQ(::utime("timed.kml", &times), 0);
  ZipEncoder encoder(".kmz");
  encode(encoder, "timed.kml");
  ASSERT_TRUE(result_);
  const LocalHeader header = FirstLocalHeader(ReadFile("timed.kmz"));
  ASSERT_TRUE(header.valid);
  // The DOS time packs hours, minutes and half seconds: 24576 + 1088 + 28 = 25692. Two-second
  // steps would lose an odd second; 56 is even.
  EXPECT_EQ(header.dosTime, (12u << 11) | (34u << 5) | (56u / 2));
  // The DOS date counts years from 1980: 41 * 512 + 6 * 32 + 15 = 21199.
  EXPECT_EQ(header.dosDate, ((2021u - 1980u) << 9) | (6u << 5) | 15u);
}

TEST_F(ZipEncoderTest, DashInputTakesTheTimeZero) {
  ASSERT_TRUE(WriteFile("-", "dash"));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "-"), "");
  ASSERT_TRUE(result_);
  // The leading "./" keeps unzip from reading the name as an option.
  EXPECT_EQ(Shell("unzip -Z1 ./-.kmz").output, "-\n");
  const LocalHeader header = FirstLocalHeader(ReadFile("-.kmz"));
  ASSERT_TRUE(header.valid);
  const time_t zero = 0;
  struct tm local = {};
  ::localtime_r(&zero, &local);
  // Time zero is converted to local time here too, as its hour depends on the time zone. Only the
  // time is compared: the DOS date cannot express 1970, since its years start at 1980.
  EXPECT_EQ(header.dosTime, (static_cast<unsigned>(local.tm_hour) << 11) |
                                (static_cast<unsigned>(local.tm_min) << 5) |
                                (static_cast<unsigned>(local.tm_sec) / 2));
}

TEST_F(ZipEncoderTest, DerivedArchiveNames) {
  struct Row {
    const char* extension;
    const char* input;
    const char* archive;
  };
  const Row rows[] = {
      {".kmz", "track.kml", "track.kmz"},
      {".kmz", "track", "track.kmz"},
      {".kmz", "dir/run.1/track", "dir/run.kmz"},
      {".kmz", "a.b.c", "a.b.kmz"},
      {".kmz", "/abs/path/t.kml", "/abs/path/t.kmz"},
      {nullptr, "track.kml", "track.zip"},
      {".kmz", ".hidden", ".kmz"},
  };
  // Only names are computed here, so none of the inputs has to exist. The cut is at the last dot,
  // so "a.b.c" becomes "a.b.kmz"; in ".hidden" that dot is the first character, and nothing but
  // the extension remains. A null extension gives ".zip".
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    ZipEncoder encoder(row.extension);
    EXPECT_EQ(encoder.archiveName(row.input), row.archive);
  }
}

TEST_F(ZipEncoderTest, GivenArchiveNameIsUsed) {
  ASSERT_TRUE(WriteFile("track.kml", "abc"));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "track.kml", "packed.zip"), "");
  EXPECT_TRUE(result_);
  EXPECT_TRUE(FileExists("packed.zip"));
  // A given name replaces the derived one altogether; no second archive appears under the derived
  // name.
  EXPECT_FALSE(FileExists("track.kmz"));
  EXPECT_EQ(Shell("unzip -Z1 packed.zip").output, "track.kml\n");
}

TEST_F(ZipEncoderTest, ExistingArchiveIsReplaced) {
  ASSERT_TRUE(WriteFile("track.kml", "fresh"));
  ASSERT_TRUE(WriteFile("track.kmz", "stale bytes that are no archive"));
  ZipEncoder encoder(".kmz");
  encode(encoder, "track.kml");
  EXPECT_TRUE(result_);
  // Status 0 shows that the stale bytes are gone and not merely followed by the new archive.
  EXPECT_EQ(Shell("unzip -t track.kmz").status, 0);
  EXPECT_EQ(Shell("unzip -p track.kmz track.kml").output, "fresh");
}

TEST_F(ZipEncoderTest, RenamesTheInputAfterSuccess) {
  ASSERT_TRUE(WriteFile("track.kml", "abc"));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "track.kml", nullptr, "done.kml"), "");
  EXPECT_TRUE(result_);
  EXPECT_FALSE(FileExists("track.kml"));
  EXPECT_EQ(ReadFile("done.kml"), "abc");
  // The entry is named after the input as it was passed in, not after the name it gets later.
  EXPECT_EQ(Shell("unzip -Z1 track.kmz").output, "track.kml\n");
}

TEST_F(ZipEncoderTest, FailedRenameIsReported) {
  ASSERT_TRUE(WriteFile("track.kml", "abc"));
  ZipEncoder encoder(".kmz");
  encode(encoder, "track.kml", nullptr, "no/such/dir/done.kml");
  // The directory of the new name does not exist, so the rename fails. That alone makes the whole
  // call return false, and the input stays under its old name.
  EXPECT_FALSE(result_);
  EXPECT_EQ(ReadFile("track.kml"), "abc");
}

TEST_F(ZipEncoderTest, MissingInputLeavesNoArchive) {
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "track.kml"), "error in opening track.kml for reading\n");
  EXPECT_FALSE(result_);
  EXPECT_FALSE(FileExists("track.kmz"));
}

TEST_F(ZipEncoderTest, UnopenableArchiveIsReported) {
  ASSERT_TRUE(WriteFile("track.kml", "abc"));
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, "track.kml", "no/such/dir/track.kmz"),
            "error opening no/such/dir/track.kmz\n");
  EXPECT_FALSE(result_);
  EXPECT_EQ(ReadFile("track.kml"), "abc");
}

TEST_F(ZipEncoderTest, ArchiveOverTheInputIsRefused) {
  ASSERT_TRUE(WriteFile("track", "precious"));
  ZipEncoder noExtension("");
  EXPECT_EQ(encode(noExtension, "track"), "error opening track\n");
  EXPECT_FALSE(result_);
  ZipEncoder encoder(".kmz");
  // The same file under another spelling: comparing the two names as text would not notice it, and
  // opening the archive for writing would empty the input.
  EXPECT_EQ(encode(encoder, "track", "./track"), "error opening ./track\n");
  EXPECT_FALSE(result_);
  EXPECT_EQ(ReadFile("track"), "precious");
}

TEST_F(ZipEncoderTest, ReadErrorLeavesNoArchive) {
  // A directory opens for reading, but reading it fails before any end of file.
  ASSERT_EQ(::mkdir("folder.kml", 0755), 0);
  ZipEncoder encoder(".kmz");
  // A reader that took any short read for the end of the file would pack the directory as an empty
  // entry and report success.
  EXPECT_EQ(encode(encoder, "folder.kml"), "error in reading folder.kml\n");
  EXPECT_FALSE(result_);
  EXPECT_FALSE(FileExists("folder.kmz"));
}

TEST_F(ZipEncoderTest, NullInputFails) {
  ZipEncoder encoder(".kmz");
  EXPECT_EQ(encode(encoder, nullptr), "");
  EXPECT_FALSE(result_);
}

TEST_F(ZipEncoderTest, WriteFailureLeavesNoArchive) {
  // More noise than the archive's own write buffer holds: a write of the entry fails.
  ASSERT_TRUE(WriteFile("noise.kml", NoisyBytes(200000)));
  const ChildResult child = encodeWithFileSizeLimit("noise.kml", 4096);
  // Status 1 means that encode returned false; a child killed by the limit or stopped in its
  // preparation would give -1, 3 or 4.
  EXPECT_EQ(child.status, 1);
  // The archive cannot be finished either, since its directory cannot be written.
  EXPECT_EQ(child.printed,
            "error in writing noise.kml in the zipfile\nerror in closing noise.kmz\n");
  EXPECT_FALSE(FileExists("noise.kmz"));
  EXPECT_EQ(ReadFile("noise.kml").size(), 200000u);
}

TEST_F(ZipEncoderTest, EntryCloseFailureLeavesNoArchive) {
  // Less noise than the archive's write buffer holds: the bytes go out when the entry closes.
  ASSERT_TRUE(WriteFile("noise.kml", NoisyBytes(20000)));
  // The same limit as in the test before, with a tenth of the noise. Now the writes of the entry
  // succeed and the failure first shows at closing, so the first message differs.
  const ChildResult child = encodeWithFileSizeLimit("noise.kml", 4096);
  EXPECT_EQ(child.status, 1);
  EXPECT_EQ(child.printed,
            "error in closing noise.kml in the zipfile\nerror in closing noise.kmz\n");
  EXPECT_FALSE(FileExists("noise.kmz"));
  EXPECT_EQ(ReadFile("noise.kml").size(), 20000u);
}
