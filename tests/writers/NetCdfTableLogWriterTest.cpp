// The NetCDF classic table: its layout, rows per cycle and interpolated, attribute elements as
// global attributes and the failure messages, each file read back through the NetCDF library.
#include "writers/NetCdfTableLogWriter.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/Slate.h"
#include "data/StrValue.h"
#include "dispatch/LogQueue.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "support/DirectoryLog.h"
#include "support/NetCdfFile.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"
#include "support/NameList.h"

using testing_support::NameList;
using testing_support::DirectoryLog;
using testing_support::NetCdfFile;
using testing_support::StdoutCapture;
using testing_support::TempDir;

namespace {

// Entry times are this base plus a small offset, and Seconds() builds the expected Time values
// from the same base. The sums stay whole numbers that a double holds exactly, so Time can be
// compared with EXPECT_EQ instead of a tolerance.
const long T0 = 1600000000;
const double NaN = std::nan("");

// Access codes of the directory below.
constexpr unsigned short TEMP = 1;    // Comp.temp, FLOAT4 in meters
constexpr unsigned short DEPTH = 2;   // Nav.depth, DOUBLE8, source of universal depth
constexpr unsigned short LAT = 3;     // Nav.lat, source of universal latitude
constexpr unsigned short SALT = 4;    // Comp.salt, source of universal sea_water_salinity
constexpr unsigned short MODE = 5;    // Comp.mode, text
constexpr unsigned short GAIN = 6;    // Config/Comp.gain, FLOAT4 in meters
constexpr unsigned short LABEL = 7;   // Config/Comp.label, text
constexpr unsigned short SLASH = 8;   // Comp.a/b
constexpr unsigned short DOTTED = 9;  // Comp.a.b, the same NetCDF name as Comp.a/b
constexpr unsigned short COUNT = 10;  // Comp.count, UCHAR1
constexpr unsigned short BAD = 11;    // -Comp.x, a name NetCDF refuses

// Gives each test a directory decoded afresh and a path in its own temporary directory. A test
// builds a writer with writer(), feeds it through writeAll() and only then opens path_ for
// reading.
class NetCdfTableLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The directory is static state shared by the whole process, so codes left by an earlier test
    // have to go before new ones are decoded.
    Slate::ClearDirectory();
    DirectoryLog log;
    // Three layers build on each other: name codes (3 and 5), element codes with owner and
    // variable, then access codes that join the two with a unit and a binary type. Where an access
    // has a universal, its element code (0x20 to 0x22) stands in the fourth argument, otherwise
    // NO_CODE.
    log.name("Comp", 3)
        .name("Nav", 5)
        .element(0x10, "Comp", "temp")
        .element(0x12, "Nav", "depth")
        .element(0x13, "Nav", "lat")
        .element(0x14, "Comp", "salt")
        .element(0x15, "Comp", "mode")
        .configElement(0x16, "Config/Comp", "gain")
        .configElement(0x17, "Config/Comp", "label")
        .element(0x18, "Comp", "a/b")
        .element(0x19, "Comp.a", "b")
        .element(0x1a, "Comp", "count")
        .element(0x1b, "-Comp", "x")
        .element(0x20, "", "depth")
        .element(0x21, "", "latitude")
        .element(0x22, "", "sea_water_salinity")
        .access(TEMP, 3, 0x10, ElementURI::NO_CODE, &Units::METER, FLOAT4, 4)
        .access(DEPTH, 5, 0x12, 0x20, &Units::METER, DOUBLE8, 8)
        .access(LAT, 5, 0x13, 0x21, &Units::DEGREE, DOUBLE8, 8)
        .access(SALT, 3, 0x14, 0x22, &Units::PRACTICAL_SALINITY_UNIT, FLOAT4, 4)
        .access(MODE, 3, 0x15, ElementURI::NO_CODE, &Units::NONE, STRVALUE, 0)
        .access(GAIN, 3, 0x16, ElementURI::NO_CODE, &Units::METER, FLOAT4, 4)
        .access(LABEL, 3, 0x17, ElementURI::NO_CODE, &Units::NONE, STRVALUE, 0)
        .access(SLASH, 3, 0x18, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8)
        .access(DOTTED, 3, 0x19, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8)
        .access(COUNT, 3, 0x1a, ElementURI::NO_CODE, &Units::NONE, UCHAR1, 1)
        .access(BAD, 3, 0x1b, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
    // The chain above holds 27 entries: 2 names, 14 elements and 11 access codes. A fatal failure
    // here keeps the test body from running against a half-filled directory.
    ASSERT_GT(log.decodeIntoSlate(), 20);
    // Once the directory counts as read, a listed name that is not in it is given up as unknown
    // instead of being awaited.
    Slate::DirectoryRead_ = true;
    // The path is used only when writer() is called, so a test can still replace it first, as the
    // one with the missing directory does.
    path_ = dir_.file("out.nc");
  }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // The lists are passed on as bare arrays, so the tests keep them in locals that outlive the
  // writer. Without atts the writer gets a count of 0 and a null array.
  std::unique_ptr<NetCdfTableLogWriter> writer(NameList& vars, bool interpolate = false,
                                               NameList* atts = nullptr) {
    return std::make_unique<NetCdfTableLogWriter>(
        Str(path_.c_str()), false, vars.count(), vars.get(), nullptr, interpolate,
        atts != nullptr ? atts->count() : 0, atts != nullptr ? atts->get() : nullptr);
  }
  // The entry takes the bare value pointer. Callers create a value for this one call and never
  // free it themselves.
  static std::unique_ptr<LogEntry> Data(unsigned short access, long second, DataValue* value) {
    return std::make_unique<DataEntry>(Slate::GetDataAccess(access), value,
                                       Timestamp(T0 + second, 0), false, true);
  }
  // The unit belongs to this one value and may differ from the unit declared for the access code:
  // GAIN is declared in meters, yet one test sends it in centimeters.
  static std::unique_ptr<LogEntry> Number(unsigned short access, long second, double value,
                                          BinaryDataType type = DOUBLE8,
                                          const Unit& unit = Units::METER) {
    return Data(access, second, unit.dataValue(value, type));
  }
  static std::unique_ptr<LogEntry> Cycle(long second) {
    return std::make_unique<EventEntry>(Timestamp(T0 + second, 0), EventEntry::NO_CODE,
                                        EventEntry::NO_CODE, EventEntry::START_CYCLE, 0.0);
  }
  // Writes the entries, then the footer, and releases the writer; what was printed meanwhile.
  std::string writeAll(std::unique_ptr<NetCdfTableLogWriter> writer,
                       const std::vector<std::unique_ptr<LogEntry>>& entries) {
    // The writer already exists when the capture starts, so anything its constructor printed would
    // not be in the result.
    StdoutCapture out(dir_.file("stdout.txt"));
    for (const auto& entry : entries) writer->write(entry.get(), nullptr);
    writer->writeFooter();
    // Releasing the writer before finish() puts output of its destructor into the returned text as
    // well, and no writer is left on the file when the test reads it back.
    writer.reset();
    return out.finish();
  }

