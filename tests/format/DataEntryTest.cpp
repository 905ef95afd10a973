/*
 * Checks data records in three forms: bytes decoded by DataEntry::Read, bytes produced by write,
 * and the text line. The expected bytes are spelled out by hand. Slate, LogQueue and the current
 * log version are process-wide state, so the fixture resets them around each test and fills the
 * slate with a small directory. A test usually registers any extra accessors, decodes or builds an
 * entry, inspects it, and then compares the rewritten bytes or the logged messages. Order matters
 * within a test, because decoding a record with a value also updates the slate's element, and a
 * later record without a value takes its value from there.
 */
#include "format/DataEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/BlobValue.h"
#include "data/DataAccess.h"
#include "data/DataAccessor.h"
#include "data/DataElement.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "format/DirectoryEntry.h"
#include "format/LogFormat.h"
#include "dispatch/LogQueue.h"
#include "format/SyslogEntry.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"
#include "io/CodedStr.h"

namespace {

using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::ToHex;

using EntryPtr = std::unique_ptr<DataEntry>;

const Logger::TimePrecisionType MICROS = Logger::TIME_PRECISION_MICROS;
const Logger::TimePrecisionType MILLIS = Logger::TIME_PRECISION_MILLIS;
const DataAccessor::AccessorType READER = DataAccessor::DATA_READER;
const DataAccessor::AccessorType WRITER = DataAccessor::DATA_WRITER;

// The time base of every record: 2020-09-13T12:26:40.25Z.
const Timestamp BASE(1600000000, 250000);

// Codes of the directory the tests build.
const unsigned short NAV = 3;           // owner name "Nav"
// Element codes and access codes are separate number spaces. Element 0x12 is 18 in decimal, so
// access code 18, used in one test below, has nothing to do with it.
const unsigned short DEPTH = 0x12;      // element "Nav.depth", metres
const unsigned short DEPTH_CODE = 12;   // writer of Nav.depth, DOUBLE8
const unsigned short TEXT = 0x13;       // element "Nav.note"
const unsigned short TEXT_CODE = 13;    // writer of Nav.note, STRVALUE

// Timestamp fields at the time base: D = 1 (a value follows) and D = 0 (none).
const char* const WITH_VALUE = "02";
// The compact one-byte form stores a number doubled, so D = 1 becomes 02 and D = 0 becomes 00. The
// lowest bit of D is the value flag and the rest is the offset from the time base, here zero.
const char* const WITHOUT_VALUE = "00";
// 12.5 as the 8 bytes of a double.
const char* const DOUBLE_12_5 = "00 00 00 00 00 00 29 40";

// A fresh slate per test holding the name Nav, the elements Nav.depth and Nav.note and their
// writers; helpers decode records and collect the messages the decoder logs.
class DataEntryTest : public ::testing::Test {
protected:
  // Clearing comes first because the slate and the queue outlive a single test: a leftover
  // accessor could satisfy a lookup that should fail, and a leftover message would appear in the
  // next Messages() call.
  void SetUp() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = 8;
    name(NAV, "Nav");
    element(DEPTH, "Nav", "depth", Units::METER);
    element(TEXT, "Nav", "note", Units::NONE);
    access(DEPTH_CODE, DEPTH, DOUBLE8, 8, WRITER);
    access(TEXT_CODE, TEXT, STRVALUE, 0, WRITER, Units::NONE);
  }

