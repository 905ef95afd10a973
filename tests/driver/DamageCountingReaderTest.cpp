// The tally of the bytes a file reader cannot make records of, per file.
#include "driver/DamageCountingReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "dispatch/Logger.h"
#include "format/BinaryLogReader.h"
#include "format/FileLogReader.h"
#include "support/LogBuilder.h"
#include "support/TempDir.h"

namespace {

using testing_support::LogBuilder;
using testing_support::TempDir;
using testing_support::WriteFile;

const Timestamp T0(1600000000, 0);
const Timestamp T1(1600000100, 0);

// A data tag of accessor 9, which no directory declares: the record does not frame.
const std::string UNKNOWN_ACCESSOR("\x94", 1);

class DamageCountingReaderTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // A log with one accessor and a record in each of two cycles; `between` goes between them.
  static std::string Log(const std::string& between = "") {
    LogBuilder log;
    log.version().name(1, "Nav").element(0x12, "Nav", "depth").accessor(1, 1, 0x12);
    log.cycle(T0).data(1, T0 + Timespan(0, 500000), 1.0).raw(between);
    log.cycle(T1).data(1, T1 + Timespan(0, 500000), 2.0);
    return log.bytes();
  }

  // Reads `name` to its end as the run does; the tally.
  std::vector<DamageCountingReader::SkippedFile> read(const std::string& name) {
    std::vector<DamageCountingReader::SkippedFile> tally;
    {
      const Str none;
      FileLogReader reader(Str(name.c_str()),
                           new DamageCountingReader(new BinaryLogReader(logger_, unset_, unset_,
                                                                        none, nullptr, nullptr),
                                                    tally));
      reader.readToEnd();
    }
    return tally;
  }

  std::string file(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteFile(dir_.file(name), bytes));
    return dir_.file(name);
  }

  TempDir dir_;
  Logger logger_{"krovnal"};
  Timestamp unset_ = Timestamp::NOT_SET_TIME;
};

TEST_F(DamageCountingReaderTest, WholeLogSkipsNothing) {
  EXPECT_TRUE(read(file("log", Log())).empty());
  EXPECT_TRUE(read(file("empty", "")).empty());
}

TEST_F(DamageCountingReaderTest, RecordsThatDoNotFrameSkipOneByteEach) {
  const std::string name = file("log", Log(UNKNOWN_ACCESSOR + UNKNOWN_ACCESSOR + UNKNOWN_ACCESSOR));
  const auto tally = read(name);
  ASSERT_EQ(1u, tally.size());
  EXPECT_STREQ(name.c_str(), tally[0].file.cStr());
  EXPECT_EQ(3u, tally[0].bytes);
}

TEST_F(DamageCountingReaderTest, LogCutInsideARecordSkipsWhatIsLeftOfIt) {
  const std::string whole = Log();
  // The last record is a data record with an 8-byte value: cut three of its bytes off.
  const std::string name = file("log", whole.substr(0, whole.size() - 3));
  const auto tally = read(name);
  ASSERT_EQ(1u, tally.size());
  // Tag (1 byte), timestamp field (3 bytes for half a second) and five bytes of the value.
  EXPECT_EQ(9u, tally[0].bytes);
}

TEST_F(DamageCountingReaderTest, TextGivenAsALogIsCountedWhole) {
  const std::string text = "Not a log at all.\n";
  const auto tally = read(file("notes", text));
  ASSERT_EQ(1u, tally.size());
  EXPECT_GT(tally[0].bytes, 0u);
  EXPECT_LE(tally[0].bytes, text.size());
}

TEST_F(DamageCountingReaderTest, EachFileOfASeriesHasItsOwnCount) {
  file("log0000", Log());
  const std::string second = file("log0001", Log(UNKNOWN_ACCESSOR));
  const std::string third = file("log0002", Log(UNKNOWN_ACCESSOR + UNKNOWN_ACCESSOR));
  const auto tally = read(dir_.file("log"));
  ASSERT_EQ(2u, tally.size());
  EXPECT_STREQ(second.c_str(), tally[0].file.cStr());
  EXPECT_EQ(1u, tally[0].bytes);
  EXPECT_STREQ(third.c_str(), tally[1].file.cStr());
  EXPECT_EQ(2u, tally[1].bytes);
}

}  // namespace

TEST_F(DamageCountingReaderTest, FilesDecodedFromAreListedInOrderAndTheirBytesAdded) {
  const std::string first = file("log0000", Log());
  // An empty numbered file counts as missing; its copy is read under the numbered name.
  file("log0001", "");
  file("log0001.bak", Log());
  const std::string third = file("log0003", Log(UNKNOWN_ACCESSOR));
  std::vector<DamageCountingReader::SkippedFile> tally;
  std::vector<Str> files;
  size_t bytesRead = 0;
  {
    const Str none;
    DamageCountingReader* counter = new DamageCountingReader(
        new BinaryLogReader(logger_, unset_, unset_, none, nullptr, nullptr), tally, &files);
    FileLogReader reader(Str(dir_.file("log").c_str()), counter);
    reader.readToEnd();
    bytesRead = counter->bytesRead();
  }
  EXPECT_EQ((std::vector<Str>{Str(first.c_str()), Str(dir_.file("log0001").c_str()),
                              Str(third.c_str())}),
            files);
  // Every byte is read once, the one skipped twice (it starts a record that does not frame, and is
  // read again as part of the next); a file's last decode may be left out when the next starts.
  const size_t total = 3 * Log().size() + 1;
  EXPECT_LE(bytesRead, total + 1);
  EXPECT_GE(bytesRead, total - 2 * 16);
}
