// Data access records: the text form of accessor directory records (both flag field names, every
// flag bit, malformed lines), unit resolution by name, asString in both forms, type completion by
// copying, and the accessor enumerations' texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/DataAccess.h"
#include "data/DataAccessor.h"
#include "support/MemoryStreams.h"
#include "units/Unit.h"
#include "units/UnitRegistry.h"
#include "units/Units.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

std::string Text(const Str& s) { return std::string(s.data(), s.length()); }

// Takes ownership of the record Read allocates; a malformed line gives an empty pointer.
std::unique_ptr<DataAccess> ReadFrom(const std::string& bytes) {
  MemoryInStream in(bytes);
  return std::unique_ptr<DataAccess>(DataAccess::Read(in));
}

// Returns the text and, on request, the byte count write reported, so a test can compare the two.
std::string Written(const DataAccess& access, unsigned* count = nullptr) {
  MemoryOutStream out;
  const unsigned written = access.write(out);
  if (count != nullptr) *count = written;
  return out.bytes();
}

// An accessor line with the given unit name and flag field ("fl=05", "rw=01").
std::string Line(const std::string& unitName, const std::string& flagField) {
  // The text starts at the blank before the code field, because that is where Read begins. Only
  // the unit name and the flag field vary; the other values are the ones the tests below check,
  // such as code 7 and element 0x12.
  return " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"" + unitName +
         "\" type=05 size=0002 " + flagField + "\n";
}

TEST(DataAccessTest, ReadsTheAccessLineWithTheFlagField) {
  std::unique_ptr<DataAccess> access = ReadFrom(Line("m", "fl=05"));
  ASSERT_NE(nullptr, access);
  EXPECT_EQ(7, access->getCode());
  EXPECT_EQ(3, access->getOwnerCode());
  EXPECT_EQ(0x12, access->getElementCode());
  // The 3FFF in the line is NO_CODE itself, so a record without a universal code is written with
  // that number and not with a field left out.
  EXPECT_EQ(DataAccess::NO_CODE, access->getUniversalCode());
  EXPECT_EQ(&Units::METER, access->getUnit());
  EXPECT_EQ(SHORT2, access->getBinaryType());
  EXPECT_EQ(2, access->getTypeSize());
  // The flag byte 05 is 1 + 4: bit 1 makes the record a writer and bit 4 selects milliseconds. Bit
  // 2 is clear, so the no-interpolation flag is off.
  EXPECT_EQ(DataAccessor::DATA_WRITER, access->getAccessorType());
  EXPECT_FALSE(access->getNoInterpFlag());
  EXPECT_EQ(Logger::TIME_PRECISION_MILLIS, access->getTimePrecision());
}

TEST(DataAccessTest, ReadsTheOlderReadWriteField) {
  std::unique_ptr<DataAccess> access = ReadFrom(Line("m", "rw=01"));
  ASSERT_NE(nullptr, access);
  EXPECT_EQ(DataAccessor::DATA_WRITER, access->getAccessorType());
  EXPECT_FALSE(access->getNoInterpFlag());
  // The older field name carries the same bits. With 01 only the writer bit is set, and a clear
  // bit 4 means microseconds.
  EXPECT_EQ(Logger::TIME_PRECISION_MICROS, access->getTimePrecision());
}