  // Runs before the fixture's members are destroyed, so the slate lets go of its identifier
  // pointers while elements_ still keeps them alive.
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
    DirectoryEntry::CurrentLogVersion_ = savedVersion_;
  }

  // A failed ASSERT in this helper leaves only the helper. Called from a test body, it marks the
  // test as failed but the body carries on.
  void name(unsigned short code, const char* text) {
    ASSERT_NE(nullptr, Slate::RegisterCodedName(new CodedStr(Str(text), code)));
  }

  // Registers an identifier kept alive by the fixture (the slate does not own identifiers).
  void element(unsigned short code, const char* owner, const char* elementName, const Unit& unit,
               BlobType blobType = NOT_BLOB) {
    // blobType stays NOT_BLOB for ordinary elements. Any other value makes a STRVALUE record of
    // the element decode to a BlobValue.
    ElementURI* uri = new ElementURI(code, owner, elementName, ElementURI::DATA_ELEMENT, unit,
                                     NO_TYPE, blobType);
    ASSERT_EQ(uri, Slate::RegisterElementURI(uri));
    elements_.emplace_back(uri);
  }

  // Registers an access record owned by Nav. Records equal but for their code, unit and
  // precision share one object in the slate, so tests keep them apart.
  DataAccess* access(unsigned short code, unsigned short elementCode, BinaryDataType type,
                     unsigned short size, DataAccessor::AccessorType accessorType,
                     const Unit& unit = Units::METER,
                     Logger::TimePrecisionType precision = MICROS,
                     unsigned short universal = DataAccess::NO_CODE) {
    // The returned pointer is the one the slate holds, which can be an earlier equal record
    // instead of the object just created. Tests that need a separate record pass a distinct
    // universal code.
    DataAccess* record = Slate::RegisterDataAccess(new DataAccess(
        NAV, elementCode, universal, &unit, type, size, accessorType, code, false, precision));
    // EXPECT is used because googletest's ASSERT macros need a function returning void. The same
    // holds for the other helpers that return a value.
    EXPECT_NE(nullptr, record);
    return record;
  }

  // The compact tag of a data record.
  static std::string Tag(unsigned short accessCode, bool best) {
    // Tests use this when the access code is easier to read than the encoded byte. For code 7
    // without the flag the tag is (7 << 3) | 2 = 58, stored as the single byte 0x74.
    MemoryOutStream out;
    out.writeUShortCompact(LogFormat::DataTag(accessCode, best));
    return out.bytes();
  }

  // Decodes one data record (tag included) from `in`.
  EntryPtr decode(MemoryInStream& in, bool& error) {
    // Read expects the tag to be consumed already, so it is taken from the stream here and passed
    // on. The stream is left wherever Read stopped, which lets a test call this again for the next
    // record.
    unsigned short tag = 0;
    in.readUShortCompact(tag);
    EXPECT_EQ(LogFormat::DATA_KIND, LogFormat::KindOf(tag));
    Timestamp timeBase = BASE;
    EntryPtr entry(DataEntry::Read(timeBase, in, tag, logger_, error));
    EXPECT_EQ(BASE, timeBase) << "decoding a data record never moves the time base";
    return entry;
  }

  // Decodes the single record in `bytes`, expecting it to frame (error not set).
  EntryPtr decode(const std::string& bytes) {
    // Each call has a stream of its own, but the slate is shared, so values set by one call are
    // visible to the next. The result can still be null when the record frames but gives no entry.
    MemoryInStream in(bytes);
    bool error = false;
    EntryPtr entry = decode(in, error);
    EXPECT_FALSE(error);
    return entry;
  }

  // Every call also checks that the returned count equals the bytes that reached the stream and
  // that writing leaves the time base alone. An entry that writes nothing must therefore return 0.
  static std::string Written(const DataEntry& entry, unsigned int* count = nullptr) {
    MemoryOutStream out;
    Timestamp timeBase = BASE;
    unsigned int written = entry.write(timeBase, out);
    EXPECT_EQ(out.bytes().size(), written);
    EXPECT_EQ(BASE, timeBase);
    if (count != nullptr) *count = written;
    return out.bytes();
  }

  // The messages logged since the last call, as "<severity> <text>".
  static std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    // pop() hands over ownership and gives null once the queue is empty, so each call drains the
    // queue. A test that expects messages at several points has to call this after each step, or
    // the messages pile up into one list.
    while (LogEntry* entry = LogQueue::Instance().pop()) {
      // The cast below is valid only for syslog entries. Entries of other types are dropped from
      // the result but still deleted.
      if (entry->getType() == LogEntry::SYSLOG_LOG_ENTRY) {
        const SyslogEntry* syslog = static_cast<const SyslogEntry*>(entry);
        messages.push_back(std::string(Syslog::SeverityToString(syslog->getSeverity())) + " " +
                           syslog->getMessage().cStr());
      }
      delete entry;
    }
    return messages;
  }

  // Returns -1.0 when there is no value, after recording a failure, so the caller's comparison
  // runs without dereferencing null. Asking for metres makes results comparable whatever unit the
  // value carries.
  static double Metres(const DataValue* value) {
    double metres = -1.0;
    EXPECT_NE(nullptr, value);
    if (value != nullptr) {
      EXPECT_TRUE(value->copyTo(Units::METER, metres));
    }
    return metres;
  }

  // Declared before logger_, which takes its address: members are built in declaration order and
  // destroyed in reverse, so the facility exists for the logger's whole life.
  CodedStr facility_{Str("DataEntryTest"), 5};
  Logger logger_{&facility_};

private:
  // Owns the identifiers the slate merely points to. They are freed with the fixture, after
  // TearDown has cleared the slate.
  std::vector<std::unique_ptr<ElementURI>> elements_;
  // Read while the fixture is constructed, which is before SetUp overwrites the version with 8.
  int savedVersion_ = DirectoryEntry::CurrentLogVersion_;
};

// ---- tags ----

struct TagRow {
  // The flag contributes 4 to the tag. The one-byte compact form then doubles the tag: 102 becomes
  // 204, which is 0xCC, and 98 becomes 196, which is 0xC4.
  bool best;
  unsigned short tagValue;
  const char* tagByte;
};

// Access code 12: (12 << 3) | 4 | 2 = 102 with the best flag, 98 without.
const TagRow TAG_ROWS[] = {{true, 102, "CC"}, {false, 98, "C4"}};

// Goes from bytes to entry and back for both flag settings, so the tag is checked as computed, as
// read and as written.
TEST_F(DataEntryTest, TagCarriesAccessCodeAndBestFlag) {
  for (const TagRow& row : TAG_ROWS) {
    SCOPED_TRACE(row.tagByte);
    EXPECT_EQ(row.tagValue, LogFormat::DataTag(DEPTH_CODE, row.best));
    EntryPtr entry = decode(FromHex(row.tagByte) + FromHex(WITH_VALUE) + FromHex(DOUBLE_12_5));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(Slate::GetDataAccess(DEPTH_CODE), entry->getDataAccess());
    EXPECT_EQ(row.best, entry->isBest());
    EXPECT_TRUE(entry->isChanged());
    EXPECT_TRUE(entry->isDataWrite());
    EXPECT_EQ(LogEntry::DATA_LOG_ENTRY, entry->getType());
    EXPECT_EQ(BASE, entry->getTimestamp());
    EXPECT_DOUBLE_EQ(12.5, Metres(entry->getDataValue()));

    EXPECT_EQ(std::string(row.tagByte) + " 02 " + DOUBLE_12_5, ToHex(Written(*entry)));
  }
  EXPECT_TRUE(Messages().empty());
}

