// FileOutStream over real files: opening modes, writing, seeking, closing, and the standard
// streams that close() must leave open.
#include "io/FileOutStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"
#include "utils/Str.h"

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// F_GETFD only asks the kernel about the descriptor and fails once the number is closed. A later
// open may reuse the number, so the answer means something only if nothing was opened in between.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

}  // namespace

class FileOutStreamTest : public ::testing::Test {
protected:
  TempDir dir_;
  // Members are initialized in declaration order, so dir_ must stay above path_.
  std::string path_ = dir_.file("out.bin");
};

TEST_F(FileOutStreamTest, WritesAFile) {
  {
    // The inner scope destroys the stream before the file is read back, so the destructor alone
    // has to deliver the bytes.
    FileOutStream out(path_.c_str());
    ASSERT_TRUE(out.isWritable());
    EXPECT_EQ(out.getName(), path_.c_str());
    out.write("abc", 3);
    EXPECT_EQ(out.bytesWritten(), 3u);
    // The expected "AB" fixes the byte order: the low byte 0x41 comes first, then 0x42.
    out.write("de").writeShort(0x4241);
    out << Str("!") << 12;
  }
  EXPECT_EQ(ReadFile(path_), "abcdeAB!12");
}

TEST_F(FileOutStreamTest, FreshOpenReplacesTheFile) {
  ASSERT_TRUE(WriteFile(path_, "old content"));
  FileOutStream out(path_.c_str());
  out.write("new");
  out.close();
  EXPECT_EQ(ReadFile(path_), "new");
}

TEST_F(FileOutStreamTest, AppendKeepsTheFile) {
  ASSERT_TRUE(WriteFile(path_, "old"));
  FileOutStream out(path_.c_str(), true);
  out.write("+new");
  out.close();
  EXPECT_EQ(ReadFile(path_), "old+new");
}

TEST_F(FileOutStreamTest, RewriteChangesBytesInPlace) {
  ASSERT_TRUE(WriteFile(path_, "0123456789"));
  FileOutStream out(path_.c_str(), false, true);
  ASSERT_TRUE(out.isWritable());
  // Offsets 4 and 5 are overwritten, which leaves the position at 6 and the tail "6789" in place,
  // so this mode must not truncate.
  EXPECT_TRUE(out.seek(4));
  out.write("ab");
  EXPECT_EQ(out.tell(), 6u);
  out.close();
  EXPECT_EQ(ReadFile(path_), "0123ab6789");
}

TEST_F(FileOutStreamTest, RewriteOfAMissingFileFails) {
  FileOutStream out;
  // Rewriting needs an existing file, and the failed attempt must not create one.
  EXPECT_FALSE(out.open(path_.c_str(), false, true));
  EXPECT_FALSE(out.isWritable());
  EXPECT_FALSE(FileExists(path_));
}

TEST_F(FileOutStreamTest, OpenFailureLeavesNoHandle) {
  FileOutStream out(dir_.file("no/such/dir/file").c_str());
  EXPECT_FALSE(out.isWritable());
  // A directory cannot be opened for writing, so this fails for another reason than the missing
  // parent directories above.
  EXPECT_FALSE(out.open(dir_.path().c_str()));
  EXPECT_FALSE(out.isWritable());
}

TEST_F(FileOutStreamTest, OpenClosesThePreviousFile) {
  const std::string second = dir_.file("second.bin");
  FileOutStream out(path_.c_str());
  out.write("first");
  EXPECT_TRUE(out.open(second.c_str()));
  // There was no flush or close before this read, so open() itself must have pushed out the bytes
  // of the first file.
  EXPECT_EQ(ReadFile(path_), "first");
  EXPECT_EQ(out.getName(), second.c_str());
  out.write("second");
  out.flush();
  EXPECT_EQ(ReadFile(second), "second");
}

TEST_F(FileOutStreamTest, FlushMakesBytesVisible) {
  FileOutStream out(path_.c_str());
  out.write("buffered");
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(ReadFile(path_), "buffered");
  EXPECT_EQ(out.tell(), 8u);
}

TEST_F(FileOutStreamTest, WithoutAHandleNothingIsWritten) {
  FileOutStream out;
  EXPECT_FALSE(out.isWritable());
  EXPECT_EQ(out.getName(), "");
  out.write("abc", 3);
  EXPECT_EQ(out.bytesWritten(), 0u);
  // The cast gives the null pointer the type FILE*, which selects the constructor that wraps a
  // handle.
  FileOutStream wrapped(static_cast<FILE*>(nullptr), true);
  EXPECT_EQ(wrapped.getName(), "unknown");
  EXPECT_FALSE(wrapped.flush());
  EXPECT_FALSE(wrapped.seek(0));
  EXPECT_EQ(wrapped.tell(), 0u);
  wrapped.writeLongLongCompact(5).writeHex("x");
  EXPECT_EQ(wrapped.bytesWritten(), 0u);
  wrapped.close();
}

