// What a binary extract declares ahead of its records so that it reads alone.
#include "writers/DeclaringLogWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/LogQueue.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/SyslogEntry.h"
#include "io/CodedStr.h"
#include "support/LogBuilder.h"
#include "support/MemoryStreams.h"
#include "support/RecordingLogWriter.h"
#include "units/Units.h"

namespace {

using testing_support::EntryCapture;

// T0 and T1 lie half a second apart within one second, so the expected texts differ in the
// fraction alone: 250000 prints as .25000, 750000 as .75000.
const Timestamp T0(1600000000, 250000);
const Timestamp T1(1600000000, 750000);

// What reached the binary writer, one text per entry: the entry's line, and for data entries
// whether it carries its value ("+") or repeats the element's ("=").
class Capture : public EntryCapture {
public:
  // The base class must run first, because it appends the entry whose text is then read from the
  // back of entries.
  unsigned write(const LogEntry* entry, const Unit* unit) override {
    EntryCapture::write(entry, unit);
    std::string text = entries.back().text;
    if (entry->getType() == LogEntry::DATA_LOG_ENTRY) {
      text += static_cast<const DataEntry*>(entry)->isChanged() ? " +" : " =";
    }
    lines.push_back(text);
    return 1;
  }
  std::vector<std::string> lines;
};

class DeclaringLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    nav_ = Slate::RegisterCodedName(new CodedStr(Str("Nav"), 1));
    Slate::RegisterCodedName(new CodedStr(Str("Mission"), 2));
    depth_ = uri(0x12, "Nav", "depth");
    universal_ = uri(0x20, "", "depth");
    // The arguments 1, 0x12, 0x20 and 5 return in ACCESSOR as owner=0001, element=0012,
    // universal=0020 and code=0005.
    access_ = Slate::RegisterDataAccess(new DataAccess(
        1, 0x12, 0x20, &Units::METER, DOUBLE8, 8, DataAccessor::DATA_WRITER, 5, false,
        Logger::TIME_PRECISION_MICROS));
    // The writer releases its target and would delete it as last holder; capture_ is a member, so
    // the extra holder prevents that.
    capture_.addParent();  // kept by the test
    // The writer follows timeBase_ by reference: tests assign it after this point and the writer
    // sees the new value.
    writer_.reset(new DeclaringLogWriter(&capture_, timeBase_));
  }
  void TearDown() override {
    writer_.reset();
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // Slate must hand back the same pointer, which shows the code was free. The fixture owns the
  // element and destroys it after TearDown has cleared the directory.
  ElementURI* uri(unsigned short code, const char* owner, const char* name) {
    ElementURI* made = new ElementURI(code, owner, name);
    EXPECT_EQ(made, Slate::RegisterElementURI(made));
    uris_.emplace_back(made);
    return made;
  }
  // The entry lives for this one call, so whatever a test checks later must have been copied by
  // the capture. The true before changed shows as "==>" in the text; false gives "-->".
  void data(const Timestamp& when, double value, bool changed) {
    const DataEntry entry(access_, Units::METER.dataValue(value, DOUBLE8), when, true, changed);
    writer_->write(&entry, nullptr);
  }
  void cycle(const Timestamp& when) {
    const EventEntry entry(when, EventEntry::NO_CODE, EventEntry::NO_CODE,
                           EventEntry::START_CYCLE, 0);
    writer_->write(&entry, nullptr);
  }

  std::vector<std::unique_ptr<ElementURI>> uris_;
  CodedStr* nav_ = nullptr;
  ElementURI* depth_ = nullptr;
  ElementURI* universal_ = nullptr;
  DataAccess* access_ = nullptr;
  Timestamp timeBase_ = Timestamp::NOT_SET_TIME;
  // Declared before writer_, as is timeBase_, so that both outlive the writer that uses them.
  Capture capture_;
  std::unique_ptr<DeclaringLogWriter> writer_;
};

const char* const NAV = "NAME 1 Nav";
const char* const MISSION = "NAME 2 Mission";
const char* const DEPTH = "ELEMENT 12 Nav.depth";
const char* const UNIVERSAL = "ELEMENT 20 depth";
// Codes are printed in hexadecimal, here padded to four digits, unlike the ELEMENT lines.
const char* const ACCESSOR =
    "ACCESSOR <a code=0005 owner=0001 element=0012 universal=0020 unitName=\"meter\" type=1F "
    "size=0008 rw=01";
const char* const CYCLE = "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle";
const char* const FIRST = "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=1.500000 m +";
const char* const REPEATED =
    "2020-09-13T12:26:40.75000Z,1600000000.75000 Nav==>Nav.depth=1.500000 m =";

// A cycle event needs no declaration and passes at once. The first data entry then brings out the
// whole directory, including Mission, which it does not use; the later entries add nothing.
TEST_F(DeclaringLogWriterTest, TheFirstRecordThatNeedsItIsPrecededByTheKnownDirectory) {
  cycle(T0);
  data(T1, 1.5, true);
  data(T1, 1.5, true);
  data(T1, 1.5, false);
  EXPECT_EQ((std::vector<std::string>{CYCLE, NAV, MISSION, DEPTH, UNIVERSAL, ACCESSOR, FIRST,
                                      FIRST, REPEATED}),
            capture_.lines);
}