// ---- values ----

TEST_F(DataEntryTest, StringValueIsLengthPrefixed) {
  // Built with best false and changed true. The changed flag is what makes write emit the value
  // along with the tag and time.
  EntryPtr entry(new DataEntry(Slate::GetDataAccess(TEXT_CODE), new StrValue(Str("ok")), BASE,
                               false, true));
  // Tag (13 << 3) | 2 = 106, the byte 0xD4; the value 0x02 0x00 "o" "k".
  const std::string bytes = Written(*entry);
  EXPECT_EQ("D4 02 02 00 6F 6B", ToHex(bytes));

  EntryPtr decoded = decode(bytes);
  ASSERT_NE(nullptr, decoded);
  ASSERT_NE(nullptr, decoded->getDataValue());
  EXPECT_EQ(STRVALUE, decoded->getDataValue()->getBinaryType());
  // The cast relies on the binary type checked just above. The length prefix is two bytes, low
  // byte first, so 02 00 announces the two characters.
  EXPECT_STREQ("ok", static_cast<const StrValue*>(decoded->getDataValue())->asString().cStr());
  EXPECT_STREQ("ok", decoded->getDataValueString(nullptr, true).cStr());
}

TEST_F(DataEntryTest, RecordWithoutValueRepeatsTheElementsLastValue) {
  // Two records share one stream: the first sets 12.5, the second has D = 0 and no value bytes.
  // Finishing with nothing unread shows that the second took exactly two bytes.
  MemoryInStream in(FromHex("C4 02") + FromHex(DOUBLE_12_5) + FromHex("C4 00"));
  bool error = false;
  EntryPtr first = decode(in, error);
  EntryPtr second = decode(in, error);
  EXPECT_FALSE(error);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(0u, in.remaining());

  EXPECT_TRUE(first->isChanged());
  EXPECT_FALSE(second->isChanged());
  EXPECT_DOUBLE_EQ(12.5, Metres(second->getDataValue()));
  // Compares pointers, not contents. A shared object would be deleted twice when both entries go
  // out of scope.
  EXPECT_NE(first->getDataValue(), second->getDataValue()) << "each entry owns its value";
  // Re-serialised, it again carries no value.
  EXPECT_EQ("C4 00", ToHex(Written(*second)));
}

TEST_F(DataEntryTest, RepeatedValueComesFromWhicheverAccessorWroteLast) {
  // A reader of the same element with its own code. The last value is kept per element and not per
  // accessor, so this reader, which has carried no value itself, still gets the writer's 12.5.
  access(14, DEPTH, DOUBLE8, 8, READER);
  EntryPtr written = decode(Tag(DEPTH_CODE, true) + FromHex(WITH_VALUE) + FromHex(DOUBLE_12_5));
  EntryPtr read = decode(Tag(14, false) + FromHex(WITHOUT_VALUE));
  ASSERT_NE(nullptr, read);
  EXPECT_FALSE(read->isDataWrite());
  EXPECT_DOUBLE_EQ(12.5, Metres(read->getDataValue()));
}

TEST_F(DataEntryTest, DecodingCreatesTheElementAndKeepsItsValue) {
  access(15, 0x14, FLOAT4, 4, WRITER);
  element(0x14, "Nav", "speed", Units::METER);
  // Registering an identifier does not create the element. That happens when the first record for
  // it is decoded, so this precondition gives the later non-null check its meaning.
  ASSERT_EQ(nullptr, Slate::GetElement(0x14));

  // 1.5 as a float: 0x3FC00000.
  EntryPtr entry = decode(Tag(15, false) + FromHex(WITH_VALUE) + FromHex("00 00 C0 3F"));
  ASSERT_NE(nullptr, entry);
  const DataElement* created = Slate::GetElement(0x14);
  ASSERT_NE(nullptr, created);
  EXPECT_STREQ("Nav.speed", created->getUri().cStr());
  ASSERT_NE(nullptr, created->getDataValue());
  EXPECT_EQ(FLOAT4, created->getDataValue()->getBinaryType()) << "the record's type";
  EXPECT_EQ(&Units::METER, &created->getDataValue()->getUnit()) << "the record's unit";
  EXPECT_DOUBLE_EQ(1.5, Metres(created->getDataValue()));
  // The element keeps a value separate from the entry's, so deleting the entry leaves the
  // element's last value intact.
  EXPECT_NE(entry->getDataValue(), created->getDataValue());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DataEntryTest, BlobElementGetsBlobValue) {
  element(0x50, "Sonar", "profile", Units::COUNT, BLOB_INT16LE);
  // The accessor says only STRVALUE. The blob type registered with the element is what turns the
  // value into 16-bit samples.
  access(17, 0x50, STRVALUE, 0, WRITER, Units::COUNT);
  // The prefix 04 00 announces four bytes, which make two low-byte-first samples: 01 00 is 1, and
  // FE FF is 0xFFFE, or -2 when signed. Index 2 is past the end, so get returns false.
  EntryPtr entry = decode(Tag(17, false) + FromHex(WITH_VALUE) + FromHex("04 00 01 00 FE FF"));
  ASSERT_NE(nullptr, entry);
  const BlobValue* blob = dynamic_cast<const BlobValue*>(entry->getDataValue());
  ASSERT_NE(nullptr, blob);
  double sample = 0.0;
  EXPECT_TRUE(blob->get(0, Units::COUNT, sample));
  EXPECT_EQ(1.0, sample);
  EXPECT_TRUE(blob->get(1, Units::COUNT, sample));
  EXPECT_EQ(-2.0, sample);
  EXPECT_FALSE(blob->get(2, Units::COUNT, sample));
  // Written back as the same length-prefixed bytes.
  EXPECT_EQ(ToHex(Tag(17, false)) + " 02 04 00 01 00 FE FF", ToHex(Written(*entry)));
}

