/*
 * Checks the 512-byte Matlab header twice over: once as the bytes Build puts in memory, once as
 * the start of a file made by Write. The layout and date tests cut fixed ranges out of a built
 * header, and the copy test uses a built header as the expected prefix of the target. Passing the
 * time in, mostly as 0, keeps the expected text constant. The remaining tests pair each failure
 * result with the errno value returned through the last argument.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "layers/HDF5MatlabHeader.h"
#include "support/TempDir.h"

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The length is given explicitly because the header contains zero bytes, at which a plain C-string
// conversion would stop.
std::string Header(std::time_t now) {
  unsigned char header[HDF5MatlabHeader::SIZE];
  HDF5MatlabHeader::Build(now, header);
  return std::string(reinterpret_cast<const char*>(header), sizeof header);
}

TEST(HDF5MatlabHeader, LaysOutTextDateSchemaVersionAndEndianIndicator) {
  const std::string header = Header(0);
  ASSERT_EQ(header.size(), 512u);
  // The fixed text takes 51 characters and the date 24, which gives 75; the next piece, 19
  // characters and 22 spaces, ends at 116.
  EXPECT_EQ(header.substr(0, 75),
            "MATLAB 7.3 MAT-file, Platform: GLNX86, Created on: Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(header.substr(75, 41), " HDF5 schema 1.00 ." + std::string(22, ' '));
  EXPECT_EQ(header.substr(116, 8), std::string(8, '\0'));
  EXPECT_EQ(header.substr(124, 4), std::string("\x00\x02\x49\x4D", 4));
  EXPECT_EQ(header.substr(128), std::string(512 - 128, '\0'));
}

TEST(HDF5MatlabHeader, DateIsUtcWithTheDayRightAligned) {
  const std::pair<std::time_t, const char*> cases[] = {
      {1715698800, "Tue May 14 15:00:00 2024"},
      {951782400, "Tue Feb 29 00:00:00 2000"},
      {1704067199, "Sun Dec 31 23:59:59 2023"},
  };
  for (const auto& c : cases) EXPECT_EQ(Header(c.first).substr(51, 24), c.second) << c.first;
}

TEST(HDF5MatlabHeader, WritesTheHeaderAndEveryByteOfTheSource) {
  TempDir dir;
  for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(10000)}) {
    std::string data;
    // The pattern runs 3, 10, 17 and repeats only after 256 bytes, so shifted or dropped bytes
    // show up.
    for (size_t i = 0; i < size; ++i) data.push_back(static_cast<char>(i * 7 + 3));
    ASSERT_TRUE(WriteFile(dir.file("source"), data));
    int error = 0;
    EXPECT_EQ(
        HDF5MatlabHeader::Write(dir.file("target").c_str(), dir.file("source").c_str(), 0, error),
        HDF5MatlabHeader::WRITTEN);
    // Both paths are reused on every pass, so Write must replace the old target, not append to it.
    EXPECT_EQ(ReadFile(dir.file("target")), Header(0) + data) << size;
  }
}

TEST(HDF5MatlabHeader, ReportsFilesThatCannotBeOpened) {
  TempDir dir;
  int error = 0;
  EXPECT_EQ(
      HDF5MatlabHeader::Write(dir.file("target").c_str(), dir.file("missing").c_str(), 0, error),
      HDF5MatlabHeader::OPEN_FAILED);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(FileExists(dir.file("target")));

  ASSERT_TRUE(WriteFile(dir.file("source"), "data"));
  error = 0;
  EXPECT_EQ(
      HDF5MatlabHeader::Write(dir.file("no/target").c_str(), dir.file("source").c_str(), 0, error),
      HDF5MatlabHeader::OPEN_FAILED);
  EXPECT_EQ(error, ENOENT);
}

TEST(HDF5MatlabHeader, ReportsAFullDiskAndLeavesDevicesAlone) {
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.file("source"), std::string(100000, 'x')));
  int error = 0;
  // On Linux every write to /dev/full fails with ENOSPC, which stands in for a full disk.
  EXPECT_EQ(HDF5MatlabHeader::Write("/dev/full", dir.file("source").c_str(), 0, error),
            HDF5MatlabHeader::WRITE_FAILED);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_TRUE(FileExists("/dev/full"));
}

}  // namespace