TEST_F(FileOutStreamTest, CountIsUnchangedAfterClose) {
  FileOutStream out(path_.c_str());
  out.write("abcd");
  out.close();
  out.write("xy", 2);
  // The refused write leaves the count of the last successful one, 4, rather than setting it to 0
  // or 2.
  EXPECT_EQ(out.bytesWritten(), 4u);
  EXPECT_FALSE(out.isWritable());
  EXPECT_EQ(ReadFile(path_), "abcd");
}

TEST_F(FileOutStreamTest, CloseLeavesStandardOutputAndErrorOpen) {
  for (FILE* standard : {stdout, stderr}) {
    SCOPED_TRACE(standard == stdout ? "stdout" : "stderr");
    {
      FileOutStream out(standard, true);
      ASSERT_TRUE(out.isWritable());
      out.close();
      EXPECT_FALSE(out.isWritable());
      // Closing twice must be harmless.
      out.close();
    }
    EXPECT_TRUE(IsOpen(::fileno(standard)));
    EXPECT_GE(std::fputs("", standard), 0);
    EXPECT_EQ(std::fflush(standard), 0);
  }
}

TEST_F(FileOutStreamTest, WrappedHandleIsKeptUnlessAutoClose) {
  FILE* handle = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(handle, nullptr);
  // The number is saved now because fileno() may not be called on a handle that has been closed.
  const int fd = ::fileno(handle);
  {
    FileOutStream out(handle, false);
    out.write("kept");
  }
  EXPECT_TRUE(IsOpen(fd));
  EXPECT_GE(std::fputs("+more", handle), 0);
  {
    // Nothing is written here: the destructor closes the handle, and that also brings the pending
    // "+more" into the file.
    FileOutStream out(handle, true);
  }
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_EQ(ReadFile(path_), "kept+more");
}

// Writes to a file the stream opened are gathered in a large block of its own: small and large
// writes beyond a block's size must reach the file in order, tell() must count the bytes still
// gathered, and a seek must not lose them.
TEST_F(FileOutStreamTest, GatheredWritesKeepTheirOrderAndPosition) {
  std::string expected;
  {
    FileOutStream out(path_.c_str());
    for (int i = 0; i < 3000; ++i) {
      // Six of the 3000 pieces are large, at i = 499, 999 and so on to 2999; the first is 300000
      // times 'F', as 499 % 26 is 5. The rest are short texts such as "12,".
      const std::string piece = i % 500 == 499 ? std::string(300000, char('A' + i % 26))
                                               : std::to_string(i) + ",";
      out.write(piece.data(), piece.size());
      // bytesWritten() covers the last write only, while tell() below is compared with the running
      // total.
      EXPECT_EQ(out.bytesWritten(), piece.size());
      expected += piece;
      if (i % 700 == 0) {
        EXPECT_EQ(out.tell(), expected.size());
      }
    }
    EXPECT_TRUE(out.seek(2));
    out.write("xy", 2);
    // The text starts "0,1,2,", so replacing two bytes at offset 2 gives "0,xy2," and keeps the
    // length.
    expected.replace(2, 2, "xy");
  }
  EXPECT_EQ(ReadFile(path_), expected);
}

// A full device refuses the gathered bytes: the write that hands them over comes up short, and so
// does the flush of bytes gathered after it.
TEST_F(FileOutStreamTest, RefusedBlockShowsAsAShortWrite) {
  // On Linux this device opens normally but fails writes with "no space left", so the error
  // appears only when bytes are handed over.
  FileOutStream out("/dev/full");
  if (!out.isWritable()) GTEST_SKIP() << "/dev/full cannot be opened here";
  const std::string piece(1000, 'z');
  bool shortWrite = false;
  // The loop offers at most 1000 * 1000 bytes, so the test relies on a block being smaller than
  // that.
  for (int i = 0; i < 1000 && !shortWrite; ++i) {
    out.write(piece.data(), piece.size());
    shortWrite = out.bytesWritten() < piece.size();
  }
  EXPECT_TRUE(shortWrite);
  out.write("more", 4);
  // The four bytes may merely have been gathered, so the failure is expected from flush() and not
  // from the write.
  EXPECT_FALSE(out.flush());
}