TEST_F(DataEntryTest, RecordRepeatingABlobIsABlobLikeTheRecordThatSetIt) {
  element(0x50, "Sonar", "profile", Units::COUNT, BLOB_INT16LE);
  access(17, 0x50, STRVALUE, 0, WRITER, Units::COUNT);
  // Two samples whose bytes include a line feed and a zero byte.
  EntryPtr set = decode(Tag(17, false) + FromHex(WITH_VALUE) + FromHex("04 00 0A 00 00 FF"));
  // Carries no bytes, so the blob must come from the element. 00 FF is 0xFF00, or -256, and
  // reading that sample back shows that neither the line feed nor the zero byte cut the value
  // short.
  EntryPtr repeated = decode(Tag(17, false) + FromHex(WITHOUT_VALUE));
  ASSERT_NE(nullptr, set);
  ASSERT_NE(nullptr, repeated);
  EXPECT_FALSE(repeated->isChanged());
  const BlobValue* blob = dynamic_cast<const BlobValue*>(repeated->getDataValue());
  ASSERT_NE(nullptr, blob);
  double sample = 0.0;
  EXPECT_TRUE(blob->get(1, Units::COUNT, sample));
  EXPECT_EQ(-256.0, sample);
  // Both lines show the size, never the bytes.
  EXPECT_EQ("4 bytes of count count", std::string(set->getDataValueString(nullptr, false).cStr()));
  EXPECT_EQ(std::string(set->getDataValueString(nullptr, false).cStr()),
            std::string(repeated->getDataValueString(nullptr, false).cStr()));
  EXPECT_EQ(ToHex(Tag(17, false)) + " 00", ToHex(Written(*repeated)));
}

// ---- type completion ----

TEST_F(DataEntryTest, AccessorWithoutTypeTakesItFromTheNextRecordOfItsElement) {
  // Decoding with an untyped accessor searches upward from its own code for a record of the same
  // element that has both a type and a size. From 7 it passes over 8 (another element) and 9 (no
  // size) and stops at 10, before reaching 11 or the fixture's own accessor 12.
  DataAccess* untyped = access(7, DEPTH, NO_TYPE, 0, WRITER);
  access(5, DEPTH, INT4, 4, READER);         // lower code: not considered
  access(8, 0x30, SHORT2, 2, READER);        // another element
  access(9, DEPTH, FLOAT2, 0, READER);       // no size
  access(10, DEPTH, FLOAT4, 4, READER, Units::CENTIMETER);  // the one
  access(11, DEPTH, DOUBLE8, 8, READER);     // later than the first match

  // 1.5 as a float.
  MemoryInStream in(Tag(7, false) + FromHex(WITH_VALUE) + FromHex("00 00 C0 3F"));
  bool error = false;
  EntryPtr entry = decode(in, error);
  EXPECT_FALSE(error);
  ASSERT_NE(nullptr, entry);
  // Only four value bytes are present. Taking the type from code 11 would ask for eight and run
  // into the end of the data.
  EXPECT_EQ(0u, in.remaining()) << "the record decodes with the completed size";
  // The registered record itself is completed, with type, size and unit, so the pointer obtained
  // before decoding now shows the values of code 10. Its unit changes from metres to centimetres.
  EXPECT_EQ(FLOAT4, untyped->getBinaryType());
  EXPECT_EQ(4, untyped->getTypeSize());
  EXPECT_EQ(&Units::CENTIMETER, untyped->getUnit());
  ASSERT_NE(nullptr, entry->getDataValue());
  EXPECT_EQ(FLOAT4, entry->getDataValue()->getBinaryType());
  // 1.5 is held in the base unit of centimetres.
  EXPECT_DOUBLE_EQ(1.5, Metres(entry->getDataValue()));
}

TEST_F(DataEntryTest, UniversalsOwnAccessorTakesTypeFromARecordFeedingIt) {
  element(0x30, "", "testUniversal", Units::METER);
  // With SELF_CODE as its universal code, the accessor is matched against records whose universal
  // code is this element's code, 0x30. Their own element codes play no part, and the search begins
  // at code 0, so codes below 20 count here.
  DataAccess* self = access(20, 0x30, NO_TYPE, 0, WRITER, Units::METER, MICROS,
                            ElementURI::SELF_CODE);
  access(2, 0x31, SHORT2, 2, WRITER, Units::METER, MICROS, 0x29);  // feeds another universal
  access(3, 0x31, FLOAT2, 0, WRITER, Units::METER, MICROS, 0x30);  // no size
  access(4, 0x32, SHORT2, 2, WRITER, Units::METER, MICROS, 0x30);  // the one, from code 0 up
  access(6, 0x33, INT4, 4, WRITER, Units::METER, MICROS, 0x30);

  // F6 FF is 0xFFF6, which is -10 as a signed 16-bit number. The two bytes fit only the SHORT2 of
  // code 4, since the INT4 of code 6 would need four.
  MemoryInStream in(Tag(20, true) + FromHex(WITH_VALUE) + FromHex("F6 FF"));
  bool error = false;
  EntryPtr entry = decode(in, error);
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(0u, in.remaining());
  EXPECT_EQ(SHORT2, self->getBinaryType());
  EXPECT_EQ(2, self->getTypeSize());
  EXPECT_DOUBLE_EQ(-10.0, Metres(entry->getDataValue()));
}

