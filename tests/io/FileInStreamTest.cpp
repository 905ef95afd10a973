// FileInStream over real files: counts, end of file, seeking, missing files, wrapped handles.
#include "io/FileInStream.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/single_threaded.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Whether `fd` is an open descriptor.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Whether the process holds a descriptor on the file `path`.
bool IsFileHeldOpen(const std::string& path) {
  // The links under /proc/self/fd show resolved paths, so the path is resolved too; otherwise a
  // temporary directory reached through a symlink would never match. A file that does not exist
  // gives false here.
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return false;
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(fds)) {
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    char target[PATH_MAX];
    // readlink adds no terminating 0, so the string is built from n. It fails on the . and ..
    // entries, which are not links, and the test on n skips them.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == real) found = true;
  }
  ::closedir(fds);
  return found;
}

}  // namespace

// Gives each test a fresh ten-byte file in which every digit equals its offset, so a byte read
// also tells the position it came from.
class FileInStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = dir_.file("data.bin");
    ASSERT_TRUE(WriteFile(path_, "0123456789"));
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(FileInStreamTest, ReadsAndCountsBytes) {
  FileInStream in(path_.c_str());
  ASSERT_TRUE(in.isReadable());
  EXPECT_EQ(in.getName(), path_.c_str());
  char buffer[8];
  in.read(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(in.bytesRead(), 4u);
  // Asks for 8 with only 6 left: the short read counts what arrived, brings the total to 4 + 6 =
  // 10 and meets the end of the file.
  in.read(buffer, 8);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(in.bytesRead(), 6u);
  EXPECT_EQ(in.getTotalBytesRead(), 10u);
  EXPECT_TRUE(in.eof());
}

TEST_F(FileInStreamTest, EofIsSetOnlyByAReadPastTheEnd) {
  FileInStream in(path_.c_str());
  char buffer[10];
  // Takes exactly the ten bytes there are. The end is noticed only when a read asks for more, so
  // eof() is still false.
  in.read(buffer, 10);
  EXPECT_FALSE(in.eof());
  in.read(buffer, 1);
  EXPECT_EQ(in.bytesRead(), 0u);
  EXPECT_TRUE(in.eof());
  in.clearErr();
  EXPECT_FALSE(in.eof());
}

// The decoders' shortcuts through the read-ahead window answer as read() and eof() would: the
// same bytes and counts while the window holds them, nothing taken when it does not.
TEST_F(FileInStreamTest, WindowReadsAnswerAsReadAndEof) {
  FileInStream in(path_.c_str());
  char buffer[10] = {};
  in.read(buffer, 1);
  if (!__libc_single_threaded) {  // threads ran in this process before: the stream's lock rules
    EXPECT_FALSE(in.readFromWindow(buffer, 1));
    EXPECT_EQ(in.getTotalBytesRead(), 1u);
    GTEST_SKIP() << "the window is only read without the lock in a single-threaded process";
  }
  EXPECT_FALSE(in.atEnd());
  in.read(buffer, 1);
  ASSERT_TRUE(in.readFromWindow(buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "234");
  EXPECT_EQ(in.bytesRead(), 3u);
  EXPECT_EQ(in.getTotalBytesRead(), 5u);
  EXPECT_FALSE(in.readFromWindow(buffer, 6));  // more than is left: nothing is taken
  EXPECT_EQ(in.getTotalBytesRead(), 5u);
  ASSERT_TRUE(in.readFromWindow(buffer, 5));
  EXPECT_EQ(std::string(buffer, 5), "56789");
  EXPECT_EQ(in.tell(), 10u);
  EXPECT_FALSE(in.atEnd());  // as eof(): only a read past the end sets it
  in.read(buffer, 1);
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(in.seek(4));  // a seek forgets the end and what was read ahead
  EXPECT_FALSE(in.atEnd());
  EXPECT_FALSE(in.readFromWindow(buffer, 1));
  in.read(buffer, 1);
  EXPECT_EQ(buffer[0], '4');
  EXPECT_TRUE(in.readFromWindow(buffer, 1));
  EXPECT_EQ(buffer[0], '5');
  in.close();
  EXPECT_TRUE(in.atEnd());
  EXPECT_FALSE(in.readFromWindow(buffer, 1));
}

TEST_F(FileInStreamTest, SeekAndTell) {
  FileInStream in(path_.c_str());
  EXPECT_TRUE(in.seek(7));
  EXPECT_EQ(in.tell(), 7u);
  char c = 0;
  in.read(&c, 1);
  EXPECT_EQ(c, '7');
  EXPECT_EQ(in.tell(), 8u);
  // A seek clears the end-of-file indicator.
  char rest[5];
  // Two bytes remain after offset 8, so asking for five runs into the end.
  in.read(rest, sizeof rest);
  EXPECT_TRUE(in.eof());
  EXPECT_TRUE(in.seek(0));
  EXPECT_FALSE(in.eof());
  in.read(&c, 1);
  EXPECT_EQ(c, '0');
}

// Seeks back into bytes already read, as a decoder resynchronising after damage does byte by
// byte, land on the right bytes and forget the end of the data; bytes the file gained after its
// end was met are read after such a seek, as after a seek of the handle.
TEST_F(FileInStreamTest, SeeksBackIntoBytesAlreadyReadAndPastTheirEnd) {
  FileInStream in(path_.c_str());
  char buffer[16] = {};
  in.read(buffer, 12);
  ASSERT_EQ(in.bytesRead(), 10u);
  ASSERT_TRUE(in.eof());
  for (size_t offset = 9; offset + 1 > 0; --offset) {
    ASSERT_TRUE(in.seek(offset));
    EXPECT_FALSE(in.eof());
    EXPECT_EQ(in.tell(), offset);
    char c = 0;
    in.read(&c, 1);
    EXPECT_EQ(c, static_cast<char>('0' + offset));
  }
  {
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    std::fclose(file);
  }
  ASSERT_TRUE(in.seek(8));
  in.read(buffer, 16);
  EXPECT_EQ(std::string(buffer, in.bytesRead()), "89abc");
  EXPECT_TRUE(in.eof());
}

TEST_F(FileInStreamTest, EncodingsReadThroughAFile) {
  // The literal is split because a hex escape takes in every hex digit that follows, so \x40 would
  // swallow 01A2. The length 9 is given because of the 0 byte inside: 2 bytes for the first field,
  // 3 for the second, 4 for the hex text.
  ASSERT_TRUE(WriteFile(path_, std::string("\x01\x01\x03\x00\x40" "01A2", 9)));
  FileInStream in(path_.c_str());
  long long compact = 0;
  unsigned short tag = 0;
  short hex = 0;
  in.readLongLongCompact(compact).readUShortCompact(tag).readShortHex(hex);
  EXPECT_EQ(compact, 64);
  EXPECT_EQ(tag, 16384);
  EXPECT_EQ(hex, 0x01A2);
  EXPECT_EQ(in.getTotalBytesRead(), 9u);
}

TEST_F(FileInStreamTest, MissingFileReadsNothing) {
  const std::string missing = dir_.file("missing.bin");
  FileInStream in(missing.c_str());
  EXPECT_FALSE(in.isReadable());
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.getName(), missing.c_str());
  // A marker value: the read below must leave the count alone, not reset it to 0.
  in.setBytesRead(7);
  char buffer[4];
  in.read(buffer, 4);
  EXPECT_EQ(in.bytesRead(), 7u);
  EXPECT_EQ(in.getTotalBytesRead(), 0u);
  EXPECT_FALSE(in.seek(0));
  EXPECT_EQ(in.tell(), 0u);
  // Clearing the indicator cannot make eof() false while there is no file behind the stream, and
  // closing is harmless.
  in.clearErr();
  in.close();
  EXPECT_TRUE(in.eof());
}

TEST_F(FileInStreamTest, NullHandleReadsNothing) {
  // Auto-close is requested without a handle, so destruction has to cope with null as well.
  FileInStream in(nullptr, true);
  EXPECT_FALSE(in.isReadable());
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.getName(), "unknown");
  int value = 3;
  in.readInt(value);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(in.bytesRead(), 0u);
}