// Once the known directory is out, later additions come one by one, just ahead of the record that
// needs them: name 3, element 30, accessor 6. With NO_CODE as universal code there is no further
// element to declare.
TEST_F(DeclaringLogWriterTest, WhatTheSlateLearnsLaterIsDeclaredWhenFirstUsed) {
  cycle(T0);
  data(T1, 1.5, true);
  capture_.lines.clear();
  Slate::RegisterCodedName(new CodedStr(Str("CTD"), 3));
  uri(0x30, "CTD", "temperature");
  DataAccess* temperature = Slate::RegisterDataAccess(new DataAccess(
      3, 0x30, DataAccess::NO_CODE, &Units::CELSIUS, DOUBLE8, 8, DataAccessor::DATA_WRITER, 6,
      false, Logger::TIME_PRECISION_MICROS));
  const DataEntry entry(temperature, Units::CELSIUS.dataValue(12.0, DOUBLE8), T1, false, true);
  writer_->write(&entry, nullptr);
  // Depth was declared before the lines were cleared, so its entry comes alone as the fifth line.
  data(T1, 1.5, true);
  ASSERT_EQ(5u, capture_.lines.size());
  EXPECT_EQ("NAME 3 CTD", capture_.lines[0]);
  EXPECT_EQ("ELEMENT 30 CTD.temperature", capture_.lines[1]);
  EXPECT_EQ(0u, capture_.lines[2].find("ACCESSOR <a code=0006 owner=0003 element=0030"));
  EXPECT_NE(std::string::npos, capture_.lines[3].find("CTD-->CTD.temperature=12.000000"));
  EXPECT_EQ(FIRST, capture_.lines[4]);
}

TEST_F(DeclaringLogWriterTest, TheKnownDirectoryLeavesCodesDeclaredOtherwiseAlone) {
  // A writer in front declares its own access record under the slate's code 5.
  DataAccess own(1, 0x12, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8,
                 DataAccessor::DATA_WRITER, 5, false, Logger::TIME_PRECISION_MILLIS);
  const DirectoryEntry declaration(&own);
  writer_->write(&declaration, nullptr);
  cycle(T0);
  // Accessor 5 has been declared by the record that passed, so this entry goes out third, ahead of
  // the directory, although name 1 and element 12 are still undeclared.
  const DataEntry entry(&own, Units::METER.dataValue(1.5, DOUBLE8), T1, true, true);
  writer_->write(&entry, nullptr);
  const SyslogEntry message(Str("hello"), Syslog::INFO, *nav_, T1);
  writer_->write(&message, nullptr);
  ASSERT_EQ(8u, capture_.lines.size());
  EXPECT_EQ(0u, capture_.lines[0].find("ACCESSOR <a code=0005 owner=0001 element=0012 "
                                      "universal=3FFF"));
  EXPECT_EQ(CYCLE, capture_.lines[1]);
  EXPECT_EQ(LogEntry::DATA_LOG_ENTRY, capture_.entries[2].type);
  // The slate's access record 5 is not declared over the one in front.
  EXPECT_EQ((std::vector<std::string>{NAV, MISSION, DEPTH, UNIVERSAL}),
            std::vector<std::string>(capture_.lines.begin() + 3, capture_.lines.begin() + 7));
  EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, capture_.entries[7].type);
}

// Everything the data entry needs has already passed, so the bulk declaration is not triggered and
// Mission does not appear.
TEST_F(DeclaringLogWriterTest, DirectoryRecordsThatPassCountAsDeclared) {
  const DirectoryEntry name(nav_);
  const DirectoryEntry element(depth_);
  const DirectoryEntry universal(universal_);
  const DirectoryEntry access(access_);
  for (const DirectoryEntry* entry : {&name, &element, &universal, &access}) {
    writer_->write(entry, nullptr);
  }
  cycle(T0);
  data(T1, 1.5, true);
  EXPECT_EQ((std::vector<std::string>{NAV, DEPTH, UNIVERSAL, ACCESSOR, CYCLE, FIRST}),
            capture_.lines);
}

// An entry marked as repeated refers to a value the extract does not hold yet, so the first one
// goes out with its value (FIRST). The second can refer back and stays REPEATED.
TEST_F(DeclaringLogWriterTest, TheFirstRepeatedValueOfAnElementIsWrittenWithTheValue) {
  cycle(T0);
  data(T1, 1.5, false);
  data(T1, 1.5, false);
  EXPECT_EQ((std::vector<std::string>{CYCLE, NAV, MISSION, DEPTH, UNIVERSAL, ACCESSOR, FIRST,
                                      REPEATED}),
            capture_.lines);
}