TEST(DataAccessTest, EveryFlagBitIsDecoded) {
  struct Case {
    const char* field;
    DataAccessor::AccessorType accessorType;
    bool noInterp;
    Logger::TimePrecisionType precision;
  };
  // Each bit is tried alone and then combined: 1 is the writer, 2 the no-interpolation flag, 4
  // milliseconds. The case rw=06 shows that the older name does not limit the field to the first
  // bit, and 0f that bit 8 is ignored, since it decodes like 07.
  const Case cases[] = {
      {"fl=00", DataAccessor::DATA_READER, false, Logger::TIME_PRECISION_MICROS},
      {"fl=01", DataAccessor::DATA_WRITER, false, Logger::TIME_PRECISION_MICROS},
      {"fl=02", DataAccessor::DATA_READER, true, Logger::TIME_PRECISION_MICROS},
      {"fl=04", DataAccessor::DATA_READER, false, Logger::TIME_PRECISION_MILLIS},
      {"fl=07", DataAccessor::DATA_WRITER, true, Logger::TIME_PRECISION_MILLIS},
      {"rw=06", DataAccessor::DATA_READER, true, Logger::TIME_PRECISION_MILLIS},
      {"fl=0f", DataAccessor::DATA_WRITER, true, Logger::TIME_PRECISION_MILLIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::unique_ptr<DataAccess> access = ReadFrom(Line("m", c.field));
    ASSERT_NE(nullptr, access);
    EXPECT_EQ(c.accessorType, access->getAccessorType());
    EXPECT_EQ(c.noInterp, access->getNoInterpFlag());
    EXPECT_EQ(c.precision, access->getTimePrecision());
  }
}

TEST(DataAccessTest, ReadsNoTypeAndLowerCaseDigits) {
  std::unique_ptr<DataAccess> access = ReadFrom(
      " code=00ab owner=0000 element=0001 universal=ffff unitName=\"meter\" type=FF size=0000"
      " fl=00\n");
  ASSERT_NE(nullptr, access);
  EXPECT_EQ(0xAB, access->getCode());
  // The value ffff is kept as it stands and not turned into NO_CODE, which is 3FFF. The type FF,
  // in contrast, has the special meaning of no type.
  EXPECT_EQ(0xFFFF, access->getUniversalCode());
  EXPECT_EQ(NO_TYPE, access->getBinaryType());
  EXPECT_EQ(0, access->getTypeSize());
}

// Every hexadecimal field is the base-16 text value of its characters: only a short field
// fails; damaged digits give what the text conversion makes of them.
TEST(DataAccessTest, HexFieldsAreTheTextValueOfTheirCharacters) {
  struct Case {
    const char* code;
    const char* type;
    const char* size;
    const char* flags;
    unsigned short codeValue;
    BinaryDataType typeValue;
    unsigned short sizeValue;
    DataAccessor::AccessorType accessorType;
  };
  // Conversion skips leading blanks, accepts a sign and a 0x prefix and stops at the first
  // character that is no digit. So 00G7 gives 0, " 1A2" gives 0x1A2, and -001 becomes FFFF in 16
  // bits. X5 has no leading digit and yields 0, which is STRVALUE, while -1 as a type ends up as
  // NO_TYPE. The flags 0z give 0, a reader, and +1 gives a writer.
  const Case cases[] = {
      {"00G7", "05", "0002", "05", 0x0000, SHORT2, 2, DataAccessor::DATA_WRITER},
      {" 1A2", "X5", "0002", "05", 0x01A2, STRVALUE, 2, DataAccessor::DATA_WRITER},
      {"-001", " 5", "00Z2", "0z", 0xFFFF, SHORT2, 0, DataAccessor::DATA_READER},
      {"0x12", "-1", "0x08", "+1", 0x0012, NO_TYPE, 8, DataAccessor::DATA_WRITER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::unique_ptr<DataAccess> access =
        ReadFrom(std::string(" code=") + c.code + " owner=0003 element=0012 universal=3FFF" +
                 " unitName=\"m\" type=" + c.type + " size=" + c.size + " fl=" + c.flags + "\n");
    ASSERT_NE(nullptr, access);
    EXPECT_EQ(c.codeValue, access->getCode());
    EXPECT_EQ(c.typeValue, access->getBinaryType());
    EXPECT_EQ(c.sizeValue, access->getTypeSize());
    EXPECT_EQ(c.accessorType, access->getAccessorType());
    // A damaged field keeps its width, so the fields after it are still found in their places.
    EXPECT_EQ(3, access->getOwnerCode());
  }
}

TEST(DataAccessTest, ConsumesExactlyOneLine) {
  MemoryInStream in(Line("m", "fl=01") + "next");
  std::unique_ptr<DataAccess> access(DataAccess::Read(in));
  ASSERT_NE(nullptr, access);
  // Only the four characters of "next" are left: the line end is consumed with the record, and
  // nothing behind it is, so the next record can be read from there.
  EXPECT_EQ(4u, in.remaining());
}

TEST(DataAccessTest, MalformedLinesGiveNull) {
  const std::string name253(253, 'u');
  const std::string name254(254, 'u');
  struct Case {
    const char* label;
    std::string line;
  };
  // The mislabelled cases are complete lines with one wrong name, so the label comparison has to
  // reject them. The cases with a short field stop right there, so the data ends before the field
  // has all its digits. The two name lengths, 253 and 254, mark the limit from both sides.
  const Case cases[] = {
      {"empty", ""},
      {"wrong code label", " kode=0007 owner=0003 element=0012 universal=3FFF unitName=\"m\""
                           " type=05 size=0002 fl=05\n"},
      {"short code", " code=007"},
      {"wrong owner label", " code=0007 ownr=0003 element=0012 universal=3FFF unitName=\"m\""
                            " type=05 size=0002 fl=05\n"},
      {"wrong element label", " code=0007 owner=0003 elemnt=0012 universal=3FFF unitName=\"m\""
                              " type=05 size=0002 fl=05\n"},
      {"wrong universal label", " code=0007 owner=0003 element=0012 univrsal=3FFF"
                                " unitName=\"m\" type=05 size=0002 fl=05\n"},
      {"unit name without quote", " code=0007 owner=0003 element=0012 universal=3FFF unitName=m"
                                  " type=05 size=0002 fl=05\n"},
      {"unit name not closed", " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"m"},
      {"unit name of 254 characters", Line(name254, "fl=05")},
      {"short type", " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"m\" type=5"},
      {"wrong size label", " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"m\""
                           " type=05 sise=0002 fl=05\n"},
      {"short size", " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"m\""
                     " type=05 size=02"},
      {"unknown flag label", Line("m", "fx=05")},
      {"flag field missing", " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"m\""
                             " type=05 size=0002\n"},
      {"short flags", " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"m\""
                      " type=05 size=0002 fl=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(nullptr, ReadFrom(c.line));
  }
  // The longest unit name that still fits.
  std::unique_ptr<DataAccess> longest = ReadFrom(Line(name253, "fl=05"));
  ASSERT_NE(nullptr, longest);
  // The long name is accepted by the reader but belongs to no unit, so the record exists and its
  // unit falls back to NONE.
  EXPECT_EQ(&Units::NONE, longest->getUnit());
}

TEST(DataAccessTest, TheLineEndMayBeMissingAtTheEndOfTheData) {
  std::string line = Line("m", "fl=05");
  // Drops only the line feed; all fields are complete, which is enough for the last line of the
  // data.
  line.pop_back();
  EXPECT_NE(nullptr, ReadFrom(line));
}

TEST(DataAccessTest, ReadFromAStreamWithoutSource) {
  MemoryInStream in(Line("m", "fl=05"));
  // The stream still holds a valid line, so the null result comes from the stream state and not
  // from the text.
  in.setReadable(false);
  EXPECT_EQ(nullptr, DataAccess::Read(in));
}

TEST(DataAccessTest, WritesTheTextForm) {
  // The arguments are owner, element, universal code, unit, type, size, accessor type, code,
  // no-interpolation flag and time precision. Several are plain numbers, so swapping two of them
  // would still compile; the expected text below tells them apart.
  DataAccess access(3, 0x12, DataAccess::NO_CODE, &Units::METER, SHORT2, 2,
                    DataAccessor::DATA_WRITER, 7, false, Logger::TIME_PRECISION_MILLIS);
  unsigned count = 0;
  const std::string expected =
      " code=0007 owner=0003 element=0012 universal=3FFF unitName=\"meter\" type=05 size=0002"
      " fl=05\n";
  // The unit is written under its full name, meter, and the flag field under the newer name fl.
  // Writer and milliseconds add up to 1 + 4, which gives 05.
  EXPECT_EQ(expected, Written(access, &count));
  EXPECT_EQ(expected.size(), count);
}

TEST(DataAccessTest, WritesEveryFlagBitAndNoType) {
  DataAccess access(0, 1, 0xFFFF, &Units::NONE, NO_TYPE, 0, DataAccessor::DATA_READER, 0x1A2B,
                    true, Logger::TIME_PRECISION_MICROS);
  // NO_TYPE takes two digits here, FF, to fit the width of the type field that Read expects.
  EXPECT_EQ(
      " code=1A2B owner=0000 element=0001 universal=FFFF unitName=\"none\" type=FF size=0000"
      " fl=02\n",
      Written(access));
  // Clearing the flag removes only bit 2, so fl goes from 02 to 00 while the rest of the line
  // stays the same.
  access.setNoInterpFlag(false);
  EXPECT_FALSE(access.getNoInterpFlag());
  EXPECT_EQ(
      " code=1A2B owner=0000 element=0001 universal=FFFF unitName=\"none\" type=FF size=0000"
      " fl=00\n",
      Written(access));
}

TEST(DataAccessTest, WritesNothingToAStreamWithoutFile) {
  DataAccess access(3, 0x12, DataAccess::NO_CODE, &Units::METER, SHORT2, 2,
                    DataAccessor::DATA_WRITER, 7);
  MemoryOutStream out;
  out.setWritable(false);
  // A return of 0 tells the caller that nothing was written, in line with the empty output checked
  // next.
  EXPECT_EQ(0u, access.write(out));
  EXPECT_TRUE(out.bytes().empty());
}

TEST(DataAccessTest, ReadWriteReadKeepsEveryField) {
  // All eight combinations of the three known bits.
  const char* flagBytes[] = {"00", "01", "02", "03", "04", "05", "06", "07"};
  for (const char* flags : flagBytes) {
    SCOPED_TRACE(flags);
    // The line is already in the form write produces, with the full unit name, capital hex digits
    // and the fl label. Only so can the written text equal it character by character; an
    // abbreviation or the rw label would come back changed.
    const std::string line =
        std::string(" code=0101 owner=0002 element=0030 universal=0004 unitName=\"celsius\""
                    " type=0B size=0003 fl=") + flags + "\n";
    std::unique_ptr<DataAccess> first = ReadFrom(line);
    ASSERT_NE(nullptr, first);
    const std::string written = Written(*first);
    EXPECT_EQ(line, written);
    std::unique_ptr<DataAccess> second = ReadFrom(written);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(Text(first->asString(true)), Text(second->asString(true)));
    // Checked apart from the texts because asString shows just the writer bit, so a lost
    // no-interpolation flag or precision would not appear there.
    EXPECT_EQ(first->getNoInterpFlag(), second->getNoInterpFlag());
    EXPECT_EQ(first->getTimePrecision(), second->getTimePrecision());
    EXPECT_EQ(&Units::CELSIUS, second->getUnit());
  }
}

TEST(DataAccessTest, UnknownUnitNameGivesNone) {
  std::unique_ptr<DataAccess> access = ReadFrom(Line("slate_test_no_such_unit", "fl=01"));
  ASSERT_NE(nullptr, access);
  EXPECT_EQ(&Units::NONE, access->getUnit());
  // The second call meets the already resolved unit and has to give the same answer as the first.
  EXPECT_EQ(&Units::NONE, access->getUnit());
  // Writing uses the resolved unit, so the unknown name is replaced by none and does not survive a
  // round trip.
  EXPECT_EQ(Line("none", "fl=01"), Written(*access));
}

TEST(DataAccessTest, NullUnitGivesNone) {
  // The cast picks the constructor that takes a unit over the one that takes a name.
  DataAccess access(1, 2, 3, static_cast<const Unit*>(nullptr), FLOAT4, 4,
                    DataAccessor::DATA_READER, 9);
  EXPECT_EQ(&Units::NONE, access.getUnit());
}

TEST(DataAccessTest, UnitNameIsResolvedOnFirstUse) {
  DataAccess access(1, 2, 3, Str("slate_test_late_unit"), FLOAT4, 4, DataAccessor::DATA_READER,
                    9);
  // Registered after the record was made, before its first use; it lives until exit as units do.
  static const Unit lateUnit("slate_test_late_unit", "stlu", FLOAT4);
  // This is the first use, so the name is looked up now. Had the constructor searched for it, the
  // unit would not have been registered yet and NONE would come back.
  EXPECT_EQ(&lateUnit, access.getUnit());
}

TEST(DataAccessTest, UnitFoundByNameOrAbbreviation) {
  DataAccess byName(1, 2, 3, Str("meter"), FLOAT4, 4, DataAccessor::DATA_READER);
  DataAccess byAbbreviation(1, 2, 3, Str("degC"), FLOAT4, 4, DataAccessor::DATA_READER);
  EXPECT_EQ(&Units::METER, byName.getUnit());
  EXPECT_EQ(&Units::CELSIUS, byAbbreviation.getUnit());
  // No code was passed to the constructor, so the record reports NO_CODE until setCode assigns
  // one.
  EXPECT_EQ(DataAccess::NO_CODE, byName.getCode());
  byName.setCode(0x44);
  EXPECT_EQ(0x44, byName.getCode());
}

TEST(DataAccessTest, AsStringWithoutCodeIsTheSharingKey) {
  DataAccess access(3, 0x12, DataAccess::NO_CODE, &Units::METER, SHORT2, 2,
                    DataAccessor::DATA_WRITER, 7, true, Logger::TIME_PRECISION_MILLIS);
  // The key leaves out the record's own code and the unit name, so two records that differ only in
  // these give the same text. The flag field shows 01 although the no-interpolation flag and
  // milliseconds are set, which would make 07 in the written form.
  EXPECT_EQ("owner=0003 element=0012 universal=3FFF type=05 size=0002 rw=01",
            Text(access.asString(false)));
  EXPECT_EQ(
      "<a code=0007 owner=0003 element=0012 universal=3FFF unitName=\"meter\" type=05"
      " size=0002 rw=01",
      Text(access.asString(true)));
}

TEST(DataAccessTest, AsStringOfNoTypeAndUnknownUnit) {
  DataAccess access(0xFFFF, 0, 0x3FFF, Str("slate_test_no_such_unit"), NO_TYPE, 0,
                    DataAccessor::DATA_READER, 0x3FFF);
  // asString prints NO_TYPE with four digits, FFFF, whereas write prints FF. The two texts are
  // therefore not interchangeable, and this one is not meant to match a directory line.
  EXPECT_EQ("owner=FFFF element=0000 universal=3FFF type=FFFF size=0000 rw=00",
            Text(access.asString(false)));
  EXPECT_EQ(
      "<a code=3FFF owner=FFFF element=0000 universal=3FFF unitName=\"none\" type=FFFF"
      " size=0000 rw=00",
      Text(access.asString(true)));
}

TEST(DataAccessTest, AsStringIsLimitedTo1023Characters) {
  const std::string longName(240, 'q');
  static const Unit longUnit("slate_test_long_unit_name_", "stlun", FLOAT4);
  DataAccess access(1, 2, 3, &longUnit, FLOAT4, 4, DataAccessor::DATA_READER, 5);
  const std::string text = Text(access.asString(true));
  EXPECT_LT(text.size(), 1024u);
  EXPECT_NE(std::string::npos, text.find("unitName=\"slate_test_long_unit_name_\" type=0F"));
}

TEST(DataAccessTest, CopiesUnitTypeAndSize) {
  DataAccess source(1, 2, 3, &Units::CELSIUS, FLOAT3, 3, DataAccessor::DATA_WRITER, 4, true,
                    Logger::TIME_PRECISION_MILLIS);
  // The owner, code, accessor type, no-interpolation flag and precision all differ from those of
  // the source, so copying one field too many would show in the checks below. The unknown unit
  // name is replaced without having been looked up first.
  DataAccess target(5, 2, DataAccess::NO_CODE, Str("slate_test_no_such_unit"), NO_TYPE, 0,
                    DataAccessor::DATA_READER, 6);
  target.copyUnitsTypeAndSizeFrom(source);
  EXPECT_EQ(&Units::CELSIUS, target.getUnit());
  EXPECT_EQ(FLOAT3, target.getBinaryType());
  EXPECT_EQ(3, target.getTypeSize());
  // Everything else stays.
  EXPECT_EQ(5, target.getOwnerCode());
  EXPECT_EQ(6, target.getCode());
  EXPECT_EQ(DataAccessor::DATA_READER, target.getAccessorType());
  EXPECT_FALSE(target.getNoInterpFlag());
  EXPECT_EQ(Logger::TIME_PRECISION_MICROS, target.getTimePrecision());
}

TEST(DataAccessTest, CopiesTheResolvedUnitOfAnUnresolvedSource) {
  DataAccess source(1, 2, 3, Str("slate_test_no_such_unit"), FLOAT4, 4,
                    DataAccessor::DATA_WRITER);
  DataAccess target(5, 2, 3, &Units::METER, NO_TYPE, 0, DataAccessor::DATA_READER);
  target.copyUnitsTypeAndSizeFrom(source);
  // The source's name resolves to NONE, and that overwrites the valid METER of the target: the
  // copy does not keep a known unit when the source has none.
  EXPECT_EQ(&Units::NONE, target.getUnit());
  EXPECT_EQ(FLOAT4, target.getBinaryType());
}

// ---- accessor enumerations ----

TEST(DataAccessorTest, EnumerationValues) {
  // The accessor types equal the lowest bit of the flag field in a directory line, so changing
  // these numbers would change what stored lines mean.
  EXPECT_EQ(0, DataAccessor::DATA_READER);
  EXPECT_EQ(1, DataAccessor::DATA_WRITER);
  EXPECT_EQ(-1, DataAccessor::NO_STRATEGY);
  EXPECT_EQ(0, DataAccessor::MIN_POWER);
  EXPECT_EQ(1, DataAccessor::MIN_ERROR);
  EXPECT_EQ(2, DataAccessor::MIN_LATENCY);
  EXPECT_EQ(3, DataAccessor::MAX_FREQUENCY);
  EXPECT_EQ(4, DataAccessor::ALL_DEVICES);
  // The strategies are numbered from 0 without gaps, which makes this the number of real ones;
  // NO_STRATEGY lies outside at -1.
  EXPECT_EQ(5, DataAccessor::STRATEGY_COUNT);
}

TEST(DataAccessorTest, StrategyTexts) {
  struct Case {
    // An int, so that the table can also hold the two values that name no strategy, one below the
    // range and one just above it. Both have to give the text "none." instead of reaching outside
    // the known texts.
    int strategy;
    const char* text;
  };
  const Case cases[] = {
      {DataAccessor::MIN_POWER, "MinPower"},       {DataAccessor::MIN_ERROR, "MinError"},
      {DataAccessor::MIN_LATENCY, "MinLatency"},   {DataAccessor::MAX_FREQUENCY, "MaxFrequency"},
      {DataAccessor::ALL_DEVICES, "AllDevices"},   {DataAccessor::NO_STRATEGY, "none."},
      {DataAccessor::STRATEGY_COUNT, "none."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strategy);
    EXPECT_STREQ(c.text, DataAccessor::RequestStrategy2Str(
                             static_cast<DataAccessor::RequestStrategy>(c.strategy)));
  }
}

TEST(DataAccessorTest, TextsBackToStrategies) {
  struct Case {
    const char* text;
    DataAccessor::RequestStrategy strategy;
  };
  // The given text is compared over its own length with the strategy names in order, and the first
  // match wins. "Min" fits MinPower, MinError and MinLatency and so gives MinPower, while "MinL"
  // fits only MinLatency. "none." begins no strategy name, so it leads back to NO_STRATEGY like
  // any other text without a match.
  const Case cases[] = {
      {"MinPower", DataAccessor::MIN_POWER},
      {"MinError", DataAccessor::MIN_ERROR},
      {"MinLatency", DataAccessor::MIN_LATENCY},
      {"MaxFrequency", DataAccessor::MAX_FREQUENCY},
      {"AllDevices", DataAccessor::ALL_DEVICES},
      {"MinL", DataAccessor::MIN_LATENCY},     // compared over the text's length
      {"Min", DataAccessor::MIN_POWER},        // the first text it begins
      {"MinPowerX", DataAccessor::NO_STRATEGY},  // longer than every text
      {"minpower", DataAccessor::NO_STRATEGY},
      {"none.", DataAccessor::NO_STRATEGY},
      {"", DataAccessor::MIN_POWER},           // every text begins with the empty one
      {nullptr, DataAccessor::NO_STRATEGY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    EXPECT_EQ(c.strategy, DataAccessor::Str2RequestStrategy(c.text));
  }
  // The overload for Str follows the same prefix rule: "MaxF" is enough to find MaxFrequency.
  EXPECT_EQ(DataAccessor::MAX_FREQUENCY, DataAccessor::Str2RequestStrategy(Str("MaxF")));
}

}  // namespace