TEST_F(FileInStreamTest, ReadErrorCountsAsTheEnd) {
  // A directory opens for reading but every read fails without reaching an end of file.
  FileInStream in(dir_.path().c_str());
  ASSERT_TRUE(in.isReadable());
  char buffer[4];
  in.read(buffer, 4);
  EXPECT_EQ(in.bytesRead(), 0u);
  // A failed read sets the error state and not the end-of-file one, so eof() has to cover both; a
  // loop reading until eof() would otherwise never finish.
  EXPECT_TRUE(in.eof());
}

TEST_F(FileInStreamTest, WrappedHandleIsKeptUnlessAutoClose) {
  FILE* handle = std::fopen(path_.c_str(), "rb");
  ASSERT_NE(handle, nullptr);
  // Taken while the handle is valid, because the FILE pointer must not be used once it has been
  // closed.
  const int fd = ::fileno(handle);
  {
    FileInStream in(handle, false);
    EXPECT_EQ(in.getName(), "unknown");
    char c = 0;
    in.read(&c, 1);
    EXPECT_EQ(c, '0');
  }
  EXPECT_TRUE(IsOpen(fd));
  // The next byte is 1: the stream read through this same handle, moved its position by one, and
  // left it usable.
  EXPECT_EQ(std::fgetc(handle), '1');
  {
    FileInStream in(handle, true);
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST_F(FileInStreamTest, OwnedFileIsClosedOnDestruction) {
  {
    FileInStream in(path_.c_str());
    ASSERT_TRUE(in.isReadable());
    // Shows that the helper does find an open file, which gives the false result after destruction
    // its meaning.
    EXPECT_TRUE(IsFileHeldOpen(path_));
  }
  EXPECT_FALSE(IsFileHeldOpen(path_));
}

TEST_F(FileInStreamTest, CloseLeavesNoHandle) {
  FileInStream in(path_.c_str());
  in.close();
  EXPECT_FALSE(in.isReadable());
  EXPECT_TRUE(in.eof());
  // A second close, and the destructor after it, find nothing left to release.
  in.close();
}

TEST_F(FileInStreamTest, SetFilePointsAtAnotherHandleWithZeroedCounts) {
  const std::string other = dir_.file("other.bin");
  ASSERT_TRUE(WriteFile(other, "xyz"));
  FileInStream in(path_.c_str());
  char buffer[4];
  // Makes both counts non-zero, so the zeros below prove a reset.
  in.read(buffer, 4);
  FILE* handle = std::fopen(other.c_str(), "rb");
  ASSERT_NE(handle, nullptr);
  in.setFile(handle, other.c_str());
  EXPECT_EQ(in.bytesRead(), 0u);
  EXPECT_EQ(in.getTotalBytesRead(), 0u);
  EXPECT_EQ(in.getName(), other.c_str());
  in.read(buffer, 4);
  // The length comes from bytesRead() because only three bytes arrive; the fourth in the buffer is
  // still the 3 of the earlier read.
  EXPECT_EQ(std::string(buffer, in.bytesRead()), "xyz");
  // The stream does not own the new handle: its owner closes it.
  in.setFile(nullptr, "none");
  EXPECT_TRUE(in.eof());
  // The stream was detached first, so it no longer refers to the handle being closed here.
  EXPECT_EQ(std::fclose(handle), 0);
}