TEST_F(DataEntryTest, AccessorWithoutAnyMatchStaysUntyped) {
  // A new element is needed: Nav.depth already has the fixture's accessor 12, which the upward
  // search from 7 would find.
  element(0x14, "Nav", "speed", Units::METER);
  DataAccess* untyped = access(7, 0x14, NO_TYPE, 0, WRITER);
  access(6, 0x14, FLOAT4, 4, READER);  // lower code: not considered
  // Two records in a row, the first with D = 0 and the second with D = 1 but a size of 0. The
  // first yields an entry without complaint, and only the second needs an encoding and fails.
  MemoryInStream in(Tag(7, false) + FromHex(WITHOUT_VALUE) + Tag(7, false) + FromHex(WITH_VALUE));
  bool error = false;
  EntryPtr entry = decode(in, error);
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(NO_TYPE, untyped->getBinaryType());
  EXPECT_EQ(0, untyped->getTypeSize());
  EXPECT_TRUE(Messages().empty());

  // A value of no bytes cannot fill the unit's default value.
  EXPECT_EQ(nullptr, decode(in, error));
  EXPECT_FALSE(error);
  EXPECT_EQ(0u, in.remaining());
  EXPECT_EQ(
      std::vector<std::string>{"ERROR DataEntry value shorter than its binary type for code 0x7"},
      Messages());
}

// ---- failures ----

TEST_F(DataEntryTest, UnknownAccessCodeReportsAndSetsError) {
  // Access code 0x0B: tag (11 << 3) | 2 = 90, the byte 0xB4.
  MemoryInStream in(FromHex("B4 02") + FromHex(DOUBLE_12_5));
  // Without an accessor the size of the value is unknown, so the next record cannot be located.
  // This is why error is set here, unlike for a damaged or truncated value.
  bool error = false;
  EXPECT_EQ(nullptr, decode(in, error));
  EXPECT_TRUE(error);
  // Position 0x1 is just behind the one-byte tag, so the lookup fails before the time field is
  // read.
  EXPECT_EQ((std::vector<std::string>{"ERROR No DataAccessor found for code 0xB",
                                      "ERROR inStream at 0x1"}),
            Messages());
}

TEST_F(DataEntryTest, UnknownElementIsReportedButTheEntryIsProduced) {
  // No identifier is registered for 0x40. The accessor alone supplies type, size and unit, which
  // is enough to decode a value that is present.
  access(16, 0x40, DOUBLE8, 8, WRITER);
  EntryPtr withValue = decode(Tag(16, false) + FromHex(WITH_VALUE) + FromHex(DOUBLE_12_5));
  ASSERT_NE(nullptr, withValue);
  EXPECT_DOUBLE_EQ(12.5, Metres(withValue->getDataValue()));
  EXPECT_EQ(std::vector<std::string>{"ERROR Could not find Element with code 0x40"}, Messages());

  EntryPtr withoutValue = decode(Tag(16, false) + FromHex(WITHOUT_VALUE));
  ASSERT_NE(nullptr, withoutValue);
  // With no element there is no last value to repeat, so the entry exists but holds null. It shows
  // as NULL in text and writes no bytes, not even a tag.
  EXPECT_EQ(nullptr, withoutValue->getDataValue());
  EXPECT_EQ(std::vector<std::string>{"ERROR Could not find Element with code 0x40"}, Messages());
  EXPECT_STREQ("2020-09-13T12:26:40.25000Z,1600000000.25000 Nav-->Unknown=NULL",
               withoutValue->toString(nullptr).cStr());
  EXPECT_EQ("", ToHex(Written(*withoutValue)));
}

// One truncated record together with the message it must produce. The wording tells whether the
// data ended in the time field or in the value.
struct EndRow {
  const char* name;
  std::string bytes;
  const char* message;
  size_t remaining;  // bytes left unread
};

TEST_F(DataEntryTest, EndOfDataInsideTheRecordIsReportedWithoutError) {
  const char* const TIMESTAMP = "ERROR End of Binary File Reached while reading LogEntry Timestamp";
  const char* const VALUE = "ERROR End of Binary File Reached while reading DataEntry DataValue";
  const EndRow rows[] = {
      {"no timestamp field", FromHex("C4"), TIMESTAMP, 0},
      {"3 of 8 value bytes", FromHex("C4 02 00 00 29"), VALUE, 0},
      {"no value bytes", FromHex("C4 02"), VALUE, 0},
      {"half a string length", FromHex("D4 02 02"), VALUE, 0},
      {"string shorter than its length", FromHex("D4 02 05 00 6F 6B"), VALUE, 0},
  };
  for (const EndRow& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryInStream in(row.bytes);
    bool error = false;
    EXPECT_EQ(nullptr, decode(in, error));
    // Running out of data gives a null entry but leaves error unset, so a caller has to look at
    // both results to tell this from an unknown access code.
    EXPECT_FALSE(error);
    EXPECT_EQ(std::vector<std::string>{row.message}, Messages());
  }
  // The element was created before its value was read, and was never set.
  const DataElement* depth = Slate::GetElement(DEPTH);
  ASSERT_NE(nullptr, depth);
  // None of the rows completes a Nav.depth value, so the element still holds its initial NaN.
  // Partial bytes must not reach it.
  EXPECT_TRUE(depth->getDataValue()->isNaN());
}