  TempDir dir_;
  std::string path_;
};

std::vector<double> Seconds(std::initializer_list<long> offsets) {
  std::vector<double> times;
  for (long offset : offsets) times.push_back(double(T0 + offset));
  return times;
}

// Numbers compared NaN for NaN.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
  // A length mismatch must end the helper here, because the loop would otherwise index past the
  // end of the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    // NaN is unequal even to itself, so EXPECT_NEAR would fail for two NaNs; they need a check of
    // their own.
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(actual[i])) << i;
    } else {
      // The narrow tolerance also suits FLOAT4 columns, since the numbers used there, such as 1.5,
      // 2.5 and 7, are exact in a float.
      EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    }
  }
}

// Three cycle starts give three records: the starts at 1 s and 2 s write the rows of 0 s and 1 s,
// and the footer writes the row of 2 s. A column without an entry in a cycle is written with its
// previous value, hence depth 11 at 2 s.
TEST_F(NetCdfTableLogWriterTest, RowsPerCycleWithTheFinalRowOfTheLastCycle) {
  NameList vars{"Comp.temp", "Nav.depth"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Cycle(0));
  entries.push_back(Number(TEMP, 0, 1.5, FLOAT4));
  entries.push_back(Number(DEPTH, 0, 10));
  entries.push_back(Cycle(1));
  entries.push_back(Number(DEPTH, 1, 11));  // temp repeats its value
  entries.push_back(Cycle(2));
  entries.push_back(Number(TEMP, 2, 2.5, FLOAT4));
  EXPECT_EQ(writeAll(writer(vars), entries), "");

  NetCdfFile file(path_);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.format(), NC_FORMAT_CLASSIC);
  // The dimension is the 15 characters of the text itself, with no room for a terminating zero.
  EXPECT_EQ(file.dimLength("trajectoryNameLen"), 15u);
  EXPECT_EQ(file.text("trajectory_id"), "VANTUTrajectory");
  EXPECT_TRUE(file.isUnlimited("Time"));
  EXPECT_EQ(file.varNames(),
            (std::vector<std::string>{"trajectory_id", "Time", "Comp.temp", "Nav.depth"}));
  EXPECT_EQ(file.varType("Comp.temp"), NC_FLOAT);
  EXPECT_EQ(file.varType("Nav.depth"), NC_DOUBLE);
  EXPECT_EQ(file.varDims("Comp.temp"), std::vector<std::string>{"Time"});
  // Comp.temp has no universal, so it gets neither a standard name nor coordinates and the unit
  // remains its only attribute.
  EXPECT_EQ(file.attNames("Comp.temp"), std::vector<std::string>{"units"});
  EXPECT_EQ(file.textAtt("Comp.temp", "units"), "m");
  EXPECT_EQ(file.textAtt("", "Conventions"), "CF-1.4");
  EXPECT_EQ(file.textAtt("", "CF:featureType"), "trajectory");
  EXPECT_EQ(file.textAtt("", "featureType"), "trajectory");
  // Two rows closed by cycle starts, then the last cycle's row.
  EXPECT_EQ(file.values("Time"), Seconds({0, 1, 2}));
  ExpectValues(file.values("Comp.temp"), {1.5, 1.5, 2.5});
  ExpectValues(file.values("Nav.depth"), {10, 11, 11});
}

