// The limit on repeated messages while an input is read.
#include "driver/RepeatLimitLogWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/SyslogEntry.h"
#include "io/CodedStr.h"
#include "support/RecordingLogWriter.h"
#include "support/TestLogEntry.h"

namespace {

using testing_support::RecordingLogWriter;
using testing_support::TestLogEntry;

// Each entry that say() builds carries this one facility, so the tests vary just the text and the
// severity.
const CodedStr FACILITY(Str("krovnal"), 1);

struct KindRow {
  const char* text;
  const char* kind;
};

// Runs of digits vanish, and "0x" with the hexadecimal digits behind it shrinks to "x". So
// "-32445540.00" keeps its sign and point as "-.", while in "0 x 5" the blanks keep the zero and
// the x apart and both digits simply drop out.
TEST(RepeatLimitKindTest, KindIsTheTextWithoutItsNumbers) {
  const KindRow rows[] = {
      {"inStream at 0x1F2", "inStream at x"},
      {"inStream at 0xabc", "inStream at x"},
      {"No DataAccessor found for code 0x5", "No DataAccessor found for code x"},
      {"LogEntry timebase value of -32445540.00 is out of bounds.",
       "LogEntry timebase value of -. is out of bounds."},
      {"No LoggerFacility found for code 145", "No LoggerFacility found for code "},
      // Hexadecimal letters count only after "0x".
      {"Encountered eof while reading Data Element code",
       "Encountered eof while reading Data Element code"},
      {"0xFEED is 0xFACE", "x is x"},
      {"boxes of 0 x 5", "boxes of  x "},
      {"", ""},
  };
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.kind, RepeatLimitLogWriter::KindOf(row.text, std::strlen(row.text)));
  }
}

class RepeatLimitLogWriterTest : public ::testing::Test {
protected:
  // The order of the members matters: printer_ must be set before limit_ receives it, and
  // deletions_ must outlive limit_, whose destruction deletes the printer and so counts through
  // this address.
  RepeatLimitLogWriterTest() : printer_(new RecordingLogWriter(&deletions_)), limit_(printer_) {}

  void say(const std::string& text, Syslog::Severity severity = Syslog::ERROR) {
    const SyslogEntry entry(Str(text.c_str()), severity, FACILITY);
    limit_.write(&entry, nullptr);
  }
  size_t printed() const { return printer_->calls.size(); }

  int deletions_ = 0;
  RecordingLogWriter* printer_;  // held by the limit
  RepeatLimitLogWriter limit_;
};

TEST_F(RepeatLimitLogWriterTest, OutsideAnInputEveryMessagePasses) {
  // All twenty texts have the kind "inStream at x", yet none is held back, because counting begins
  // with startInput().
  for (int i = 0; i < 20; ++i) say("inStream at 0x" + std::to_string(i));
  EXPECT_EQ(20u, printed());
  EXPECT_EQ(0u, limit_.finishInput());
}

TEST_F(RepeatLimitLogWriterTest, EachKindPassesFiveTimesPerInput) {
  limit_.startInput();
  for (int i = 0; i < 12; ++i) say("inStream at 0x" + std::to_string(i));
  for (int i = 0; i < 7; ++i) say("No DataAccessor found for code 0x" + std::to_string(i));
  say("Reading data from log", Syslog::INFO);
  EXPECT_EQ(5u + 5u + 1u, printed());
  // Of the 12 and the 7 messages five each pass, which leaves out 7 + 2 = 9. The single INFO
  // message is a kind of its own and stays below the limit.
  EXPECT_EQ(9u, limit_.finishInput());
  EXPECT_EQ(Syslog::ERROR, limit_.leftOutSeverity());
  // After the input everything passes again; the next input starts afresh.
  say("inStream at 0x99");
  EXPECT_EQ(12u, printed());
  limit_.startInput();
  for (int i = 0; i < 5; ++i) say("inStream at 0x" + std::to_string(i));
  EXPECT_EQ(17u, printed());
  EXPECT_EQ(0u, limit_.finishInput());
}

TEST_F(RepeatLimitLogWriterTest, LeftOutSeverityIsTheHighest) {
  limit_.startInput();
  for (int i = 0; i < 6; ++i) say("Got version 8", Syslog::DEBUG);
  for (int i = 0; i < 7; ++i) say("failed " + std::to_string(i), Syslog::CRITICAL);
  // One of the six DEBUG messages and two of the seven CRITICAL ones are left out. The digits in
  // "failed 0" to "failed 6" do not make separate kinds.
  EXPECT_EQ(3u, limit_.finishInput());
  EXPECT_EQ(Syslog::CRITICAL, limit_.leftOutSeverity());
}

TEST_F(RepeatLimitLogWriterTest, OtherEntriesPassAndThePrinterIsReleased) {
  limit_.startInput();
  for (int i = 0; i < 8; ++i) {
    // This entry is no SyslogEntry, so it has no kind to count: eight pass although the limit is
    // five.
    TestLogEntry entry;
    limit_.write(&entry, nullptr);
  }
  EXPECT_EQ(8u, printed());
  EXPECT_EQ(0u, limit_.finishInput());
  EXPECT_EQ(0, limit_.writeFooter());
  EXPECT_EQ(1, printer_->footers);
}

TEST(RepeatLimitLogWriterReleaseTest, ThePrinterGoesWithTheLimit) {
  // The counter lives outside the block, so it can still be read once the limit and its printer
  // are gone.
  int deletions = 0;
  { RepeatLimitLogWriter limit(new RecordingLogWriter(&deletions)); }
  EXPECT_EQ(1, deletions);
}

}  // namespace