TEST_F(DataEntryTest, ValueShorterThanItsEncodingIsSkipped) {
  // A damaged accessor record: a 4-byte float announced with 2 bytes.
  access(16, DEPTH, FLOAT4, 2, WRITER);
  // The announced size, not the type, decides how far the stream advances. The bytes 11 22 are
  // consumed although a float needs four, and C4 00 then starts exactly where the next record
  // should.
  MemoryInStream in(Tag(16, false) + FromHex(WITH_VALUE) + FromHex("11 22") + FromHex("C4 00"));
  bool error = false;
  EXPECT_EQ(nullptr, decode(in, error));
  EXPECT_FALSE(error);
  EXPECT_EQ(std::vector<std::string>{"ERROR DataEntry value shorter than its binary type for code "
                                     "0x10"},
            Messages());
  // The next record is intact.
  EntryPtr next = decode(in, error);
  ASSERT_NE(nullptr, next);
  EXPECT_FALSE(error);
  EXPECT_EQ(0u, in.remaining());
}

// ---- round trips ----

struct TypeRow {
  BinaryDataType type;
  // Zero for STRVALUE, whose length is carried in front of the value itself.
  unsigned short size;
  const char* value;  // the value's bytes
};

// SHORT2 and USHORT2 use the same bytes on purpose of comparison: the decoded type can only come
// from the accessor, since nothing in the value tells them apart.
const TypeRow TYPE_ROWS[] = {
    {UCHAR1, 1, "FF"},
    {SHORT2, 2, "40 9C"},
    {USHORT2, 2, "40 9C"},
    {FLOAT2, 2, "49 40"},
    {FLOAT3, 3, "00 80 3F"},
    {INT4, 4, "01 02 03 84"},
    {FLOAT4, 4, "00 00 C0 3F"},
    {DOUBLE8, 8, "9A 99 99 99 99 99 B9 3F"},
    {DOUBLE4, 4, "CD CC CC 3D"},
    {DOUBLE6, 6, "99 99 99 99 B9 3F"},
    {STRVALUE, 0, "03 00 61 62 63"},
};

