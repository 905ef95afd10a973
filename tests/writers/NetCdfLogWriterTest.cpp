// The NetCDF-4 output: groups per component, per-variable time axes, types, arrays, attribute
// elements and the failure messages, each file read back through the NetCDF library.
#include "writers/NetCdfLogWriter.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <memory>
#include <string>
#include <vector>

#include "data/BlobValue.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "dispatch/LogQueue.h"
#include "format/DataEntry.h"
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

// Whole seconds since 1970. Integers of this size are exact in a double, so the tests can compare
// time axes with == and without a tolerance.
const long T0 = 1600000000;

// Access codes of the directory below.
constexpr unsigned short TEMP = 1;     // Comp.temp, FLOAT4 in celsius
constexpr unsigned short DEPTH = 2;    // Nav.depth, source of universal depth
constexpr unsigned short LAT = 3;      // Nav.lat, source of universal latitude
constexpr unsigned short SALT = 4;     // Comp.salt, source of universal sea_water_salinity
constexpr unsigned short MODE = 5;     // Comp.mode, text
constexpr unsigned short SPEC = 6;     // Comp.spec, four float32 elements
constexpr unsigned short COUNT = 7;    // Comp.count, UCHAR1
constexpr unsigned short LEVEL = 8;    // Comp.level, SHORT2
constexpr unsigned short GAIN = 9;     // Comp.gain, a configuration element
constexpr unsigned short NESTED = 10;  // A.Comp.temp, the same group and name as Comp.temp
constexpr unsigned short BAD = 11;     // Comp.-x, a name NetCDF refuses

// Values read back, compared within single precision (celsius values pass through kelvin).
void ExpectFloats(const std::vector<double>& actual, const std::vector<double>& expected) {
  // Guards the indexing below. A failed ASSERT in a helper leaves only the helper, so the calling
  // test goes on with its next check.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << i;
}

class NetCdfLogWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Also cleared before loading, so a directory left by other tests in the process cannot mix
    // its codes with these.
    Slate::ClearDirectory();
    DirectoryLog log;
    // Element codes (0x10 and up) and access codes (1 to 11) are separate number ranges: each
    // accessor joins an owner name, an element, an optional universal element, a unit and a binary
    // type. The elements without a component, 0x20 to 0x22, are the universal ones.
    log.name("Comp", 3)
        .name("Nav", 5)
        .element(0x10, "Comp", "temp")
        .element(0x12, "Nav", "depth")
        .element(0x13, "Nav", "lat")
        .element(0x14, "Comp", "salt")
        .element(0x15, "Comp", "mode")
        .blobElement(0x16, "Comp", "spec", BLOB_FLOAT32LE, 4)
        .element(0x17, "Comp", "count")
        .element(0x18, "Comp", "level")
        .configElement(0x19, "Comp", "gain")
        .element(0x1a, "A.Comp", "temp")
        .element(0x1b, "Comp", "-x")
        .element(0x20, "", "depth")
        .element(0x21, "", "latitude")
        .element(0x22, "", "sea_water_salinity")
        .access(TEMP, 3, 0x10, ElementURI::NO_CODE, &Units::CELSIUS, FLOAT4, 4)
        .access(DEPTH, 5, 0x12, 0x20, &Units::METER, DOUBLE8, 8)
        .access(LAT, 5, 0x13, 0x21, &Units::DEGREE, DOUBLE8, 8)
        .access(SALT, 3, 0x14, 0x22, &Units::PRACTICAL_SALINITY_UNIT, FLOAT4, 4)
        .access(MODE, 3, 0x15, ElementURI::NO_CODE, &Units::NONE, STRVALUE, 0)
        .access(SPEC, 3, 0x16, ElementURI::NO_CODE, &Units::METER, MULTIVALUE, 0)
        .access(COUNT, 3, 0x17, ElementURI::NO_CODE, &Units::NONE, UCHAR1, 1)
        .access(LEVEL, 3, 0x18, ElementURI::NO_CODE, &Units::NONE, SHORT2, 2)
        .access(GAIN, 3, 0x19, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8)
        .access(NESTED, 3, 0x1a, ElementURI::NO_CODE, &Units::CELSIUS, FLOAT4, 4)
        .access(BAD, 3, 0x1b, ElementURI::NO_CODE, &Units::METER, DOUBLE8, 8);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a directory
    // that failed to decode.
    ASSERT_GT(log.decodeIntoSlate(), 20);
    Slate::DirectoryRead_ = true;
    path_ = dir_.file("out.nc4");
  }
  void TearDown() override {
    Slate::ClearDirectory();
    LogQueue::FlushQueues(true);
  }

  // Takes path_ as it is at the time of the call, so a test that wants another path must change it
  // first. Units, when given, run parallel to vars. The lists are declared before the writer in
  // each test and so are destroyed after it.
  std::unique_ptr<NetCdfLogWriter> writer(NameList& vars, NameList* atts = nullptr,
                                          NameList* units = nullptr) {
    return std::make_unique<NetCdfLogWriter>(Str(path_.c_str()), true, vars.count(), vars.get(),
                                             units != nullptr ? units->get() : nullptr,
                                             atts != nullptr ? atts->count() : 0,
                                             atts != nullptr ? atts->get() : nullptr);
  }
  // A data entry of `access` at T0 + `second`, holding `value` in `unit`.
  static std::unique_ptr<DataEntry> Data(unsigned short access, long second, DataValue* value,
                                         bool best = false) {
    // The accessor is looked up in the Slate at this moment, so the access code must be one that
    // SetUp loaded. Callers pass a newly allocated value and keep no pointer to it.
    return std::make_unique<DataEntry>(Slate::GetDataAccess(access), value, Timestamp(T0 + second, 0),
                                       best, true);
  }
  // The value is meant in the given unit and stored with the given binary type. Callers pass the
  // type declared for the accessor in SetUp, such as FLOAT4 for TEMP.
  static std::unique_ptr<DataEntry> Number(unsigned short access, long second, double value,
                                           const Unit& unit, BinaryDataType type,
                                           bool best = false) {
    return Data(access, second, unit.dataValue(value, type), best);
  }
  // Writes the entries, then the footer; what was printed meanwhile.
  std::string writeAll(LogWriter& writer, const std::vector<std::unique_ptr<DataEntry>>& entries) {
    // Capturing starts before the first write because messages may appear at an entry as well as
    // at the footer. What the writer's constructor or destructor prints is not included.
    StdoutCapture out(dir_.file("stdout.txt"));
    for (const auto& entry : entries) writer.write(entry.get(), nullptr);
    writer.writeFooter();
    return out.finish();
  }

  // GoogleTest builds a new fixture for each test, so each one gets its own directory and output
  // file.
  TempDir dir_;
  std::string path_;
};

