// Damaged logs: a valid log of every record kind, bit-flipped, overwritten, cut short, spliced
// and replaced by noise, is decoded with LogEntry::Read record by record. Whatever the bytes,
// decoding must end at the end of the data, consume at least one byte per call, and leave entries
// that render and re-encode; run under the sanitizers this also checks that no decoder reads past
// its bytes or leaks. The random streams are deterministic (fixed seeds, fixed counts).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/DataAccess.h"
#include "data/DataAccessor.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/FailureMode.h"
#include "format/LogEntry.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/MemoryStreams.h"
#include "units/BinaryDataType.h"
#include "units/Units.h"
#include "io/CodedStr.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

const Logger::TimePrecisionType MICROS = Logger::TIME_PRECISION_MICROS;
const Logger::TimePrecisionType MILLIS = Logger::TIME_PRECISION_MILLIS;
const DataAccessor::AccessorType READER = DataAccessor::DATA_READER;
const DataAccessor::AccessorType WRITER = DataAccessor::DATA_WRITER;

// A small deterministic generator (SplitMix64), the same on every platform.
class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. bound - 1; bound > 0.
  size_t below(size_t bound) { return static_cast<size_t>(next() % bound); }
  char byte() { return static_cast<char>(next() & 0xFF); }
  std::string bytes(size_t count) {
    std::string text(count, '\0');
    for (char& c : text) c = byte();
    return text;
  }

private:
  uint64_t state_;
};

// Writes log records as the binary writer does, keeping its time base.
class LogText {
public:
  LogText& add(const LogEntry& entry) {
    entry.write(timeBase_, out_);
    return *this;
  }
  LogText& name(unsigned short code, const char* text) {
    CodedStr name(Str(text), code);
    return add(DirectoryEntry(&name));
  }
  LogText& element(unsigned short code, const char* owner, const char* text, const Unit& unit,
                   BlobType blobType = NOT_BLOB, unsigned short size = 0) {
    ElementURI uri(code, owner, text, ElementURI::DATA_ELEMENT, unit, NO_TYPE, blobType, size);
    return add(DirectoryEntry(&uri));
  }
  LogText& access(unsigned short code, unsigned short owner, unsigned short element,
                  unsigned short universal, const Unit& unit, BinaryDataType type,
                  unsigned short size, DataAccessor::AccessorType accessorType,
                  Logger::TimePrecisionType precision = MICROS) {
    DataAccess record(owner, element, universal, &unit, type, size, accessorType, code, false,
                      precision);
    return add(DirectoryEntry(&record));
  }
  const std::string& bytes() const { return out_.bytes(); }

private:
  MemoryOutStream out_;
  Timestamp timeBase_ = Timestamp::NOT_SET_TIME;
};

// The codes of the valid log.
const unsigned short NAV = 1, SONAR = 2, MISSION = 3;
const unsigned short DEPTH = 0x10, NOTE = 0x11, PROFILE = 0x12, SPEED = 0x13;
const unsigned short UNIVERSAL_SPEED = 0x14;

// The directory of the valid log: every record kind, every value family, both precisions, a
// blob element and the two kinds of accessor announced without type and size.
std::string Directory() {
  LogText log;
  log.add(DirectoryEntry(static_cast<unsigned short>(8)))
      .name(NAV, "Nav")
      .name(SONAR, "Sonar")
      .name(MISSION, "Mission")
      .element(DEPTH, "Nav", "depth", Units::METER)
      .element(NOTE, "Nav", "note", Units::NONE)
      .element(PROFILE, "Sonar", "profile", Units::COUNT, BLOB_INT16LE, 4)
      .element(SPEED, "Nav", "speed", Units::METER_PER_SECOND)
      .element(UNIVERSAL_SPEED, "", "speed", Units::METER_PER_SECOND)
      .access(1, NAV, DEPTH, DataAccess::NO_CODE, Units::METER, DOUBLE8, 8, WRITER)
      .access(2, NAV, DEPTH, DataAccess::NO_CODE, Units::CENTIMETER, FLOAT2, 2, READER, MILLIS)
      .access(3, NAV, NOTE, DataAccess::NO_CODE, Units::NONE, STRVALUE, 0, WRITER)
      .access(4, SONAR, PROFILE, DataAccess::NO_CODE, Units::COUNT, STRVALUE, 0, WRITER)
      .access(5, MISSION, DEPTH, DataAccess::NO_CODE, Units::METER, NO_TYPE, 0, READER)
      .access(6, MISSION, DEPTH, DataAccess::NO_CODE, Units::METER, INT4, 4, READER, MILLIS)
      .access(7, NAV, UNIVERSAL_SPEED, ElementURI::SELF_CODE, Units::METER_PER_SECOND, NO_TYPE,
              0, WRITER)
      .access(8, NAV, SPEED, UNIVERSAL_SPEED, Units::METER_PER_SECOND, UCHAR1, 1, WRITER)
      .access(9, SONAR, SPEED, DataAccess::NO_CODE, Units::METER_PER_SECOND, DOUBLE6, 6, WRITER)
      .access(10, SONAR, SPEED, DataAccess::NO_CODE, Units::METER_PER_SECOND, SHORT2, 2, READER)
      .access(11, SONAR, DEPTH, DataAccess::NO_CODE, Units::METER, FLOAT3, 3, WRITER, MILLIS);
  return log.bytes();
}

