/*
 * Pins the binary format, the text form and the construction of EventEntry. Most tests walk a
 * table of rows: a row is built or decoded, compared field by field, and in the main table written
 * and read again to show that the bytes are stable. The fixture's Decode() reads the leading tag
 * and hands the rest to EventEntry::Read, which takes a time base and a correction by reference. A
 * start-of-cycle record replaces the time base, and the records after it store their time relative
 * to it. Diagnostics travel through the process-wide queue, so a test that provokes them drains
 * them before counting again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DataElement.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "dispatch/LogQueue.h"
#include "support/MemoryStreams.h"
#include "support/QueuedMessages.h"
#include "io/CodedStr.h"

namespace {

using testing_support::DrainSyslogMessages;
using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::Message;
using testing_support::ToHex;

// Time base for the event rows, on a whole second so that an offset in a row can be read directly
// as the distance from it.
const Timestamp BASE(1600000000, 0);
const unsigned short NO_CODE = EventEntry::NO_CODE;
const unsigned short PILOT = 5;           // a registered component name
const unsigned short TEMPERATURE = 0x12;  // a registered element

// A start-of-cycle record: the tag 0 and the low 7 bytes, little-endian, of `packed`.
std::string CycleRecord(int64_t packed) {
  // A tag of 0 takes one byte in the compact form, so a cycle record is 8 bytes long in total.
  std::string bytes(1, '\0');
  // Lowest byte first. Bits above the 56th are dropped, so the largest time that fits is 2^56 - 1.
  for (int i = 0; i < 7; ++i) bytes += static_cast<char>((packed >> (8 * i)) & 0xFF);
  return bytes;
}

// Seconds sit above a 20-bit microsecond field. Packed(1600000000, 250000) is 0x05F5E10003D090:
// the low five hex digits 3D090 are 250000 and the rest, 0x5F5E1000, is 1600000000. The field can
// hold up to 1048575, which is more than a second.
int64_t Packed(int64_t seconds, int64_t micros) { return seconds * (int64_t(1) << 20) + micros; }

// Outcome of one decoding. A null entry does not imply that error is set: truncated records and
// unknown actions give null with error still false, while an implausible cycle time gives null
// with error true.
struct Decoded {
  std::unique_ptr<EventEntry> entry;
  bool error = false;
  size_t consumed = 0;  // bytes taken from the input, the tag included
};

// A data element of the converter's kind, without a value.
class TestElement : public DataElement {
public:
  // Keeps its own copy of the URI, so getUri() can return a reference that lives as long as the
  // element.
  TestElement(const ElementURI& uri, float accuracy) : uri_(uri), accuracy_(accuracy) {}
  const ElementURI& getUri() const override { return uri_; }
  DataValue* getDataValue() const override { return nullptr; }
  float getAccuracy() const override { return accuracy_; }

private:
  ElementURI uri_;
  float accuracy_;
};

// A clean slate knowing the component "Pilot" (name code 5) and the element "CTD.temperature"
// (element code 0x12), the newest log version and an empty process-wide queue.
class EventEntryTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slate::ClearDirectory();
    DirectoryEntry::CurrentLogVersion_ = 8;
    LogQueue::FlushQueues(true);
    // The texts below depend on these two registrations: codes that are not registered, such as 77
    // and 99, are rendered as Unknown.
    ASSERT_NE(Slate::RegisterCodedName(new CodedStr(Str("Pilot"), PILOT)), nullptr);
    // Getting the same pointer back shows that the slate took this very object and did not already
    // know an equal one.
    ASSERT_EQ(Slate::RegisterElementURI(temperature_.get()), temperature_.get());
  }
  // Runs before the fixture's members are destroyed, so the directory is cleared while
  // temperature_ still exists.
  void TearDown() override {
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
    Slate::ClearDirectory();
  }

  // Reads the tag and decodes the rest of one record with EventEntry::Read.
  Decoded Decode(MemoryInStream& in, Timestamp& timeBase, Timespan& timeAdjust) {
    // Measured from the current position, so consumed is right for a record in the middle of a
    // stream too.
    size_t start = in.tell();
    unsigned short tag = 0;
    // The tag has to be taken off the stream first, because Read() receives it as an argument and
    // continues with the byte after it.
    in.readUShortCompact(tag);
    Decoded result;
    result.entry.reset(EventEntry::Read(timeBase, timeAdjust, in, tag, logger_, result.error));
    result.consumed = in.tell() - start;
    return result;
  }
  // Decodes from a fresh stream over the bytes. The caller keeps the time base and the correction
  // and can check afterwards whether they moved.
  Decoded Decode(const std::string& bytes, Timestamp& timeBase, Timespan& timeAdjust) {
    MemoryInStream in(bytes);
    return Decode(in, timeBase, timeAdjust);
  }
  // For tests that look at the entry alone: the time base starts at BASE, and its value afterwards
  // is discarded.
  Decoded Decode(const std::string& bytes) {
    Timestamp timeBase = BASE;
    Timespan timeAdjust = Timespan::ZERO_TIMESPAN;
    return Decode(bytes, timeBase, timeAdjust);
  }

  std::unique_ptr<ElementURI> temperature_{new ElementURI(TEMPERATURE, "CTD", "temperature")};
  // Declared before logger_, which is given its address, so it is constructed earlier and
  // destroyed later than the logger.
  CodedStr diagnostics_{Str("EventEntryTest"), 9};
  Logger logger_{&diagnostics_};

private:
  // The initialiser runs while the fixture is constructed, before SetUp() overwrites the version
  // with 8.
  int savedVersion_ = DirectoryEntry::CurrentLogVersion_;
};

// ---- start of cycle ----

TEST_F(EventEntryTest, StartOfCycleWorkedExample) {
  // Tag 0, then 90 D0 03 00 E1 F5 05 read from the low end as 0x05F5E10003D090, which is
  // 1600000000 s and 250000 us.
  const std::string bytes = FromHex("00 90 D0 03 00 E1 F5 05");
  // A cycle start carries an absolute time, so it can be decoded without a time base and supplies
  // one for the records that follow.
  Timestamp base = Timestamp::NOT_SET_TIME;
  Timespan adjust = Timespan::ZERO_TIMESPAN;
  Decoded decoded = Decode(bytes, base, adjust);
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_FALSE(decoded.error);
  EXPECT_EQ(decoded.consumed, 8u);
  const EventEntry& entry = *decoded.entry;
  EXPECT_EQ(entry.getType(), LogEntry::EVENT_LOG_ENTRY);
  EXPECT_EQ(entry.getEventType(), EventEntry::START_CYCLE);
  EXPECT_EQ(entry.getTimestamp(), Timestamp(1600000000, 250000));
  EXPECT_EQ(entry.getActorCode(), NO_CODE);
  EXPECT_EQ(entry.getDataElementCode(), NO_CODE);
  EXPECT_EQ(entry.getAccuracy(), 0.0);
  EXPECT_EQ(base, Timestamp(1600000000, 250000));
  EXPECT_EQ(adjust, Timespan::ZERO_TIMESPAN);
  EXPECT_EQ(std::string(entry.toString(nullptr).cStr()),
            "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle");

  // Writing mirrors reading: the writer's base also begins unset and takes the cycle's time.
  Timestamp writerBase = Timestamp::NOT_SET_TIME;
  MemoryOutStream out;
  EXPECT_EQ(entry.write(writerBase, out), 8u);
  EXPECT_EQ(ToHex(out.bytes()), ToHex(bytes));
  EXPECT_EQ(writerBase, Timestamp(1600000000, 250000));
  EXPECT_TRUE(DrainSyslogMessages().empty());
}

// One accepted cycle start: the stored time, the correction in force, and the corrected time that
// both the entry and the time base must end up with.
struct CycleRow {
  const char* name;
  int64_t packed;
  Timespan adjust;
  Timestamp time;  // the entry's time and the new time base
};

const CycleRow CYCLE_ROWS[] = {
    {"all zero is the epoch", 0, Timespan::ZERO_TIMESPAN, Timestamp(0, 0)},
    {"the correction is added", Packed(1600000000, 250000), Timespan(100, 500000),
     Timestamp(1600000100, 750000)},
    {"a negative correction", Packed(1600000000, 250000), Timespan(-10, 500000),
     Timestamp(1599999990, 750000)},
    {"no correction when local time is asked for", Packed(1600000000, 250000),
     Timespan::INVALID_TIMESPAN, Timestamp(1600000000, 250000)},
    {"a correction back to the epoch", Packed(10, 0), Timespan(-10, 0), Timestamp(0, 0)},
    {"microseconds beyond a second carry over", Packed(1600000000, 0xFFFFF),
     Timespan::ZERO_TIMESPAN, Timestamp(1600000001, 48575)},
};

TEST_F(EventEntryTest, StartOfCycleTimes) {
  for (const CycleRow& row : CYCLE_ROWS) {
    SCOPED_TRACE(row.name);
    // Reset for each row, because a successful decoding overwrites it.
    Timestamp base = BASE;
    Timespan adjust = row.adjust;
    Decoded decoded = Decode(CycleRecord(row.packed), base, adjust);
    ASSERT_NE(decoded.entry, nullptr);
    EXPECT_FALSE(decoded.error);
    EXPECT_EQ(decoded.entry->getTimestamp(), row.time);
    EXPECT_EQ(base, row.time);
    EXPECT_EQ(adjust, row.adjust);  // a cycle start never changes the correction
  }
  EXPECT_TRUE(DrainSyslogMessages().empty());
}

TEST_F(EventEntryTest, StartOfCycleWithinAMonthAheadIsPlausible) {
  // 2500000 s is just under 29 days. The matching rejection test uses 2700000 s, a little over 31
  // days, so the accepted limit lies between the two. Both times are taken from the current clock,
  // as a fixed date would stop being in the future.
  Timestamp ahead = Timestamp::Now() + Timespan(2500000, 0);
  Timestamp base = BASE;
  Timespan adjust = Timespan::ZERO_TIMESPAN;
  Decoded decoded = Decode(CycleRecord(ahead.asCompactMicros()), base, adjust);
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_FALSE(decoded.error);
  // Exact equality also shows that asCompactMicros() and the decoder agree on the packing, with no
  // microseconds lost.
  EXPECT_EQ(base, ahead);
}

// One cycle start that must be refused: no entry, the error flag set, and the time base and
// correction left as they were.
struct ImplausibleRow {
  const char* name;
  int64_t packed;
  Timespan adjust;
  const char* message;  // the first diagnostic; empty: not checked (depends on the clock)
};

// The limits apply after the correction: a stored time of 0 is accepted by itself, but with a
// correction of -1 s it falls before the epoch. Asking for local time skips the correction, not
// the check.
const ImplausibleRow IMPLAUSIBLE_ROWS[] = {
    // 4e9 is exact in single precision.
    {"year 2096", Packed(4000000000LL, 0), Timespan::ZERO_TIMESPAN,
     "EventEntry timebase value of 4000000000.00 is out of bounds."},
    {"before the epoch through the correction", 0, Timespan(-1, 0),
     "EventEntry timebase value of -1.00 is out of bounds."},
    {"local time only does not help", Packed(4000000000LL, 0), Timespan::INVALID_TIMESPAN,
     "EventEntry timebase value of 4000000000.00 is out of bounds."},
    {"the largest packed time", (int64_t(1) << 56) - 1, Timespan::ZERO_TIMESPAN, ""},
};

TEST_F(EventEntryTest, ImplausibleStartOfCycle) {
  for (const ImplausibleRow& row : IMPLAUSIBLE_ROWS) {
    SCOPED_TRACE(row.name);
    // 300 bytes before the record: the position reported is 300 + 8 = 0x134.
    MemoryInStream in(std::string(300, 'x') + CycleRecord(row.packed));
    // Moves the stream past the padding, so that the reported position can be told apart from an
    // offset within the record.
    char skipped[300];
    in.read(skipped, sizeof skipped);
    Timestamp base = BASE;
    Timespan adjust = row.adjust;
    Decoded decoded = Decode(in, base, adjust);
    EXPECT_EQ(decoded.entry, nullptr);
    EXPECT_TRUE(decoded.error);
    // A rejected cycle start must not move the base, or the records after it would be dated from a
    // bad time.
    EXPECT_EQ(base, BASE);
    EXPECT_EQ(adjust, row.adjust);
    std::vector<Message> messages = DrainSyslogMessages();
    // Fatal because both messages are indexed below. Draining within the loop keeps the count per
    // row.
    ASSERT_EQ(messages.size(), 2u);
    if (row.message[0] != 0) {
      EXPECT_EQ(messages[0].text, row.message);
    }
    EXPECT_EQ(messages[0].text.rfind("EventEntry timebase value of ", 0), 0u);
    EXPECT_EQ(messages[1].text, "inStream at 0x134");
    EXPECT_EQ(messages[0].severity, Syslog::ERROR);
    EXPECT_EQ(messages[1].severity, Syslog::ERROR);
  }
}

TEST_F(EventEntryTest, StartOfCycleMoreThanAMonthAheadIsRejected) {
  // About 31 days ahead, on the other side of the limit from the accepted case with 2500000 s.
  Timestamp ahead = Timestamp::Now() + Timespan(2700000, 0);
  Timestamp base = BASE;
  Timespan adjust = Timespan::ZERO_TIMESPAN;
  Decoded decoded = Decode(CycleRecord(ahead.asCompactMicros()), base, adjust);
  EXPECT_EQ(decoded.entry, nullptr);
  EXPECT_TRUE(decoded.error);
  EXPECT_EQ(base, BASE);
  EXPECT_EQ(DrainSyslogMessages().size(), 2u);
}

TEST_F(EventEntryTest, RecordsAreCodedAgainstTheLatestCycle) {
  // A cycle start, then an accuracy change 2 s later (D = 4097).
  MemoryInStream in(FromHex("00 90 D0 03 00 E1 F5 05 A8 24 05 40 00 3F"));
  // Both records share this base. The first sets it to 1600000000.25 and the second adds its
  // offset of 2 s to that.
  Timestamp base = Timestamp::NOT_SET_TIME;
  Timespan adjust = Timespan::ZERO_TIMESPAN;
  Decoded cycle = Decode(in, base, adjust);
  ASSERT_NE(cycle.entry, nullptr);
  Decoded accuracy = Decode(in, base, adjust);
  ASSERT_NE(accuracy.entry, nullptr);
  EXPECT_EQ(accuracy.entry->getTimestamp(), Timestamp(1600000002, 250000));
  EXPECT_EQ(base, Timestamp(1600000000, 250000));  // only cycle starts move it

  // Writing the pair again: the cycle start sets the writer's base for the record after it.
  Timestamp writerBase = Timestamp::NOT_SET_TIME;
  // The order of the two writes matters: until the cycle start has been written, the base is unset
  // and the offset of the second record could not come out as 2 s.
  MemoryOutStream out;
  cycle.entry->write(writerBase, out);
  accuracy.entry->write(writerBase, out);
  EXPECT_EQ(ToHex(out.bytes()), "00 90 D0 03 00 E1 F5 05 A8 24 05 40 00 3F");
}

// ---- the other events ----

enum class Kind { ACCURACY, STATE, LOAD, RUN, FAIL };

// One event with its exact encoding. The decoded columns are separate because the format loses
// detail: accuracy keeps half of its float, a state change stores no accuracy, and time offsets
// are cut to steps of 1024 us.
struct EventRow {
  const char* name;
  Kind kind;
  unsigned short actor;
  unsigned short element;  // accuracy and state events
  int value;               // state change, loaded (0 or 1), run loop or failure mode
  int failCount;
  double accuracy;
  Timespan offset;  // record time minus time base
  const char* bytes;
  double decodedAccuracy;
  Timespan decodedOffset;
};

// Builds the entry through the constructor that fits the kind. Several overloads differ only in
// the type of one argument, so the casts and comparisons here decide which event is created. The
// caller owns the result.
EventEntry* Make(const EventRow& row, const Timestamp& when) {
  switch (row.kind) {
    case Kind::ACCURACY:
      return new EventEntry(when, row.actor, row.element, EventEntry::SET_DATA_ACCURACY,
                            row.accuracy);
    case Kind::STATE:
      return new EventEntry(when, row.actor, row.element,
                            static_cast<EventEntry::DataStateChange>(row.value), row.accuracy);
    // The comparison yields a bool, which selects the loaded/unloaded constructor. Passing
    // row.value itself would select the run loop constructor used in the next case.
    case Kind::LOAD: return new EventEntry(when, row.actor, row.value != 0);
    case Kind::RUN: return new EventEntry(when, row.actor, row.value);
    case Kind::FAIL:
      return new EventEntry(when, row.actor, static_cast<FailureMode::FailType>(row.value),
                            row.failCount);
  }
  // Reached only for a value outside the enumerators, since each of them returns above.
  return nullptr;
}

// An offset of zero is not stored as zero: P = 0 gives D = 2 * 0 + 1 = 1, which the one-byte form
// writes as 02.
const Timespan AT_BASE(0, 0);

// Compact numbers mark their length in the low bits: 0 for one byte (84 becomes A8), 01 for two
// and 11 for three. A time offset is P = seconds * 1024 + micros / 1024, stored as D = 2P + 1. For
// 2 s, P = 2048, D = 4097 and (4097 << 2) | 1 = 0x4005, written 05 40. Accuracy is the upper half
// of the float. Run loops and fail counts are signed 24-bit values, low byte first, hence the
// limits 8388607 and -8388608.
const EventRow EVENT_ROWS[] = {
    // Tag 5 * 16 | 4 = 84 (0xA8); element 0x12 (0x24); D = 4097; 0.5f is 0x3F000000.
    {"accuracy 0.5, 2 s after", Kind::ACCURACY, PILOT, TEMPERATURE, 0, 0, 0.5, Timespan(2, 0),
     "A8 24 05 40 00 3F", 0.5, Timespan(2, 0)},
    // 0.1f is 0x3DCCCCCD; 0x3DCC0000 is 0.099609375.
    {"accuracy 0.1 loses its low half", Kind::ACCURACY, PILOT, TEMPERATURE, 0, 0, 0.1, AT_BASE,
     "A8 24 02 CC 3D", 0.099609375, AT_BASE},
    // Tag 200 * 16 | 4 = 3204: (3204 << 2) | 1 = 0x3211; element 200: 0x0321; 2.0f 0x40000000.
    {"accuracy, two-byte tag and element", Kind::ACCURACY, 200, 200, 0, 0, 2.0, AT_BASE,
     "11 32 21 03 02 00 40", 2.0, AT_BASE},
    // The accuracy of a state change is not written and reads back as 0.
    {"state available", Kind::STATE, PILOT, TEMPERATURE, 4, 0, 0.75, AT_BASE, "B0 24 02 04", 0.0,
     AT_BASE},
    // -0.25 s: 732 units, P = -292, D = -583, (-583 << 2) | 1 = 0xF6E5; 732 units are 749568 us.
    {"state valid 0.25 s before", Kind::STATE, PILOT, TEMPERATURE, 128, 0, 0.0,
     Timespan(-1, 750000), "B0 24 E5 F6 80", 0.0, Timespan(-1, 749568)},
    {"state combination kept", Kind::STATE, PILOT, TEMPERATURE, 6, 0, 0.0, AT_BASE, "B0 24 02 06",
     0.0, AT_BASE},
    // Tag 5 * 16 | 12 = 92 (0xB8); no element code.
    {"loaded", Kind::LOAD, PILOT, NO_CODE, 1, 0, 0.0, AT_BASE, "B8 02 00 01", 0.0, AT_BASE},
    {"unloaded", Kind::LOAD, PILOT, NO_CODE, 0, 0, 0.0, AT_BASE, "B8 02 00 00", 0.0, AT_BASE},
    {"run loop 3", Kind::RUN, PILOT, NO_CODE, 3, 0, 0.0, AT_BASE, "B8 02 04 03 00 00", 0.0,
     AT_BASE},
    {"preempted", Kind::RUN, PILOT, NO_CODE, -1, 0, 0.0, AT_BASE, "B8 02 04 FF FF FF", 0.0,
     AT_BASE},
    {"stopped", Kind::RUN, PILOT, NO_CODE, 0, 0, 0.0, AT_BASE, "B8 02 04 00 00 00", 0.0, AT_BASE},
    {"largest loop", Kind::RUN, PILOT, NO_CODE, 8388607, 0, 0.0, AT_BASE, "B8 02 04 FF FF 7F", 0.0,
     AT_BASE},
    {"smallest loop", Kind::RUN, PILOT, NO_CODE, -8388608, 0, 0.0, AT_BASE, "B8 02 04 00 00 80",
     0.0, AT_BASE},
    {"hardware fault, count 2", Kind::FAIL, PILOT, NO_CODE, 3, 2, 0.0, AT_BASE,
     "B8 02 08 03 02 00 00", 0.0, AT_BASE},
    {"negative mode and count", Kind::FAIL, PILOT, NO_CODE, -1, -5, 0.0, AT_BASE,
     "B8 02 08 FF FB FF FF", 0.0, AT_BASE},
    // Tag 4095 * 16 | 12 = 65532: the three-byte form.
    {"highest actor code", Kind::LOAD, 4095, NO_CODE, 1, 0, 0.0, Timespan(2, 0),
     "03 FC FF 05 40 00 01", 0.0, Timespan(2, 0)},
    // Tag 12 (0x18).
    {"actor code 0", Kind::RUN, 0, NO_CODE, 1, 0, 0.0, AT_BASE, "18 02 04 01 00 00", 0.0, AT_BASE},
};

// Loading, running and failing share one event type. They are told apart by the action byte after
// the time: 00, 04 or 08 in the rows above.
EventEntry::EventType TypeOf(Kind kind) {
  switch (kind) {
    case Kind::ACCURACY: return EventEntry::SET_DATA_ACCURACY;
    case Kind::STATE: return EventEntry::SET_DATA_STATE;
    default: return EventEntry::COMPONENT_ACTION;
  }
}

// Compares against the values expected after decoding. Getters that belong to one kind are called
// for that kind only.
void ExpectFields(const EventEntry& entry, const EventRow& row) {
  EXPECT_EQ(entry.getEventType(), TypeOf(row.kind));
  EXPECT_EQ(entry.getActorCode(), row.actor);
  EXPECT_EQ(entry.getDataElementCode(), row.element);
  EXPECT_EQ(entry.getAccuracy(), row.decodedAccuracy);
  switch (row.kind) {
    case Kind::ACCURACY:
      EXPECT_EQ(entry.getDataStateChange(), EventEntry::NO_DATA_STATE_CHANGE);
      break;
    // The value is compared as a number, so a combination such as 6 has to survive decoding
    // although it is no named state.
    case Kind::STATE: EXPECT_EQ(entry.getDataStateChange(), row.value); break;
    case Kind::LOAD:
      EXPECT_EQ(entry.getComponentAction(), EventEntry::COMPONENT_LOAD);
      EXPECT_EQ(entry.getLoaded(), row.value != 0);
      break;
    case Kind::RUN:
      EXPECT_EQ(entry.getComponentAction(), EventEntry::COMPONENT_MISSION_RUN);
      EXPECT_EQ(entry.getRunLoop(), row.value);
      break;
    case Kind::FAIL:
      EXPECT_EQ(entry.getComponentAction(), EventEntry::COMPONENT_FAIL);
      EXPECT_EQ(entry.getFailureMode(), row.value);
      EXPECT_EQ(entry.getFailCount(), row.failCount);
      break;
  }
}

// Takes each row through three steps: write and compare the bytes, decode those expected bytes and
// compare the fields, then write the decoded entry and decode once more. Decoding starts from the
// table's bytes, so a matching mistake in writer and reader cannot hide.
TEST_F(EventEntryTest, EventBytesWrittenAndReadBack) {
  for (const EventRow& row : EVENT_ROWS) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<EventEntry> entry(Make(row, BASE + row.offset));
    Timestamp writerBase = BASE;
    MemoryOutStream out;
    unsigned int written = entry->write(writerBase, out);
    std::string expected = FromHex(row.bytes);
    EXPECT_EQ(ToHex(out.bytes()), ToHex(expected));
    // The returned length includes the tag.
    EXPECT_EQ(written, expected.size());
    // These events use the base without changing it, unlike a cycle start.
    EXPECT_EQ(writerBase, BASE);

    Timestamp readerBase = BASE;
    Timespan adjust = Timespan::ZERO_TIMESPAN;
    Decoded decoded = Decode(expected, readerBase, adjust);
    ASSERT_NE(decoded.entry, nullptr);
    EXPECT_FALSE(decoded.error);
    EXPECT_EQ(decoded.consumed, expected.size());
    EXPECT_EQ(decoded.entry->getTimestamp(), BASE + row.decodedOffset);
    EXPECT_EQ(readerBase, BASE);
    EXPECT_EQ(adjust, Timespan::ZERO_TIMESPAN);
    ExpectFields(*decoded.entry, row);

    // Read, write, read: the same bytes and the same fields.
    Timestamp againBase = BASE;
    // What is lost is lost in the first pass. An offset of -0.25 s comes back with 749568 us,
    // which is exactly 732 * 1024, so writing it again gives the same two bytes.
    MemoryOutStream again;
    decoded.entry->write(againBase, again);
    EXPECT_EQ(ToHex(again.bytes()), ToHex(expected));
    // This overload starts from BASE, the base the bytes were written against, so the two
    // timestamps can be compared directly.
    Decoded twice = Decode(again.bytes());
    ASSERT_NE(twice.entry, nullptr);
    EXPECT_EQ(twice.entry->getTimestamp(), decoded.entry->getTimestamp());
    ExpectFields(*twice.entry, row);
  }
  EXPECT_TRUE(DrainSyslogMessages().empty());
}

TEST_F(EventEntryTest, AnyNonZeroLoadedByteMeansLoaded) {
  // Actor 5, offset 0, the load action, then 07 as the loaded state. The value is reduced to true,
  // so writing the entry gives 01 and not the byte that was read.
  Decoded decoded = Decode(FromHex("B8 02 00 07"));
  ASSERT_NE(decoded.entry, nullptr);
  EXPECT_TRUE(decoded.entry->getLoaded());
  Timestamp base = BASE;
  MemoryOutStream out;
  decoded.entry->write(base, out);
  EXPECT_EQ(ToHex(out.bytes()), "B8 02 00 01");
}

// One record that yields no entry, with the diagnostic it leaves and the number of bytes it uses
// up.
struct FailureRow {
  const char* name;
  const char* bytes;    // tag included
  const char* message;  // the diagnostic logged at ERROR, or "" for none
  size_t consumed;
};

// The rows cut the record at successive fields. The bytes of an incomplete field still count as
// consumed: A8 21 announces a two-byte element code, and both bytes are gone. An unknown action
// stops after tag, time and action, so 3 bytes are used and nothing is logged.
const FailureRow FAILURE_ROWS[] = {
    {"end inside the cycle time", "00 90 D0 03",
     "Encountered eof while reading start of cycle timestamp", 4},
    {"end before the element code", "A8", "Encountered eof while reading Data Element code", 1},
    {"end inside a two-byte element code", "A8 21",
     "Encountered eof while reading Data Element code", 2},
    {"end before the timestamp field", "A8 24",
     "End of Binary File Reached while reading LogEntry Timestamp", 2},
    {"end before the accuracy", "A8 24 02", "Encountered eof while reading Data Element accuracy",
     3},
    {"end inside the accuracy", "A8 24 02 00",
     "Encountered eof while reading Data Element accuracy", 4},
    {"end before the state change", "B0 24 02",
     "Encountered eof while reading Data Element state change", 3},
    {"component action: end before the timestamp field", "B8",
     "End of Binary File Reached while reading LogEntry Timestamp", 1},
    {"end before the action", "B8 02", "Encountered eof while reading Component Action", 2},
    {"end before the loaded state", "B8 02 00", "Encountered eof while reading Loaded state", 3},
    {"end inside the run loop", "B8 02 04 FF FF", "Encountered eof while reading Run Loop", 5},
    {"end before the failure mode", "B8 02 08", "Encountered eof while reading Failure Mode", 3},
    {"end inside the fail count", "B8 02 08 03 02 00", "Encountered eof while reading Fail Count",
     6},
    // The bytes after the action byte are left for the next record.
    {"unknown action 5", "B8 02 05 01 02", "", 3},
    {"unknown action 12", "B8 02 0C 00", "", 3},
    {"unknown action 255", "B8 02 FF", "", 3},
};

TEST_F(EventEntryTest, DecodingFailuresLeaveTheErrorFlag) {
  for (const FailureRow& row : FAILURE_ROWS) {
    SCOPED_TRACE(row.name);
    Timestamp base = BASE;
    Timespan adjust = Timespan::ZERO_TIMESPAN;
    Decoded decoded = Decode(FromHex(row.bytes), base, adjust);
    EXPECT_EQ(decoded.entry, nullptr);
    // Unlike an implausible cycle time, a truncated or unknown record does not set the flag. A
    // caller has to look at the null entry as well.
    EXPECT_FALSE(decoded.error);
    EXPECT_EQ(decoded.consumed, row.consumed);
    EXPECT_EQ(base, BASE);
    // Draining for each row keeps one row's message from being counted in the next.
    std::vector<Message> messages = DrainSyslogMessages();
    if (row.message[0] == 0) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, row.message);
      EXPECT_EQ(messages[0].severity, Syslog::ERROR);
    }
  }
}

TEST_F(EventEntryTest, ErrorFlagIsOnlyEverSet) {
  // The stream starts after the tag, which is passed to Read() as 92, that is 5 * 16 | 12. The
  // bytes left are offset 0, the load action and the loaded state.
  MemoryInStream in(FromHex("02 00 01"));
  Timestamp base = BASE;
  Timespan adjust = Timespan::ZERO_TIMESPAN;
  // Success does not clear the flag, so a caller must initialise it and can let it collect errors
  // over several reads.
  bool error = true;
  std::unique_ptr<EventEntry> entry(EventEntry::Read(base, adjust, in, 92, logger_, error));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(error);
}

// ---- text ----

struct TextRow {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything. The time
  // comes in as a parameter, and the caller owns the entry returned.
  EventEntry* (*make)(const Timestamp& when);
  const char* text;
};

const Timestamp T(1600000000, 250000);
// The time of T as every event other than a cycle start renders it.
#define EVENT_TIME "2020-09-13T12:26:40.250Z,1600000000.250 "

// Shortens the state rows: the cast allows numbers that name no state, and the accuracy is fixed
// at 0 because it does not appear in the text.
EventEntry* State(unsigned short actor, unsigned short element, int change, const Timestamp& when) {
  return new EventEntry(when, actor, element, static_cast<EventEntry::DataStateChange>(change),
                        0.0);
}
// The actor is fixed to PILOT. The cast allows modes without a name, such as 8 and -1.
EventEntry* Fail(int mode, int count, const Timestamp& when) {
  return new EventEntry(when, PILOT, static_cast<FailureMode::FailType>(mode), count);
}

// EVENT_TIME is joined to the string literal after it, so it has to remain a macro that expands to
// a literal. Cycle starts show five decimals of the second and the other events three. Without an
// actor the text stops at the event name, leaving out element and value. Named states bring their
// own leading space, which is why two spaces follow the colon there but one before (undefined).
const TextRow TEXT_ROWS[] = {
    {"start of cycle",
     [](const Timestamp& when) {
       return new EventEntry(when, NO_CODE, NO_CODE, EventEntry::START_CYCLE, 0.0);
     },
     "2020-09-13T12:26:40.25000Z,1600000000.25000 started cycle"},
    {"accuracy 0.5",
     [](const Timestamp& when) {
       return new EventEntry(when, PILOT, TEMPERATURE, EventEntry::SET_DATA_ACCURACY, 0.5);
     },
     EVENT_TIME "[Pilot](set accuracy of CTD.temperature): 0.500000"},
    {"accuracy as decoded from 0.1",
     [](const Timestamp& when) {
       return new EventEntry(when, PILOT, TEMPERATURE, EventEntry::SET_DATA_ACCURACY, 0.099609375);
     },
     EVENT_TIME "[Pilot](set accuracy of CTD.temperature): 0.099609"},
    {"accuracy without an actor",
     [](const Timestamp& when) {
       return new EventEntry(when, NO_CODE, TEMPERATURE, EventEntry::SET_DATA_ACCURACY, 0.5);
     },
     EVENT_TIME "set accuracy"},
    {"unknown element", [](const Timestamp& when) { return State(PILOT, 99, 32, when); },
     EVENT_TIME "[Pilot](set state of Unknown):  best"},
    {"unknown actor", [](const Timestamp& when) { return State(77, TEMPERATURE, 128, when); },
     EVENT_TIME "[Unknown](set state of CTD.temperature):  valid"},
    {"no state change", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 0, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature): "},
    {"unavailable", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 2, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  unavilable"},
    {"available", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 4, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  available"},
    {"orphaned", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 8, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  orphaned"},
    {"unorphaned", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 16, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  unorphaned"},
    {"best", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 32, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  best"},
    {"invalid", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 64, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  invalid"},
    {"valid", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 128, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature):  valid"},
    {"a combination", [](const Timestamp& when) { return State(PILOT, TEMPERATURE, 6, when); },
     EVENT_TIME "[Pilot](set state of CTD.temperature): (undefined)"},
    {"loaded", [](const Timestamp& when) { return new EventEntry(when, PILOT, true); },
     EVENT_TIME "[Pilot] Loaded"},
    {"unloaded", [](const Timestamp& when) { return new EventEntry(when, PILOT, false); },
     EVENT_TIME "[Pilot] Unloaded"},
    {"loaded, unknown actor", [](const Timestamp& when) { return new EventEntry(when, 77, true); },
     EVENT_TIME "[Unknown] Loaded"},
    {"running", [](const Timestamp& when) { return new EventEntry(when, PILOT, 3); },
     EVENT_TIME "[Pilot] Running Loop=3"},
    {"preempted", [](const Timestamp& when) { return new EventEntry(when, PILOT, -1); },
     EVENT_TIME "[Pilot] Preempted"},
    {"stopped", [](const Timestamp& when) { return new EventEntry(when, PILOT, 0); },
     EVENT_TIME "[Pilot] Stopped"},
    {"running a negative loop",
     [](const Timestamp& when) { return new EventEntry(when, PILOT, -2); },
     EVENT_TIME "[Pilot] Running Loop=-2"},
    {"no fault", [](const Timestamp& when) { return Fail(0, 0, when); },
     EVENT_TIME "[Pilot] No Fault, FailCount= 0"},
    {"communications", [](const Timestamp& when) { return Fail(1, 1, when); },
     EVENT_TIME "[Pilot] Communications Fault, FailCount= 1"},
    {"data", [](const Timestamp& when) { return Fail(2, 1, when); },
     EVENT_TIME "[Pilot] Data Fault, FailCount= 1"},
    {"hardware", [](const Timestamp& when) { return Fail(3, 2, when); },
     EVENT_TIME "[Pilot] Hardware Fault, FailCount= 2"},
    {"over current", [](const Timestamp& when) { return Fail(4, 1, when); },
     EVENT_TIME "[Pilot] Over Current Fault, FailCount= 1"},
    {"performance", [](const Timestamp& when) { return Fail(5, 1, when); },
     EVENT_TIME "[Pilot] Performance Fault, FailCount= 1"},
    {"software", [](const Timestamp& when) { return Fail(6, 1, when); },
     EVENT_TIME "[Pilot] Software Fault, FailCount= 1"},
    {"heuristic", [](const Timestamp& when) { return Fail(7, -3, when); },
     EVENT_TIME "[Pilot] Heuristic Fault, FailCount= -3"},
    {"unnamed fault", [](const Timestamp& when) { return Fail(8, 1, when); },
     EVENT_TIME "[Pilot] , FailCount= 1"},
    {"negative fault", [](const Timestamp& when) { return Fail(-1, 1, when); },
     EVENT_TIME "[Pilot] , FailCount= 1"},
};

TEST_F(EventEntryTest, TextRenderings) {
  for (const TextRow& row : TEXT_ROWS) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<EventEntry> entry(row.make(T));
    Str text = entry->toString(nullptr);
    // Built from pointer and length, so a wrong length or an embedded null character would show up
    // in the comparison.
    EXPECT_EQ(std::string(text.cStr(), text.length()), row.text);
  }
}

// A cycle time and its text, which uses five decimals although the entry holds microseconds.
struct CycleTextRow {
  const char* name;
  Timestamp time;
  const char* text;
};

// Rounding works on the whole time, not just the fraction: 999996 us is 0.99999|6 at five
// decimals, rounds to 1.00000 and carries into the seconds of both the date and the number.
const CycleTextRow CYCLE_TEXT_ROWS[] = {
    {"the epoch", Timestamp(0, 0), "1970-01-01T00:00:00.00000Z,0.00000 started cycle"},
    {"five decimals", Timestamp(1600000000, 123450),
     "2020-09-13T12:26:40.12345Z,1600000000.12345 started cycle"},
    {"rounding up to the next second", Timestamp(1600000000, 999996),
     "2020-09-13T12:26:41.00000Z,1600000001.00000 started cycle"},
};

TEST_F(EventEntryTest, StartOfCycleTexts) {
  for (const CycleTextRow& row : CYCLE_TEXT_ROWS) {
    SCOPED_TRACE(row.name);
    EventEntry entry(row.time, NO_CODE, NO_CODE, EventEntry::START_CYCLE, 0.0);
    EXPECT_EQ(std::string(entry.toString(nullptr).cStr()), row.text);
  }
}

TEST_F(EventEntryTest, ValueAndActionTexts) {
  EventEntry accuracy(T, PILOT, TEMPERATURE, EventEntry::SET_DATA_ACCURACY, 1.25);
  EXPECT_EQ(accuracy.makeDataValueString(), "1.250000");
  // The two string makers can be called on any event type here: an action text asked of a data
  // event gives this fixed phrase, while a value text asked of a component or cycle event is
  // empty.
  EXPECT_EQ(accuracy.makeComponentActionString(), "Unknown Component Action");
  EventEntry state(T, PILOT, TEMPERATURE, EventEntry::DATA_STATE_CHANGE_ORPHANED, 0.0);
  EXPECT_EQ(state.makeDataValueString(), " orphaned");
  EXPECT_EQ(state.makeComponentActionString(), "Unknown Component Action");
  // The int argument selects the run loop constructor, so 12 is a loop number.
  EventEntry run(T, PILOT, 12);
  EXPECT_EQ(run.makeDataValueString(), "");
  EXPECT_EQ(run.makeComponentActionString(), "Running Loop=12");
  EventEntry cycle(T, NO_CODE, NO_CODE, EventEntry::START_CYCLE, 0.0);
  EXPECT_EQ(cycle.makeDataValueString(), "");
}

TEST_F(EventEntryTest, EnumerationTexts) {
  // The values are plain ints so that the tables can include numbers that none of the enumerators
  // has.
  struct Row {
    int value;
    const char* text;
  };
  // The four valid types are multiples of 4 below 16, which fits the low four bits of the tag,
  // with the actor code above them. 16 and -1 lie outside that range and 3 between two types.
  const Row types[] = {{0, "started cycle"}, {4, "set accuracy"}, {8, "set state"},
                       {12, "component"},    {3, "(undefined)"},  {16, "(undefined)"},
                       {-1, "(undefined)"}};
  for (const Row& row : types) {
    SCOPED_TRACE(row.value);
    EXPECT_STREQ(EventEntry::EventTypeToString(static_cast<EventEntry::EventType>(row.value)),
                 row.text);
  }
  // States are single bits from 2 to 128. The text is looked up for the exact value, so neither 6,
  // made of 2 and 4, nor 255 is spelled out as a list. No change gives an empty text, not
  // (undefined).
  const Row changes[] = {{0, ""},
                         {2, " unavilable"},
                         {4, " available"},
                         {8, " orphaned"},
                         {16, " unorphaned"},
                         {32, " best"},
                         {64, " invalid"},
                         {128, " valid"},
                         {1, "(undefined)"},
                         {6, "(undefined)"},
                         {255, "(undefined)"}};
  for (const Row& row : changes) {
    SCOPED_TRACE(row.value);
    EXPECT_STREQ(
        EventEntry::StateChangeToString(static_cast<EventEntry::DataStateChange>(row.value)),
        row.text);
  }
  // Unnamed failure modes give an empty string where the two enumerations above give (undefined).
  // This is why the full text of such an event reads "[Pilot] , FailCount= 1".
  const Row modes[] = {{0, "No Fault"},
                       {1, "Communications Fault"},
                       {2, "Data Fault"},
                       {3, "Hardware Fault"},
                       {4, "Over Current Fault"},
                       {5, "Performance Fault"},
                       {6, "Software Fault"},
                       {7, "Heuristic Fault"},
                       {8, ""},
                       {-1, ""},
                       {-128, ""}};
  for (const Row& row : modes) {
    SCOPED_TRACE(row.value);
    EXPECT_STREQ(FailureMode::ToString(static_cast<FailureMode::FailType>(row.value)), row.text);
  }
}

// ---- construction, writing, pool ----

TEST_F(EventEntryTest, ConstructionFromAnElement) {
  // 0.25 is exact in single precision, so the float can be compared with the entry's accuracy as a
  // double without a tolerance.
  TestElement element(*temperature_, 0.25f);
  // The constructor takes no time, so the entry must stamp itself. The readings before and after
  // bound the value without relying on a particular clock step.
  Timestamp before = Timestamp::Now();
  EventEntry entry(EventEntry::SET_DATA_STATE, &element, EventEntry::DATA_STATE_CHANGE_VALID);
  Timestamp after = Timestamp::Now();
  EXPECT_EQ(entry.getEventType(), EventEntry::SET_DATA_STATE);
  EXPECT_EQ(entry.getActorCode(), NO_CODE);
  EXPECT_EQ(entry.getDataElementCode(), TEMPERATURE);
  EXPECT_EQ(entry.getDataStateChange(), EventEntry::DATA_STATE_CHANGE_VALID);
  // The accuracy is taken from the element even for a state change, although writing such an entry
  // does not store it.
  EXPECT_EQ(entry.getAccuracy(), 0.25);
  EXPECT_GE(entry.getTimestamp(), before);
  EXPECT_LE(entry.getTimestamp(), after);

  // With the type alone, the element, actor, accuracy and state change fall back to their empty
  // values.
  EventEntry cycle(EventEntry::START_CYCLE);
  EXPECT_EQ(cycle.getEventType(), EventEntry::START_CYCLE);
  EXPECT_EQ(cycle.getActorCode(), NO_CODE);
  EXPECT_EQ(cycle.getDataElementCode(), NO_CODE);
  EXPECT_EQ(cycle.getAccuracy(), 0.0);
  EXPECT_EQ(cycle.getDataStateChange(), EventEntry::NO_DATA_STATE_CHANGE);
}

TEST_F(EventEntryTest, SettersAndCopy) {
  EventEntry entry(T, PILOT, TEMPERATURE, EventEntry::DATA_STATE_CHANGE_AVAILABLE, 0.0);
  entry.setDataStateChange(EventEntry::DATA_STATE_CHANGE_UNAVAILABLE);
  entry.setAccuracy(3.5);
  // Copied after the setters have run, so the copy must carry the changed values and not those
  // given to the constructor.
  std::unique_ptr<EventEntry> copy(new EventEntry(entry));
  EXPECT_EQ(copy->getDataStateChange(), EventEntry::DATA_STATE_CHANGE_UNAVAILABLE);
  EXPECT_EQ(copy->getAccuracy(), 3.5);
  EXPECT_EQ(copy->getTimestamp(), T);
  EXPECT_EQ(copy->getActorCode(), PILOT);
  EXPECT_EQ(copy->getDataElementCode(), TEMPERATURE);
}

// The return value of write() is the number of bytes the stream accepted, so a caller can detect a
// short write by comparing it with the record length.
TEST_F(EventEntryTest, WriteReportsOnlyTheBytesStored) {
  EventEntry cycle(T, NO_CODE, NO_CODE, EventEntry::START_CYCLE, 0.0);
  Timestamp base = BASE;
  MemoryOutStream closed;
  closed.setWritable(false);
  EXPECT_EQ(cycle.write(base, closed), 0u);
  // A caller that goes on after a failed write therefore codes later records against a cycle start
  // that the stream does not hold.
  EXPECT_EQ(base, T);  // the writer's base follows the cycle all the same

  MemoryOutStream full;
  // The cycle record needs 8 bytes, so it is cut off inside its packed time.
  full.setCapacity(5);
  base = BASE;
  EXPECT_EQ(cycle.write(base, full), 5u);

  EventEntry fail(T, PILOT, FailureMode::DATA, 1);
  MemoryOutStream short3;
  // A complete failure record takes at least 7 bytes: tag, offset, action and mode, then three for
  // the count. Here it ends after the third byte.
  short3.setCapacity(3);
  EXPECT_EQ(fail.write(base, short3), 3u);
  EXPECT_EQ(fail.write(base, closed), 0u);
}

// Inherits the constructors and the allocation function of EventEntry. The extra member makes the
// object larger, so new asks that function for a size it does not serve.
class OversizedEventEntry : public EventEntry {
public:
  using EventEntry::EventEntry;
  double extra_ = 0.0;
};

TEST_F(EventEntryTest, PoolRefusesOtherSizes) {
  // Used as a regular expression below. The text holds just letters, digits, spaces and a colon,
  // so it matches literally.
  std::string expected = "Aborting: Requested " + std::to_string(sizeof(OversizedEventEntry)) +
                         " bytes for a " + std::to_string(sizeof(EventEntry)) + " byte EventEntry";
  // The allocation ends the process, so it runs in a child process, which must exit with status 1.
  // The framework matches the child's standard error only, which is why standard output is
  // redirected there first.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
        new OversizedEventEntry(EventEntry::START_CYCLE);
      },
      ::testing::ExitedWithCode(1), expected);
}

}  // namespace