// Covers the whole layout once with a plain float column: the root attributes, the component
// group, the column, its time axis and the storage settings. The later tests check only where they
// differ.
TEST_F(NetCdfLogWriterTest, ComponentGroupHoldsTheVariableAndItsTimeAxis) {
  NameList vars{"Comp.temp"};
  auto netCdf = writer(vars);
  std::vector<std::unique_ptr<DataEntry>> entries;
  for (long s = 0; s < 3; ++s) entries.push_back(Number(TEMP, s, 10.5 + s, Units::CELSIUS, FLOAT4));
  EXPECT_EQ(writeAll(*netCdf, entries), "");
  // Destroying the writer before reading back ensures that the reader sees the file as footer and
  // destructor leave it.
  netCdf.reset();

  NetCdfFile file(path_);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.format(), NC_FORMAT_NETCDF4);
  // The 15 characters of VANTUTrajectory, with no room for a terminating zero.
  EXPECT_EQ(file.dimLength("trajectoryNameLen"), 15u);
  EXPECT_EQ(file.text("trajectory_id"), "VANTUTrajectory");
  EXPECT_EQ(file.textAtt("trajectory_id", "standard_name"), "trajectory_id");
  EXPECT_EQ(file.textAtt("", "Conventions"), "CF-1.4");
  EXPECT_EQ(file.textAtt("", "CF:featureType"), "trajectory");
  EXPECT_EQ(file.textAtt("", "featureType"), "trajectory");
  EXPECT_EQ(file.groupNames(), std::vector<std::string>{"Comp"});
  NetCdfFile comp = file.group("Comp");
  // The time dimension is unlimited and shares its name with the time variable, which is the
  // NetCDF way to mark a coordinate variable. Each column has its own, so columns can grow at
  // different rates.
  EXPECT_TRUE(comp.isUnlimited("temp_time"));
  EXPECT_EQ(comp.varNames(), (std::vector<std::string>{"temp", "temp_time"}));
  EXPECT_EQ(comp.varType("temp"), NC_FLOAT);
  EXPECT_EQ(comp.varDims("temp"), std::vector<std::string>{"temp_time"});
  EXPECT_EQ(comp.attNames("temp"), std::vector<std::string>{"units"});
  EXPECT_EQ(comp.textAtt("temp", "units"), "degC");
  // These go through the tolerant comparison because of the unit conversion, while the times below
  // are compared exactly.
  ExpectFloats(comp.values("temp"), {10.5, 11.5, 12.5});
  EXPECT_EQ(comp.varType("temp_time"), NC_DOUBLE);
  EXPECT_EQ(comp.textAtt("temp_time", "units"), "seconds since 1970-01-01 00:00:00Z");
  EXPECT_EQ(comp.values("temp_time"),
            (std::vector<double>{double(T0), double(T0 + 1), double(T0 + 2)}));
  // Chunks of 256 records along the time dimension; the array test shows the further dimension
  // added as a second chunk size.
  EXPECT_EQ(comp.chunks("temp"), std::vector<size_t>{256});
  EXPECT_EQ(comp.deflateLevel("temp"), 1);
}