TEST_F(DataEntryTest, EveryTypeRoundTripsByteForByte) {
  // Each row takes the next code, which serves as access code and universal code alike. Starting
  // at 30 stays clear of the codes the fixture registers.
  unsigned short code = 30;
  for (const TypeRow& row : TYPE_ROWS) {
    SCOPED_TRACE(row.type);
    // A universal code of its own keeps the record apart from equal ones.
    access(code, DEPTH, row.type, row.size, WRITER,
           row.type == STRVALUE ? Units::NONE : Units::CENTIMETER, MICROS, code);
    for (bool best : {false, true}) {
      const std::string record = Tag(code, best) + FromHex(WITH_VALUE) + FromHex(row.value);
      EntryPtr entry = decode(record);
      ASSERT_NE(nullptr, entry);
      ASSERT_NE(nullptr, entry->getDataValue());
      EXPECT_EQ(row.type, entry->getDataValue()->getBinaryType());

      const std::string written = Written(*entry);
      EXPECT_EQ(ToHex(record), ToHex(written));
      // Matching bytes show that encoding reverses decoding. Decoding once more then shows that
      // the value and the best flag also survive, which matters for the shortened float and double
      // types.
      EntryPtr again = decode(written);
      ASSERT_NE(nullptr, again);
      EXPECT_TRUE(again->getDataValue()->equals(*entry->getDataValue()));
      EXPECT_EQ(best, again->isBest());
    }
    ++code;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DataEntryTest, MilliPrecisionRecordsRoundTrip) {
  // The universal code 21 is essential: without it this record would differ from the fixture's
  // accessor 12 only in code and precision, and the slate would return that microsecond record
  // instead.
  access(21, DEPTH, DOUBLE8, 8, WRITER, Units::METER, MILLIS, 21);
  // 2.5 s after the base in milli precision with the flag: D = 5073, "45 4F".
  const std::string record = Tag(21, false) + FromHex("45 4F") + FromHex(DOUBLE_12_5);
  EntryPtr entry = decode(record);
  ASSERT_NE(nullptr, entry);
  // D = 5073 is 2 * 2536 + 1, the 1 being the value flag. 2536 is 2 * 1024 + 488, meaning 2
  // seconds and 488 units of 1024 microseconds, or 499712. The missing 288 microseconds of the 2.5
  // s are lost to the coarser precision.
  EXPECT_EQ(BASE + Timespan(2, 499712), entry->getTimestamp());
  EXPECT_EQ(ToHex(record), ToHex(Written(*entry)));
}

TEST_F(DataEntryTest, CopyKeepsAccessTimeAndBestWithItsOwnValue) {
  EntryPtr unchanged = decode(FromHex("CC 02") + FromHex(DOUBLE_12_5));
  // The first entry is destroyed by this assignment, but its value lives on in the element, so the
  // new record without a value still has 12.5 to repeat.
  unchanged = decode(FromHex("CC 00"));
  ASSERT_NE(nullptr, unchanged);
  ASSERT_FALSE(unchanged->isChanged());

  EntryPtr copy(new DataEntry(unchanged.get()));
  EXPECT_EQ(unchanged->getDataAccess(), copy->getDataAccess());
  EXPECT_EQ(unchanged->getTimestamp(), copy->getTimestamp());
  EXPECT_TRUE(copy->isBest());
  // A copy counts as changed even when its source was not. It therefore writes CC 02 and the value
  // where the source would write CC 00, and it can be read without an earlier record to lean on.
  EXPECT_TRUE(copy->isChanged());
  ASSERT_NE(nullptr, copy->getDataValue());
  EXPECT_NE(unchanged->getDataValue(), copy->getDataValue());
  EXPECT_TRUE(copy->getDataValue()->equals(*unchanged->getDataValue()));
  // As a changed entry it carries its value.
  EXPECT_EQ(std::string("CC 02 ") + DOUBLE_12_5, ToHex(Written(*copy)));

  // The same rule applies without a value: the source is built as unchanged and holds null, and
  // the copy is changed and holds null.
  EntryPtr empty(new DataEntry(Slate::GetDataAccess(DEPTH_CODE), nullptr, BASE, false, false));
  EntryPtr emptyCopy(new DataEntry(empty.get()));
  EXPECT_EQ(nullptr, emptyCopy->getDataValue());
  EXPECT_TRUE(emptyCopy->isChanged());
}

TEST_F(DataEntryTest, CopiedValueIsWrittenInTheAccessorsEncoding) {
  // Nav.depth holds a double (written by DEPTH_CODE); a float reader repeats it.
  access(18, DEPTH, FLOAT4, 4, READER);
  EntryPtr written = decode(FromHex("C4 02") + FromHex(DOUBLE_12_5));
  EntryPtr repeated = decode(Tag(18, false) + FromHex(WITHOUT_VALUE));
  ASSERT_NE(nullptr, repeated);
  // Only the copy shows the conversion. The repeated entry is unchanged and would write no value
  // at all.
  EntryPtr copy(new DataEntry(repeated.get()));

  // 12.5 as a float: 0x41480000.
  const std::string bytes = Written(*copy);
  // Four bytes follow the tag because accessor 18 is FLOAT4. Writing the element's double as it
  // stands would put eight bytes after a tag that announces four, and the next record would be
  // read from the wrong place.
  EXPECT_EQ(ToHex(Tag(18, false)) + " 02 00 00 48 41", ToHex(bytes));
  EntryPtr again = decode(bytes);
  ASSERT_NE(nullptr, again);
  EXPECT_DOUBLE_EQ(12.5, Metres(again->getDataValue()));
}

TEST_F(DataEntryTest, EntryWithoutValueWritesNothingAndShowsNull) {
  EntryPtr entry(new DataEntry(Slate::GetDataAccess(DEPTH_CODE), nullptr, BASE, true, true));
  // Starts at a number the write could not return here, so the 0 checked below must come from the
  // call.
  unsigned int count = 99;
  EXPECT_EQ("", Written(*entry, &count));
  EXPECT_EQ(0u, count);
  EXPECT_STREQ("NULL", entry->getDataValueString(nullptr, false).cStr());
  EXPECT_STREQ("NULL", entry->getDataValueString(&Units::CENTIMETER, true).cStr());
}

// A stream that stops taking bytes after earlier writes reports nothing written, not the counts
// of its last successful write.
TEST_F(DataEntryTest, WritesNothingOnceTheStreamIsClosed) {
  // Covers an entry that would carry its value and one that would write only tag and time.
  const bool changedRows[] = {true, false};
  for (bool changed : changedRows) {
    SCOPED_TRACE(changed);
    EntryPtr entry(new DataEntry(Slate::GetDataAccess(DEPTH_CODE),
                                 Units::METER.dataValue(12.5, DOUBLE8), BASE, true, changed));
    MemoryOutStream out;
    // This write succeeds and leaves a count of 7 behind in the stream. The entry must return 0
    // and not that stale number, and the seven bytes must stay untouched.
    out.write("earlier", 7);
    out.setWritable(false);
    Timestamp timeBase = BASE;
    EXPECT_EQ(0u, entry->write(timeBase, out));
    EXPECT_EQ("earlier", out.bytes());
  }
}

// ---- text ----

struct TextRow {
  DataAccessor::AccessorType accessorType;
  Logger::TimePrecisionType precision;
  bool best;
  // Null shows the value in its own unit. A given unit converts it, so 12.5 m becomes 1250 cm.
  const Unit* unit;
  const char* text;
};

// The arrow points from owner to element for a writer and back for a reader. Only a writer's arrow
// changes with the best flag, to ==>, so both reader rows expect <--. Microsecond accessors print
// five decimals of the second and millisecond ones three.
const TextRow TEXT_ROWS[] = {
    {WRITER, MICROS, true, nullptr,
     "2020-09-13T12:26:40.25000Z,1600000000.25000 Nav==>Nav.depth=12.500000 m"},
    {WRITER, MICROS, false, nullptr,
     "2020-09-13T12:26:40.25000Z,1600000000.25000 Nav-->Nav.depth=12.500000 m"},
    {READER, MICROS, false, nullptr,
     "2020-09-13T12:26:40.25000Z,1600000000.25000 Nav<--Nav.depth=12.500000 m"},
    {READER, MICROS, true, nullptr,
     "2020-09-13T12:26:40.25000Z,1600000000.25000 Nav<--Nav.depth=12.500000 m"},
    {WRITER, MILLIS, false, nullptr,
     "2020-09-13T12:26:40.250Z,1600000000.250 Nav-->Nav.depth=12.500000 m"},
    {WRITER, MICROS, true, &Units::CENTIMETER,
     "2020-09-13T12:26:40.25000Z,1600000000.25000 Nav==>Nav.depth=1250.000000 cm"},
};

TEST_F(DataEntryTest, TextLineShowsTimeOwnerArrowElementAndValue) {
  unsigned short code = 40;
  for (const TextRow& row : TEXT_ROWS) {
    SCOPED_TRACE(row.text);
    // A universal code of its own keeps the record apart from equal ones.
    DataAccess* record =
        access(code, DEPTH, DOUBLE8, 8, row.accessorType, Units::METER, row.precision, code);
    ++code;
    ASSERT_NE(nullptr, record);
    EntryPtr entry(new DataEntry(record, Units::METER.dataValue(12.5, DOUBLE8),
                                 Timestamp(1600000000, 250000), row.best, true));
    EXPECT_STREQ(row.text, entry->toString(row.unit).cStr());
  }
}

TEST_F(DataEntryTest, TextUsesUnknownForNamesNotInTheSlate) {
  // Neither 0x77 nor 0x78 is registered as a name or an identifier, so both sides of the arrow
  // fall back to Unknown while the value still prints.
  DataAccess* record = Slate::RegisterDataAccess(
      new DataAccess(0x77, 0x78, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8, WRITER, 50));
  ASSERT_NE(nullptr, record);
  EntryPtr entry(new DataEntry(record, Units::METER.dataValue(2.0, DOUBLE8), BASE, false, true));
  EXPECT_STREQ("2020-09-13T12:26:40.25000Z,1600000000.25000 Unknown-->Unknown=2.000000 m",
               entry->toString(nullptr).cStr());
}

// The names part of the line is kept between records of an accessor: it must follow every
// change of the directory (names and identifiers registered late, the directory cleared and
// filled anew under the same codes), and names too long to keep are still shown whole.
TEST_F(DataEntryTest, TextFollowsTheDirectoryAsItChanges) {
  // Builds a new entry on every call, so any text reused between calls must belong to the accessor
  // and not to an entry. The time part contains no space, so cutting after the first one leaves
  // just names and value.
  auto line = [](DataAccess* record) {
    EntryPtr entry(new DataEntry(record, Units::METER.dataValue(2.0, DOUBLE8), BASE, false, true));
    const std::string text = entry->toString(nullptr).cStr();
    return text.substr(text.find(' ') + 1);
  };
  DataAccess* record = Slate::RegisterDataAccess(
      new DataAccess(0x77, 0x78, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8, WRITER, 50));
  ASSERT_NE(nullptr, record);
  EXPECT_EQ("Unknown-->Unknown=2.000000 m", line(record));
  name(0x77, "Late");
  EXPECT_EQ("Late-->Unknown=2.000000 m", line(record));
  element(0x78, "Late", "speed", Units::METER);
  EXPECT_EQ("Late-->Late.speed=2.000000 m", line(record));
  // Repeats the previous call with nothing changed, to check that text already kept gives the same
  // line as text just built.
  EXPECT_EQ("Late-->Late.speed=2.000000 m", line(record));

  Slate::ClearDirectory();
  // The loop below prints the line twice because the first call and a repeated one may take
  // different paths, and both must show all 150 characters.
  const std::string longName(150, 'x');
  name(0x77, longName.c_str());
  element(0x78, "Other", "speed", Units::METER);
  DataAccess* again = Slate::RegisterDataAccess(
      new DataAccess(0x77, 0x78, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8, WRITER, 50));
  ASSERT_NE(nullptr, again);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(longName + "-->Other.speed=2.000000 m", line(again));
  Slate::ClearDirectory();
  name(0x77, "Other");
  element(0x78, "Other", "speed", Units::METER);
  // Same codes as before but now a reader, so names or an arrow kept from the earlier registration
  // would show up as a wrong line.
  again = Slate::RegisterDataAccess(
      new DataAccess(0x77, 0x78, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8, READER, 50));
  ASSERT_NE(nullptr, again);
  EXPECT_EQ("Other<--Other.speed=2.000000 m", line(again));
  // Another accessor whose element code differs from that one only above the code space.
  DataAccess* beyond = Slate::RegisterDataAccess(new DataAccess(
      0x77, 0x78 | 0x4000, DataAccess::NO_CODE, &Units::METER, DOUBLE8, 8, READER, 50 + 512));
  // Its element code is 0x4078 and its access code 562, which is 50 + 512. Comparing only the low
  // bits would confuse it with the accessor above and print Other.speed, while the full code has
  // no identifier and must give Unknown.
  ASSERT_NE(nullptr, beyond);
  EXPECT_EQ("Other<--Unknown=2.000000 m", line(beyond));
}

TEST_F(DataEntryTest, ValueTextInAGivenUnitWithOrWithoutItsAbbreviation) {
  // The last argument of getDataValueString drops the abbreviation and leaves the number
  // unchanged. The unit argument alone decides the conversion, so the two are tested in all four
  // combinations.
  EntryPtr entry(new DataEntry(Slate::GetDataAccess(DEPTH_CODE),
                               Units::METER.dataValue(12.5, DOUBLE8), BASE, false, true));
  EXPECT_STREQ("12.500000 m", entry->getDataValueString(nullptr, false).cStr());
  EXPECT_STREQ("12.500000", entry->getDataValueString(nullptr, true).cStr());
  EXPECT_STREQ("1250.000000 cm", entry->getDataValueString(&Units::CENTIMETER, false).cStr());
  EXPECT_STREQ("1250.000000", entry->getDataValueString(&Units::CENTIMETER, true).cStr());
}

}  // namespace