// No cycle has passed when the first data entry arrives, so the writer makes a start of cycle from
// timeBase_ and puts it between the directory and the entry. The real cycle at T1 later passes
// unchanged.
TEST_F(DeclaringLogWriterTest, RecordsBeforeAnyCycleGetTheCycleOfTheInput) {
  timeBase_ = T0;  // the cycle the reader is in, which did not pass (a time window)
  data(T1, 1.5, true);
  cycle(T1);
  data(T1, 1.5, true);
  EXPECT_EQ((std::vector<std::string>{NAV, MISSION, DEPTH, UNIVERSAL, ACCESSOR, CYCLE, FIRST,
                                      "2020-09-13T12:26:40.75000Z,1600000000.75000 started cycle",
                                      FIRST}),
            capture_.lines);
}

TEST_F(DeclaringLogWriterTest, EventsAndSyslogRecordsDeclareTheirNamesAndElements) {
  cycle(T0);
  data(T1, 1.5, true);
  capture_.lines.clear();
  // Both vectors are cleared, since the checks below use the same index into lines and entries.
  capture_.entries.clear();
  CodedStr* sonar = Slate::RegisterCodedName(new CodedStr(Str("Sonar"), 7));
  Slate::RegisterCodedName(new CodedStr(Str("Pinger"), 8));
  uri(0x40, "Sonar", "ping");
  // This event uses name 8, so Pinger is declared and Sonar, registered earlier, waits until the
  // syslog message needs it.
  const EventEntry run(T1, 8, 1);
  writer_->write(&run, nullptr);
  const SyslogEntry message(Str("hello"), Syslog::INFO, *sonar, T1);
  writer_->write(&message, nullptr);
  writer_->write(&message, nullptr);
  // Name 1 is already out and element 0x40 is not, so a single ELEMENT line precedes this event.
  const EventEntry state(T1, 1, 0x40, EventEntry::DATA_STATE_CHANGE_SET_BEST, 0);
  writer_->write(&state, nullptr);
  ASSERT_EQ(7u, capture_.lines.size());
  EXPECT_EQ("NAME 8 Pinger", capture_.lines[0]);
  EXPECT_EQ(LogEntry::EVENT_LOG_ENTRY, capture_.entries[1].type);
  EXPECT_EQ("NAME 7 Sonar", capture_.lines[2]);
  EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, capture_.entries[3].type);
  EXPECT_EQ(LogEntry::SYSLOG_LOG_ENTRY, capture_.entries[4].type);
  EXPECT_EQ("ELEMENT 40 Sonar.ping", capture_.lines[5]);
  EXPECT_EQ(LogEntry::EVENT_LOG_ENTRY, capture_.entries[6].type);
}

// After resetInputs nothing counts as declared: the second entry again gets the five directory
// lines, a cycle from timeBase_ and its value, although it is marked as repeated. That makes seven
// lines for each input.
TEST_F(DeclaringLogWriterTest, ANewInputIsDeclaredAfresh) {
  cycle(T0);
  data(T1, 1.5, true);
  writer_->resetInputs();
  timeBase_ = T0;
  data(T1, 1.5, false);
  EXPECT_EQ((std::vector<std::string>{CYCLE, NAV, MISSION, DEPTH, UNIVERSAL, ACCESSOR, FIRST, NAV,
                                      MISSION, DEPTH, UNIVERSAL, ACCESSOR, CYCLE, FIRST}),
            capture_.lines);
}

// A data entry without a value and a message of severity NONE still reach the capture, making
// three lines with the cycle, but they draw no directory lines. Otherwise the extract would carry
// declarations for records that write nothing.
TEST_F(DeclaringLogWriterTest, EntriesThatWriteNothingDeclareNothing) {
  cycle(T0);
  const DataEntry empty(access_, nullptr, T1, true, false);
  writer_->write(&empty, nullptr);
  const SyslogEntry none(Str("never shown"), Syslog::NONE, *nav_, T1);
  writer_->write(&none, nullptr);
  ASSERT_EQ(3u, capture_.lines.size());
  EXPECT_EQ(CYCLE, capture_.lines[0]);
}

TEST(DeclaringLogWriterFrameTest, TheBinaryWriterGetsStreamHeaderFooterAndResets) {
  int deletions = 0;
  // No extra holder is added here, so the writer is the last one and deletes the recorder at the
  // end of the scope, which deletions counts.
  auto* binary = new testing_support::RecordingLogWriter(&deletions);
  binary->header = "H";
  binary->footer = "F";
  const Timestamp none = Timestamp::NOT_SET_TIME;
  {
    DeclaringLogWriter writer(binary, none);
    testing_support::MemoryOutStream out;
    // The stream has to be set before the header, because the inner writer puts its "H" there.
    writer.setOutStream(out);
    EXPECT_EQ(&out, binary->stream());
    EXPECT_EQ(1u, writer.writeHeader());
    writer.endCycle();
    writer.resetInputs();
    EXPECT_EQ(1u, writer.writeFooter());
    EXPECT_EQ("HF", out.bytes());
    EXPECT_EQ(1, binary->endCycles);
    EXPECT_EQ(1, binary->resets);
  }
  EXPECT_EQ(1, deletions);
}

}  // namespace