// Two cycles of data, event and syslog records for the directory above.
std::string Records() {
  const Timestamp t0(1600000000, 250000);
  const Timestamp t1(1600000001, 250000);
  const CodedStr nav(Str("Nav"), NAV);
  LogText log;
  log.add(EventEntry(t0, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE, 0.0))
      .add(DataEntry(Slate::GetDataAccess(1), Units::METER.dataValue(12.5, DOUBLE8),
                     t0 + Timespan(0, 1000), true, true))
      .add(DataEntry(Slate::GetDataAccess(1), Units::METER.dataValue(12.5, DOUBLE8),
                     t0 + Timespan(0, 2000), false, false))
      .add(DataEntry(Slate::GetDataAccess(2), Units::CENTIMETER.dataValue(3.0, FLOAT2),
                     t0 + Timespan(0, 3000), false, true))
      .add(DataEntry(Slate::GetDataAccess(3), new StrValue("ok", 2), t0 + Timespan(0, 4000),
                     false, true))
      .add(DataEntry(Slate::GetDataAccess(4), new StrValue("\x01\x00\xFE\xFF", 4, Units::COUNT),
                     t0 + Timespan(0, 4500), false, true))
      .add(DataEntry(Slate::GetDataAccess(6), Units::METER.dataValue(7.0, INT4),
                     t0 + Timespan(0, 5000), false, true))
      .add(DataEntry(Slate::GetDataAccess(8), Units::METER_PER_SECOND.dataValue(2.0, UCHAR1),
                     t0 + Timespan(0, 6000), true, true))
      .add(DataEntry(Slate::GetDataAccess(9), Units::METER_PER_SECOND.dataValue(0.1, DOUBLE6),
                     t0 + Timespan(0, 7000), false, true))
      .add(DataEntry(Slate::GetDataAccess(10), Units::METER_PER_SECOND.dataValue(-3.0, SHORT2),
                     t0 + Timespan(0, 8000), false, true))
      .add(DataEntry(Slate::GetDataAccess(11), Units::METER.dataValue(1.25, FLOAT3),
                     t0 + Timespan(0, 9000), false, true))
      .add(EventEntry(t0 + Timespan(0, 10000), NAV, DEPTH, EventEntry::SET_DATA_ACCURACY, 0.5))
      .add(EventEntry(t0 + Timespan(0, 11000), NAV, DEPTH,
                      EventEntry::DATA_STATE_CHANGE_AVAILABLE, 0.0))
      .add(EventEntry(t0 + Timespan(0, 12000), MISSION, 5))
      .add(EventEntry(t0 + Timespan(0, 13000), MISSION, -1))
      .add(EventEntry(t0 + Timespan(0, 14000), SONAR, FailureMode::HARDWARE, 2))
      .add(EventEntry(t0 + Timespan(0, 15000), SONAR, true))
      .add(SyslogEntry(Str("hello"), Syslog::INFO, nav, t0 + Timespan(0, 16000)))
      .add(SyslogEntry(Str("GPS fix at: 1600000100.5"), Syslog::IMPORTANT, nav,
                       t0 + Timespan(0, 17000)))
      .add(EventEntry(t1, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE, 0.0))
      .add(DataEntry(Slate::GetDataAccess(5), Units::METER.dataValue(4.0, INT4),
                     t1 + Timespan(0, 1000), false, true))
      .add(DataEntry(Slate::GetDataAccess(7), Units::METER_PER_SECOND.dataValue(9.0, UCHAR1),
                     t1 + Timespan(0, 2000), false, true))
      .add(EventEntry(t1 + Timespan(0, 3000), MISSION, 0))
      .add(SyslogEntry(Str("bye"), Syslog::CRITICAL, nav, t1 + Timespan(0, 4000)));
  return log.bytes();
}

class DamagedLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    Reset();
    // The records are written with the accessors of the decoded directory.
    decodeAll(Directory(), Timespan::ZERO_TIMESPAN);
    directory_ = Directory();
    valid_ = directory_ + Records();
    Reset();
  }

  void TearDown() override {
    Reset();
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
  }

  static void Reset() {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = 8;
  }

  // Decodes `bytes` record by record as a reader does, rendering and re-encoding every entry.
  // Returns the number of entries; every call must consume a byte or meet the end.
  int decodeAll(const std::string& bytes, Timespan timeAdjust) {
    MemoryInStream in(bytes);
    Timestamp timeBase = Timestamp::NOT_SET_TIME;
    Timestamp writeBase = Timestamp::NOT_SET_TIME;
    MemoryOutStream out;
    int entries = 0;
    for (size_t calls = 0; calls <= bytes.size() + 1; ++calls) {
      const size_t before = in.tell();
      bool error = false;
      LogEntry* entry = LogEntry::Read(timeBase, timeAdjust, in, logger_, error);
      if (entry != nullptr) {
        ++entries;
        entry->toString(nullptr);
        if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY) {
          static_cast<SyslogEntry*>(entry)->toKmlString(nullptr);
        } else if (entry->getType() == LogEntry::DATA_LOG_ENTRY) {
          static_cast<DataEntry*>(entry)->getDataValueString(&Units::CENTIMETER, false);
        }
        entry->write(writeBase, out);
        delete entry;
      }
      if (in.eof() && entry == nullptr) break;
      EXPECT_LT(before, in.tell()) << "a call that consumed nothing at byte " << before;
      if (before == in.tell()) break;
    }
    EXPECT_TRUE(in.eof()) << "decoding did not reach the end of " << bytes.size() << " bytes";
    out.clear();
    LogQueue::FlushQueues(true);
    return entries;
  }

  // Decodes one damaged log of round `round` from an empty directory. The rounds alternate the
  // clock correction (GPS fixes applied and ignored) and every third one starts with version 3 in
  // effect, so that the timestamp fields are read without their flag bit.
  void decodeDamaged(const std::string& bytes, size_t round) {
    Reset();
    if (round % 3 == 2) DirectoryEntry::CurrentLogVersion_ = 3;
    decodeAll(bytes, round % 2 == 0 ? Timespan::ZERO_TIMESPAN : Timespan::INVALID_TIMESPAN);
  }

  Logger logger_{"DamagedLogTest"};
  std::string directory_;
  std::string valid_;

private:
  int savedVersion_ = DirectoryEntry::CurrentLogVersion_;
};

TEST_F(DamagedLogTest, TheValidLogDecodesWhole) {
  // 1 version, 3 names, 5 elements, 11 accessors; 24 timed records.
  EXPECT_EQ(20 + 24, decodeAll(valid_, Timespan::ZERO_TIMESPAN));
}

TEST_F(DamagedLogTest, FlippedBitsNeverCrashOrHang) {
  Random random(0x5EED0001);
  for (size_t round = 0; round < 1000; ++round) {
    std::string bytes = valid_;
    const size_t flips = 1 + random.below(8);
    for (size_t i = 0; i < flips; ++i) {
      bytes[random.below(bytes.size())] ^= static_cast<char>(1u << random.below(8));
    }
    SCOPED_TRACE(round);
    decodeDamaged(bytes, round);
    if (HasFailure()) return;
  }
}

TEST_F(DamagedLogTest, OverwrittenCutAndSplicedLogsNeverCrashOrHang) {
  Random random(0x5EED0002);
  for (size_t round = 0; round < 600; ++round) {
    std::string bytes = valid_;
    const size_t at = random.below(bytes.size());
    switch (round % 4) {
      case 0:  // a run of bytes overwritten, as by a half-written block
        bytes.replace(at, 1 + random.below(16), random.bytes(1 + random.below(16)));
        break;
      case 1:  // cut short, as by a loss of power
        bytes.resize(at);
        break;
      case 2:  // a piece dropped
        bytes.erase(at, 1 + random.below(32));
        break;
      default:  // a piece of the log repeated elsewhere
        bytes.insert(random.below(bytes.size()), bytes.substr(at, 1 + random.below(64)));
        break;
    }
    SCOPED_TRACE(round);
    decodeDamaged(bytes, round);
    if (HasFailure()) return;
  }
}

TEST_F(DamagedLogTest, NoiseAfterAValidDirectoryNeverCrashesOrHangs) {
  Random random(0x5EED0003);
  for (size_t round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    decodeDamaged(directory_ + random.bytes(random.below(256)), round);
    if (HasFailure()) return;
  }
}

TEST_F(DamagedLogTest, PureNoiseNeverCrashesOrHangs) {
  Random random(0x5EED0004);
  for (size_t round = 0; round < 300; ++round) {
    std::string bytes = random.bytes(random.below(512));
    // Now and then a directory record start, so that the text decoders see noise too.
    if (round % 3 == 0) bytes.insert(0, round % 2 == 0 ? "*a" : "*e");
    SCOPED_TRACE(round);
    decodeDamaged(bytes, round);
    if (HasFailure()) return;
  }
}

}  // namespace
