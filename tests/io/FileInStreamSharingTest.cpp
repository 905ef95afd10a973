// One FileInStream shared by several threads: each read is one locked operation, so every field
// is delivered whole to exactly one reader and the stream's byte total misses none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "io/FileInStream.h"
#include "support/TempDir.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr uint32_t FIELD_COUNT = 100000;
constexpr int READER_COUNT = 4;
// Not one of the numbers in the file: a read that got nothing leaves it in place.
constexpr uint32_t NOTHING_READ = 0xFFFFFFFFu;

// Reads 4-byte fields until the stream is exhausted; returns the fields obtained.
std::vector<uint32_t> ReadFields(FileInStream& stream) {
  std::vector<uint32_t> fields;
  for (;;) {
    uint32_t field = NOTHING_READ;
    stream.read(reinterpret_cast<char*>(&field), sizeof field);
    if (field == NOTHING_READ) return fields;
    fields.push_back(field);
  }
}

TEST(FileInStreamSharingTest, ConcurrentReadsDeliverEveryFieldOnceAndWhole) {
  TempDir dir;
  const std::string path = dir.file("fields.bin");
  std::string bytes(FIELD_COUNT * sizeof(uint32_t), '\0');
  for (uint32_t i = 0; i < FIELD_COUNT; ++i) {
    std::memcpy(&bytes[i * sizeof i], &i, sizeof i);
  }
  ASSERT_TRUE(WriteFile(path, bytes));

  FileInStream stream(path.c_str());
  ASSERT_TRUE(stream.isReadable());
  std::vector<std::vector<uint32_t>> got(READER_COUNT);
  std::vector<std::thread> readers;
  for (int r = 0; r < READER_COUNT; ++r) {
    readers.emplace_back([&stream, &got, r] { got[r] = ReadFields(stream); });
  }
  for (std::thread& reader : readers) reader.join();

  std::vector<int> seen(FIELD_COUNT, 0);
  for (const std::vector<uint32_t>& fields : got) {
    for (uint32_t field : fields) {
      ASSERT_LT(field, FIELD_COUNT) << "a field torn between two reads";
      ++seen[field];
    }
  }
  for (uint32_t i = 0; i < FIELD_COUNT; ++i) ASSERT_EQ(seen[i], 1) << "field " << i;
  EXPECT_EQ(stream.getTotalBytesRead(), bytes.size());
  EXPECT_TRUE(stream.eof());
}

}  // namespace