// The footer adds the last cycle's row only if a cycle was begun. The entry here still leads to a
// defined variable, but the unlimited dimension stays at length 0.
TEST_F(NetCdfTableLogWriterTest, LogWithoutCycleStartsGivesAClosedFileWithoutRecords) {
  NameList vars{"Comp.temp"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Number(TEMP, 0, 1.5, FLOAT4));
  EXPECT_EQ(writeAll(writer(vars), entries), "");
  NetCdfFile file(path_);
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file.hasVar("Comp.temp"));
  EXPECT_EQ(file.dimLength("Time"), 0u);
}

// Interpolated rows come from the distinct entry times, so this log needs no cycle start. The
// times 0, 4 and 10 s give three rows, and the repeat at the end makes four records.
TEST_F(NetCdfTableLogWriterTest, InterpolatedRowsEndWithARepeatOfTheLastRow) {
  NameList vars{"Comp.temp", "Nav.depth"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Number(DEPTH, 0, 10));
  entries.push_back(Number(TEMP, 4, 7, FLOAT4));
  entries.push_back(Number(DEPTH, 10, 20));
  writeAll(writer(vars, true), entries);

  NetCdfFile file(path_);
  EXPECT_EQ(file.values("Time"), Seconds({0, 4, 10, 10}));
  // Depth at 4 s lies 40 % of the way from 10 to 20; temperature keeps its first value (NaN
  // before it) after its only value.
  ExpectValues(file.values("Nav.depth"), {10, 14, 20, 20});
  ExpectValues(file.values("Comp.temp"), {NaN, 7, 7, 7});
}