// Three cases side by side: a universal column at the root of the file, Nav elements that are
// sources of depth and latitude and get a long name, and a salinity source that gets a coordinates
// attribute instead.
TEST_F(NetCdfLogWriterTest, StandardNamesAndTheDepthLatitudeLongitudeRule) {
  NameList vars{"depth", "Nav.depth", "Nav.lat", "Comp.salt"};
  auto netCdf = writer(vars);
  std::vector<std::unique_ptr<DataEntry>> entries;
  // A single entry marked best must reach two variables, depth at the root and depth in group Nav,
  // because the accessor names both the element and its universal.
  entries.push_back(Number(DEPTH, 0, 12.0, Units::METER, DOUBLE8, true));
  entries.push_back(Number(LAT, 0, 36.5, Units::DEGREE, DOUBLE8));
  entries.push_back(Number(SALT, 0, 33.9, Units::PRACTICAL_SALINITY_UNIT, FLOAT4));
  writeAll(*netCdf, entries);
  netCdf.reset();

  NetCdfFile file(path_);
  // A universal column: its own name as standard name, the requested name as long name.
  EXPECT_EQ(file.textAtt("depth", "standard_name"), "depth");
  EXPECT_EQ(file.textAtt("depth", "long_name"), "depth");
  EXPECT_FALSE(file.hasAtt("depth", "coordinates"));
  // The best entry appended to both the element and its universal.
  EXPECT_EQ(file.values("depth"), std::vector<double>{12.0});
  NetCdfFile nav = file.group("Nav");
  EXPECT_EQ(nav.values("depth"), std::vector<double>{12.0});
  EXPECT_EQ(nav.textAtt("depth", "standard_name"), "depth");
  EXPECT_EQ(nav.textAtt("depth", "long_name"), "Nav.depth");
  EXPECT_EQ(nav.textAtt("lat", "standard_name"), "latitude");
  EXPECT_EQ(nav.textAtt("lat", "long_name"), "Nav.lat");
  // The unit attribute holds the short name of the unit, not the word used in the directory.
  EXPECT_EQ(nav.textAtt("lat", "units"), "arcdeg");
  NetCdfFile comp = file.group("Comp");
  EXPECT_EQ(comp.textAtt("salt", "standard_name"), "sea_water_salinity");
  EXPECT_EQ(comp.textAtt("salt", "coordinates"), "time depth latitude longitude");
  // Salt has a standard name through its universal element, yet no long name, unlike the depth and
  // latitude sources above.
  EXPECT_FALSE(comp.hasAtt("salt", "long_name"));
}

TEST_F(NetCdfLogWriterTest, TypesFollowTheBinaryTypes) {
  NameList vars{"Comp.count", "Comp.level", "Comp.mode", "Nav.depth"};
  auto netCdf = writer(vars);
  std::vector<std::unique_ptr<DataEntry>> entries;
  // 200 fits an unsigned byte but not a signed one, where it would read back as -56, so the value
  // checks the signedness as well as the type. The -5 below does the same for the signed short.
  entries.push_back(Number(COUNT, 0, 200, Units::NONE, UCHAR1));
  entries.push_back(Number(LEVEL, 0, -5, Units::NONE, SHORT2));
  entries.push_back(Data(MODE, 0, new StrValue("diving")));
  entries.push_back(Data(MODE, 1, new StrValue("surfacing")));
  entries.push_back(Number(DEPTH, 1, 2.25, Units::METER, DOUBLE8));
  writeAll(*netCdf, entries);
  netCdf.reset();

  // The object for the whole file is a temporary that is gone after this statement, so the group
  // must hold on to whatever it needs for the reads that follow.
  NetCdfFile comp = NetCdfFile(path_).group("Comp");
  EXPECT_EQ(comp.varType("count"), NC_UBYTE);
  EXPECT_EQ(comp.values("count"), std::vector<double>{200});
  EXPECT_EQ(comp.varType("level"), NC_SHORT);
  EXPECT_EQ(comp.values("level"), std::vector<double>{-5});
  EXPECT_EQ(comp.varType("mode"), NC_STRING);
  EXPECT_EQ(comp.strings("mode"), (std::vector<std::string>{"diving", "surfacing"}));
  EXPECT_EQ(comp.deflateLevel("mode"), -1);
  // Two times here although Nav.depth received one entry in the same run: an entry adds a record
  // to its own column and not to the others.
  EXPECT_EQ(comp.values("mode_time"), (std::vector<double>{double(T0), double(T0 + 1)}));
  EXPECT_EQ(NetCdfFile(path_).group("Nav").varType("depth"), NC_DOUBLE);
}