TEST_F(NetCdfTableLogWriterTest, StandardNamesAndTheDepthLatitudeLongitudeRule) {
  NameList vars{"depth", "Nav.lat", "Comp.salt", "Comp.mode"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  // One entry is enough to define the whole table: depth and Comp.salt receive no entry of their
  // own and still get their attributes.
  entries.push_back(Number(LAT, 0, 36.5, DOUBLE8, Units::DEGREE));
  // A text column gets no variable, and no message.
  EXPECT_EQ(writeAll(writer(vars), entries), "");

  NetCdfFile file(path_);
  EXPECT_EQ(file.textAtt("depth", "standard_name"), "depth");
  EXPECT_EQ(file.textAtt("depth", "long_name"), "depth");
  EXPECT_FALSE(file.hasAtt("depth", "coordinates"));
  // The standard name is that of the universal tied to the access code, while long_name keeps the
  // column's own name. Coordinate variables get a long_name and no coordinates attribute; for
  // Comp.salt it is the other way round.
  EXPECT_EQ(file.textAtt("Nav.lat", "standard_name"), "latitude");
  EXPECT_EQ(file.textAtt("Nav.lat", "long_name"), "Nav.lat");
  EXPECT_EQ(file.textAtt("Comp.salt", "standard_name"), "sea_water_salinity");
  EXPECT_EQ(file.textAtt("Comp.salt", "coordinates"), "Time depth latitude longitude");
  EXPECT_FALSE(file.hasAtt("Comp.salt", "long_name"));
  EXPECT_FALSE(file.hasVar("Comp.mode"));
}

// The slash becomes a dot in the file, so both names end up as Comp.a.b. Both columns then write
// into that variable: record 0 holds 1 from Comp.a/b and record 1 holds 2 from Comp.a.b.
TEST_F(NetCdfTableLogWriterTest, NamesThatMapTogetherShareOneVariable) {
  NameList vars{"Comp.a/b", "Comp.a.b"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Cycle(0));
  entries.push_back(Number(SLASH, 0, 1));
  entries.push_back(Cycle(1));
  entries.push_back(Number(DOTTED, 1, 2));
  writeAll(writer(vars), entries);

  NetCdfFile file(path_);
  EXPECT_EQ(file.varNames(), (std::vector<std::string>{"trajectory_id", "Time", "Comp.a.b"}));
  ExpectValues(file.values("Comp.a.b"), {1, 2});
}

TEST_F(NetCdfTableLogWriterTest, AttributeElementsKeepTheirLatestValueAndUnit) {
  NameList vars{"Comp.temp"};
  NameList atts{"Config/Comp.gain", "Config/Comp.label"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Cycle(0));
  entries.push_back(Number(GAIN, 0, 2.5, FLOAT4));
  entries.push_back(Data(LABEL, 0, new StrValue("first")));
  entries.push_back(Cycle(1));
  // The later entry replaces number and unit together. Nothing is converted to the declared
  // meters: the attribute reads 3.25 and its unit partner says centimeter.
  entries.push_back(Number(GAIN, 1, 3.25, FLOAT4, Units::CENTIMETER));
  writeAll(writer(vars, false, &atts), entries);

  NetCdfFile file(path_);
  EXPECT_EQ(file.attType("", "Config.Comp.gain"), NC_FLOAT);
  EXPECT_EQ(file.numberAtt("", "Config.Comp.gain"), 3.25);
  // The unit's full name, padded to 64 bytes; a text element has no "_units" partner.
  const std::string units = file.textAtt("", "Config.Comp.gain_units");
  ASSERT_EQ(units.size(), 64u);
  // The text has 10 characters and 54 zero bytes, together 64. The zeros are part of the
  // attribute, so the expected string must contain them too.
  EXPECT_EQ(units, std::string("centimeter") + std::string(54, '\0'));
  const std::string label = file.textAtt("", "Config.Comp.label");
  ASSERT_EQ(label.size(), 64u);
  EXPECT_EQ(label, std::string("first") + std::string(59, '\0'));
  EXPECT_FALSE(file.hasAtt("", "Config.Comp.label_units"));
  // Attribute entries do not reach the table.
  EXPECT_FALSE(file.hasVar("Config.Comp.gain"));
}

// Of 70 characters the first 64 are kept, which leaves no padding and no terminating zero. The log
// has no cycle start either, so the attribute is written even though the table has no records.
TEST_F(NetCdfTableLogWriterTest, LongTextAttributeIsCutToItsLength) {
  NameList vars{"Comp.temp"};
  NameList atts{"Config/Comp.label"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Data(LABEL, 0, new StrValue(std::string(70, 'x').c_str())));
  writeAll(writer(vars, false, &atts), entries);
  EXPECT_EQ(NetCdfFile(path_).textAtt("", "Config.Comp.label"), std::string(64, 'x'));
}

TEST_F(NetCdfTableLogWriterTest, TypesFollowTheBinaryTypes) {
  NameList vars{"Comp.count"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Cycle(0));
  entries.push_back(Number(COUNT, 0, 200, UCHAR1, Units::NONE));
  writeAll(writer(vars), entries);
  NetCdfFile file(path_);
  // The classic format has no unsigned byte type and its signed byte ends at 127. The value 200
  // therefore needs the next wider type, a short.
  EXPECT_EQ(file.varType("Comp.count"), NC_SHORT);
  ExpectValues(file.values("Comp.count"), {200});
}

// Unknown names still become variables, with float as their type and no attributes. The entry for
// Comp.temp feeds no column, so both rows, one from the second cycle start and one from the
// footer, hold NaN.
TEST_F(NetCdfTableLogWriterTest, LogWithoutAnyOfTheVariablesHoldsNaNColumns) {
  NameList vars{"Absent.x", "Absent.y"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Cycle(0));
  entries.push_back(Number(TEMP, 0, 1, FLOAT4));
  entries.push_back(Cycle(1));
  EXPECT_EQ(writeAll(writer(vars), entries), "");
  NetCdfFile file(path_);
  EXPECT_EQ(file.varType("Absent.x"), NC_FLOAT);
  EXPECT_TRUE(file.attNames("Absent.x").empty());
  ExpectValues(file.values("Absent.x"), {NaN, NaN});
  ExpectValues(file.values("Absent.y"), {NaN, NaN});
}

TEST_F(NetCdfTableLogWriterTest, UnwritablePathWritesNoFileAndSaysWhichVariablesWereMissing) {
  path_ = dir_.file("missing/out.nc");
  NameList vars{"Comp.temp", "Absent.x"};
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Number(TEMP, 0, 1, FLOAT4));
  auto table = writer(vars);
  // The failure is known as soon as the writer is constructed, before any entry arrives.
  EXPECT_TRUE(table->hasFailed());
  const std::string printed = writeAll(std::move(table), entries);
  // Absent.x is reported twice, once because the directory lacks it and once because no row was
  // written for it. Comp.temp is known, so it appears only in the second group, which follows the
  // order of the columns.
  EXPECT_EQ(printed,
            "No netCDF file written\n"
            "Could not find variable \"Absent.x\"\n"
            "Never ran writer for variable \"Comp.temp\"\n"
            "Never ran writer for variable \"Absent.x\"\n");
}

TEST_F(NetCdfTableLogWriterTest, DefinitionTheLibraryRefusesLeavesTheFileUndefined) {
  NameList vars{"-Comp.x"};
  auto table = writer(vars);
  // writeAll() would destroy the writer, but hasFailed() is asked after the footer here. The loop
  // is therefore spelled out, and table keeps ownership while this pointer is used.
  NetCdfTableLogWriter* watched = table.get();
  std::vector<std::unique_ptr<LogEntry>> entries;
  entries.push_back(Number(BAD, 0, 1));
  entries.push_back(Number(BAD, 1, 2));
  StdoutCapture out(dir_.file("stdout.txt"));
  for (const auto& entry : entries) watched->write(entry.get(), nullptr);
  watched->writeFooter();
  EXPECT_TRUE(watched->hasFailed());
  // The name is in the directory, so there is no message about a variable that could not be found,
  // only the one about its writer.
  EXPECT_EQ(out.finish(),
            "No netCDF file written\n"
            "Never ran writer for variable \"-Comp.x\"\n");
}

}  // namespace