// One entry is one record of four numbers, so two entries make a 2 by 4 variable. Reading it flat
// gives 1 to 4 and then 5 to 8, while the time axis has two values and not eight.
TEST_F(NetCdfLogWriterTest, ArrayValuesFillTheirFurtherDimensionRowByRow) {
  NameList vars{"Comp.spec"};
  auto netCdf = writer(vars);
  // Dereferenced without a check, so element 0x16 must be in the directory. The value needs it
  // because the element holds the array's type and length.
  const ElementURI& uri = *Slate::GetElementURI(0x16);
  std::vector<std::unique_ptr<DataEntry>> entries;
  const double first[] = {1, 2, 3, 4};
  const double second[] = {5, 6, 7, 8};
  entries.push_back(Data(SPEC, 0, new BlobValue(Units::METER, first, 4, uri)));
  entries.push_back(Data(SPEC, 1, new BlobValue(Units::METER, second, 4, uri)));
  writeAll(*netCdf, entries);
  netCdf.reset();

  NetCdfFile comp = NetCdfFile(path_).group("Comp");
  EXPECT_EQ(comp.varType("spec"), NC_FLOAT);
  EXPECT_EQ(comp.dimLength("spec_M"), 4u);
  EXPECT_EQ(comp.varDims("spec"), (std::vector<std::string>{"spec_time", "spec_M"}));
  EXPECT_EQ(comp.chunks("spec"), (std::vector<size_t>{256, 4}));
  EXPECT_EQ(comp.values("spec"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(comp.values("spec_time").size(), 2u);
}

// An attribute element can change during a log: gain is 2 at the start and 3 five seconds later.
// Stored as a variable, both values survive with their times.
TEST_F(NetCdfLogWriterTest, AttributeElementsAreVariablesWithTheirOwnTimes) {
  NameList vars{"Comp.temp"};
  NameList atts{"Comp.gain"};
  auto netCdf = writer(vars, &atts);
  std::vector<std::unique_ptr<DataEntry>> entries;
  entries.push_back(Number(GAIN, 0, 2.0, Units::METER, DOUBLE8));
  entries.push_back(Number(GAIN, 5, 3.0, Units::METER, DOUBLE8));
  writeAll(*netCdf, entries);
  netCdf.reset();

  NetCdfFile comp = NetCdfFile(path_).group("Comp");
  EXPECT_EQ(comp.values("gain"), (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(comp.values("gain_time"), (std::vector<double>{double(T0), double(T0 + 5)}));
  // No temp entry was written, but the column is still expected to be there, with no records.
  EXPECT_TRUE(comp.values("temp").empty());
}

// Both names lead to a variable temp of component Comp, and the first one in the list takes it.
// The entry with 99 must vanish rather than land in the first column, so its values hold 1 alone.
TEST_F(NetCdfLogWriterTest, SecondNameOfTheSameGroupAndComponentGetsNoVariable) {
  NameList vars{"Comp.temp", "A.Comp.temp"};
  auto netCdf = writer(vars);
  std::vector<std::unique_ptr<DataEntry>> entries;
  entries.push_back(Number(TEMP, 0, 1.0, Units::CELSIUS, FLOAT4));
  entries.push_back(Number(NESTED, 1, 99.0, Units::CELSIUS, FLOAT4));
  writeAll(*netCdf, entries);
  netCdf.reset();

  NetCdfFile file(path_);
  EXPECT_EQ(file.groupNames(), (std::vector<std::string>{"Comp", "A"}));
  // Group A is still created, so code that walks the groups must cope with an empty one.
  EXPECT_TRUE(file.group("A").varNames().empty());
  ExpectFloats(file.group("Comp").values("temp"), {1.0});
}

// The requested unit applies to the numbers and to the attribute alike: 1.5 m is stored as 150,
// and the attribute says cm although centimeter was asked for. Changing one without the other
// would make the file wrong by a factor of 100.
TEST_F(NetCdfLogWriterTest, RequestedUnitConvertsAndNamesTheUnit) {
  NameList vars{"Nav.depth"};
  NameList units{"centimeter"};
  auto netCdf = writer(vars, nullptr, &units);
  std::vector<std::unique_ptr<DataEntry>> entries;
  entries.push_back(Number(DEPTH, 0, 1.5, Units::METER, DOUBLE8));
  writeAll(*netCdf, entries);
  netCdf.reset();

  NetCdfFile nav = NetCdfFile(path_).group("Nav");
  EXPECT_EQ(nav.textAtt("depth", "units"), "cm");
  EXPECT_EQ(nav.values("depth"), std::vector<double>{150.0});
}

// An unknown name costs one message and no more. It stands first in the list on purpose of the
// check that follows: the column after it must still receive its data.
TEST_F(NetCdfLogWriterTest, NamesMissingFromTheDirectoryAreReported) {
  NameList vars{"Absent.x", "Comp.temp"};
  auto netCdf = writer(vars);
  std::vector<std::unique_ptr<DataEntry>> entries;
  entries.push_back(Number(TEMP, 0, 4.0, Units::CELSIUS, FLOAT4));
  EXPECT_EQ(writeAll(*netCdf, entries), "Not found: 16383 ?\n");
  netCdf.reset();
  ExpectFloats(NetCdfFile(path_).group("Comp").values("temp"), {4.0});
}

TEST_F(NetCdfLogWriterTest, UnwritablePathWritesNoFileAndSaysWhichVariablesWereMissing) {
  // The directory missing is not created, so the library cannot create the file. The path has to
  // be set before the writer is built.
  path_ = dir_.file("missing/out.nc4");
  std::string printed;
  {
    StdoutCapture out(dir_.file("stdout.txt"));
    NameList vars{"Comp.temp", "Absent.x"};
    // Declared after the capture, so it is destroyed first at the end of the block, but finish has
    // run by then and printed holds only what came up to the footer.
    auto netCdf = writer(vars);
    auto entry = Number(TEMP, 0, 4.0, Units::CELSIUS, FLOAT4);
    netCdf->write(entry.get(), nullptr);
    netCdf->writeFooter();
    printed = out.finish();
  }
  // The library's reason for the refused file, then what the footer says.
  ASSERT_EQ(printed.compare(0, 14, "NetCdf error: "), 0) << printed;
  // The reason text comes from the NetCDF library and can differ between versions and platforms.
  // The test therefore asks only that something follows the 14-character prefix on that line.
  const size_t lineEnd = printed.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  EXPECT_GT(lineEnd, 14u);
  // The rest is compared exactly. Absent.x is named twice, once as not found and once as never
  // run, while Comp.temp was found but had no file to write to.
  EXPECT_EQ(printed.substr(lineEnd + 1),
            "No netCDF file written\n"
            "Could not find variable \"Absent.x\"\n"
            "Never ran writer for variable \"Comp.temp\"\n"
            "Never ran writer for variable \"Absent.x\"\n");
}

// The directory accepts the name -x but NetCDF does not, so the failure comes when the variable is
// defined and not when the name is looked up. The footer then reports no file.
TEST_F(NetCdfLogWriterTest, DefinitionTheLibraryRefusesLeavesTheFileUndefined) {
  NameList vars{"Comp.-x"};
  auto netCdf = writer(vars);
  std::vector<std::unique_ptr<DataEntry>> entries;
  entries.push_back(Number(BAD, 0, 1.0, Units::METER, DOUBLE8));
  // The second entry is needed for the check below: a writer that tried the definition again at
  // each entry would print the first line twice.
  entries.push_back(Number(BAD, 1, 2.0, Units::METER, DOUBLE8));
  // Reported once, not at every entry.
  EXPECT_EQ(writeAll(*netCdf, entries),
            "Failed to add variable: Comp.-x (index 0).\n"
            "No netCDF file written\n"
            "Never ran writer for variable \"Comp.-x\"\n");
}

// The second footer call must print nothing, or the text would appear twice. Comp.temp is in the
// directory, but no entry was written before the footer, so it is reported as not found.
TEST_F(NetCdfLogWriterTest, FooterRunsOnceAndTheFilenameIsTheOutputPath) {
  NameList vars{"Comp.temp"};
  auto netCdf = writer(vars);
  EXPECT_EQ(netCdf->getFilename(), Str(path_.c_str()));
  StdoutCapture out(dir_.file("stdout.txt"));
  netCdf->writeFooter();
  netCdf->writeFooter();
  EXPECT_EQ(out.finish(), "No netCDF file written\nCould not find variable \"Comp.temp\"\n");
}

}  // namespace
