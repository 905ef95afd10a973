// The NetCDF layer on NetCDF-4 files: groups, per-variable records, strings and array values,
// chunking and compression, each file read back through the NetCDF library.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/BlobURI.h"
#include "data/BlobValue.h"
#include "data/DataValue.h"
#include "data/StrValue.h"
#include "layers/NetCdfWriter.h"
#include "support/NetCdfFile.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"

using testing_support::NetCdfFile;
using testing_support::StdoutCapture;
using testing_support::TempDir;

namespace {

using Writer = std::unique_ptr<NetCdfWriter>;

// The third argument is read back from the finished file under the name "trajectory_id".
Writer NewVersion4(const std::string& path) {
  return Writer(NetCdfWriter::NewNetCdfWriter(path.c_str(), true, "VANTUTrajectory"));
}

// A record variable over its own unlimited dimension "<name>_time" in `group`.
NetCdf::NetCdfVar* AddSeries(NetCdfWriter& group, const std::string& name,
                             NetCdf::NetCdfType type, DataValue* holder) {
  // Length 0 makes the dimension unlimited. With a dimension of its own, a variable can hold a
  // different number of records from its neighbours in the group.
  NetCdf::NetCdfDim* time = group.addDim((name + "_time").c_str(), 0);
  NetCdf::NetCdfVar* var = group.addVar(name.c_str(), type, time);
  if (var != nullptr) {
    // From here the holder stays with the variable; the tests set values through dataValue_ and
    // never delete it themselves.
    var->dataValue_ = holder;
  } else {
    // No variable exists to take the holder, so it has to be freed here.
    delete holder;
  }
  return var;
}

TEST(NetCdfWriterGroupsTest, GroupHoldsItsDimensionsAndChunkedDeflatedVariables) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  {
    Writer writer = NewVersion4(path);
    ASSERT_TRUE(writer);
    NetCdfGroup* comp = writer->addGroup("Comp");
    ASSERT_NE(comp, nullptr);
    // Adding a name a second time returns the group already there, not an error or a second group.
    EXPECT_EQ(writer->addGroup("Comp"), comp);
    EXPECT_EQ(writer->findGroup("Comp"), comp);
    ASSERT_NE(AddSeries(*comp, "temp", NetCdf::NC_FLOAT_TYPE, Units::METER.dataValue(FLOAT4)),
              nullptr);
    ASSERT_TRUE(writer->initialize());
    EXPECT_TRUE(writer->finalize());
  }
  NetCdfFile file(path);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.format(), NC_FORMAT_NETCDF4);
  EXPECT_EQ(file.text("trajectory_id"), "VANTUTrajectory");
  // The root has no "Time" dimension here; the only record dimension expected is the one inside
  // the group.
  EXPECT_FALSE(file.hasDim("Time"));
  EXPECT_EQ(file.groupNames(), std::vector<std::string>{"Comp"});
  NetCdfFile comp = file.group("Comp");
  ASSERT_TRUE(comp.ok());
  EXPECT_TRUE(comp.isUnlimited("temp_time"));
  EXPECT_EQ(comp.varType("temp"), NC_FLOAT);
  EXPECT_EQ(comp.varDims("temp"), std::vector<std::string>{"temp_time"});
  EXPECT_EQ(comp.chunks("temp"), std::vector<size_t>{256});
  // Starts as true so that the check below passes only if deflateLevel really stores false.
  bool shuffle = true;
  EXPECT_EQ(comp.deflateLevel("temp", &shuffle), 1);
  EXPECT_FALSE(shuffle);
}

TEST(NetCdfWriterGroupsTest, SeveralGroupsLeaveDefineModeTogether) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  {
    Writer writer = NewVersion4(path);
    // The names are out of alphabetical order, so the list read back shows that groups keep the
    // order in which they were added.
    for (const char* name : {"B", "A", "C"}) {
      NetCdfGroup* group = writer->addGroup(name);
      ASSERT_NE(group, nullptr);
      NetCdf::NetCdfVar* var =
          AddSeries(*group, "x", NetCdf::NC_DOUBLE_TYPE, Units::METER.dataValue(DOUBLE8));
      ASSERT_NE(var, nullptr);
    }
    // One call on the root writer must end the define phase for all three groups; the write into
    // "C" below depends on it.
    ASSERT_TRUE(writer->initialize());
    NetCdf::NetCdfVar* x = writer->findGroup("C")->findVar("x");
    x->dataValue_->setFrom(Units::METER, 4.5);
    EXPECT_TRUE(writer->findGroup("C")->writeVarRecord(x, nullptr));
    EXPECT_TRUE(writer->finalize());
  }
  NetCdfFile file(path);
  EXPECT_EQ(file.groupNames(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(file.group("C").values("x"), std::vector<double>{4.5});
  // Nothing was written to "A", so its unlimited dimension still has length 0 and the variable
  // reads back empty.
  EXPECT_TRUE(file.group("A").values("x").empty());
}

TEST(NetCdfWriterGroupsTest, VariablesTakeTheirRecordsIndependentlyByType) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  struct Case {
    const char* name;
    NetCdf::NetCdfType type;
    std::vector<double> values;
    std::vector<double> stored;
  };
  // Values pass through a truncating conversion, and the narrow signed types then wrap: 40000 as a
  // short gives 40000 - 65536 = -25536, and 200.7 as a byte becomes 200, then 200 - 256 = -56. An
  // unsigned byte keeps 200, and -7.9 as an int becomes -7.
  const std::vector<Case> cases = {
      {"ubyte", NetCdf::NC_UBYTE_TYPE, {200, 0, 255}, {200, 0, 255}},
      {"short", NetCdf::NC_SHORT_TYPE, {-5, 40000}, {-5, -25536}},
      {"byte", NetCdf::NC_BYTE_TYPE, {-5, 200.7}, {-5, -56}},
      {"ushort", NetCdf::NC_USHORT_TYPE, {65535}, {65535}},
      {"int", NetCdf::NC_INT_TYPE, {-7.9, 2147483647}, {-7, 2147483647}},
      {"float", NetCdf::NC_FLOAT_TYPE, {0.5, -1e10}, {0.5, -1e10}},
      {"double", NetCdf::NC_DOUBLE_TYPE, {0.1, 1e300, -2}, {0.1, 1e300, -2}},
  };
  {
    // This block does not call finalize, so the values read back below depend on the writer's
    // destruction leaving a complete file.
    Writer writer = NewVersion4(path);
    NetCdfGroup* group = writer->addGroup("Comp");
    std::vector<NetCdf::NetCdfVar*> vars;
    for (const Case& c : cases) {
      vars.push_back(AddSeries(*group, c.name, c.type, Units::METER.dataValue(DOUBLE8)));
      ASSERT_NE(vars.back(), nullptr) << c.name;
    }
    ASSERT_TRUE(writer->initialize());
    for (size_t v = 0; v < cases.size(); ++v) {
      for (double x : cases[v].values) {
        // Setting the holder and then calling writeVarRecord stores one record of this variable
        // alone; the counts of the others do not move.
        vars[v]->dataValue_->setFrom(Units::METER, x);
        ASSERT_TRUE(group->writeVarRecord(vars[v], nullptr)) << cases[v].name;
      }
      EXPECT_EQ(vars[v]->numRecs_, cases[v].values.size());
    }
  }
  NetCdfFile comp = NetCdfFile(path).group("Comp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(comp.varType(c.name), int(c.type));
    // Each dimension is exactly as long as its own variable's records, for example 3 for "ubyte"
    // but 2 for "short".
    EXPECT_EQ(comp.dimLength(std::string(c.name) + "_time"), c.values.size());
    EXPECT_EQ(comp.values(c.name), c.stored);
  }
}

TEST(NetCdfWriterGroupsTest, StringVariableIsChunkedWithoutDeflateAndHoldsItsTexts) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  const int records = 300;  // across a chunk
  {
    Writer writer = NewVersion4(path);
    NetCdfGroup* group = writer->addGroup("Comp");
    NetCdf::NetCdfVar* text = AddSeries(*group, "mode", NetCdf::NC_STRING_TYPE, new StrValue());
    ASSERT_NE(text, nullptr);
    // Defining on after a string variable works: the file has not failed.
    ASSERT_NE(AddSeries(*group, "after", NetCdf::NC_FLOAT_TYPE, Units::METER.dataValue(FLOAT4)),
              nullptr);
    ASSERT_TRUE(writer->initialize());
    for (int r = 0; r < records; ++r) {
      static_cast<StrValue*>(text->dataValue_)->setString(Str("mode ") << r);
      ASSERT_TRUE(group->writeVarRecord(text, nullptr));
    }
    EXPECT_TRUE(writer->finalize());
  }
  NetCdfFile comp = NetCdfFile(path).group("Comp");
  EXPECT_EQ(comp.varType("mode"), NC_STRING);
  EXPECT_EQ(comp.chunks("mode"), std::vector<size_t>{256});
  // The helper reports -1 for a variable without deflate. The float variable defined after it must
  // still get level 1, so the exception applies to the string variable alone.
  EXPECT_EQ(comp.deflateLevel("mode"), -1);
  EXPECT_EQ(comp.deflateLevel("after"), 1);
  const std::vector<std::string> texts = comp.strings("mode");
  ASSERT_EQ(texts.size(), size_t(records));
  EXPECT_EQ(texts[0], "mode 0");
  // With chunks of 256 records, record 299 lies in the second chunk, so this text shows that
  // writing carried on past the boundary.
  EXPECT_EQ(texts[299], "mode 299");
}

TEST(NetCdfWriterGroupsTest, ArrayValueFillsItsFurtherDimensionsInRowMajorOrder) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  // The last two arguments give the shape, 2 by 3, and must agree with the lengths of "grid_M" and
  // "grid_N" below.
  const BlobURI uri("Comp", "grid", Units::METER, BLOB_FLOAT32LE, 2, 3);
  {
    Writer writer = NewVersion4(path);
    NetCdfGroup* group = writer->addGroup("Comp");
    NetCdf::NetCdfVar* grid = group->addVar("grid", NetCdf::NC_FLOAT_TYPE,
                                            group->addDim("grid_time", 0),
                                            group->addDim("grid_M", 2), group->addDim("grid_N", 3));
    ASSERT_NE(grid, nullptr);
    grid->dataValue_ = new BlobValue(uri);
    ASSERT_TRUE(writer->initialize());
    const double first[] = {0, 1, 2, 3, 4, 5};
    const double second[] = {10, 11, 12, 13, 14, 15};
    for (const double* values : {first, second}) {
      // All 6 elements of a record are set in one call, with the last dimension varying fastest.
      // Element [1][1][0] is therefore at 1*6 + 1*3 + 0 = 9 in the values read back, which is 13.
      static_cast<BlobValue*>(grid->dataValue_)->setFrom(Units::METER, values, 6);
      ASSERT_TRUE(group->writeVarRecord(grid, &uri));
    }
  }
  NetCdfFile comp = NetCdfFile(path).group("Comp");
  EXPECT_EQ(comp.varDims("grid"), (std::vector<std::string>{"grid_time", "grid_M", "grid_N"}));
  // Only the record dimension is cut into 256; the further dimensions keep their full length, so a
  // chunk holds whole arrays.
  EXPECT_EQ(comp.chunks("grid"), (std::vector<size_t>{256, 2, 3}));
  EXPECT_EQ(comp.values("grid"),
            (std::vector<double>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}));
}

TEST(NetCdfWriterGroupsTest, ArrayValueWithoutElementsAdvancesTheRecordCountOnly) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  // The element count is 0, so a record of this variable has nothing to store.
  const BlobURI empty("Comp", "spectrum", Units::METER, BLOB_FLOAT32LE, 0);
  const BlobURI shortRow("Comp", "row", Units::METER, BLOB_FLOAT32LE, 4);
  {
    Writer writer = NewVersion4(path);
    NetCdfGroup* group = writer->addGroup("Comp");
    NetCdf::NetCdfVar* spectrum = AddSeries(*group, "spectrum", NetCdf::NC_FLOAT_TYPE,
                                            new BlobValue(empty));
    NetCdf::NetCdfVar* row = group->addVar("row", NetCdf::NC_FLOAT_TYPE,
                                           group->addDim("row_time", 0), group->addDim("row_M", 4));
    row->dataValue_ = new BlobValue(shortRow);
    ASSERT_TRUE(writer->initialize());
    EXPECT_TRUE(group->writeVarRecord(spectrum, &empty));
    // The writer counts the record although no element reached the file. An unlimited dimension
    // grows only when data is written, so "spectrum_time" is still 0 long when read back.
    EXPECT_EQ(spectrum->numRecs_, 1u);
    // A blob shorter than its dimension: the missing elements read as NaN.
    const double two[] = {7, 8};
    static_cast<BlobValue*>(row->dataValue_)->setFrom(Units::METER, two, 2);
    EXPECT_TRUE(group->writeVarRecord(row, &shortRow));
  }
  NetCdfFile comp = NetCdfFile(path).group("Comp");
  EXPECT_EQ(comp.dimLength("spectrum_time"), 0u);
  const std::vector<double> row = comp.values("row");
  // Stops the test if the row was not filled to its full width, since the checks below index all
  // four elements.
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0], 7);
  EXPECT_EQ(row[1], 8);
  EXPECT_TRUE(std::isnan(row[2]));
  EXPECT_TRUE(std::isnan(row[3]));
}

TEST(NetCdfWriterGroupsTest, VarRecordFailurePrintsTheRecordAndKeepsEarlierRecords) {
  TempDir dir;
  const std::string path = dir.file("g.nc4");
  std::string printed;
  {
    Writer writer = NewVersion4(path);
    NetCdfGroup* group = writer->addGroup("Comp");
    NetCdf::NetCdfVar* n =
        AddSeries(*group, "n", NetCdf::NC_INT_TYPE, Units::METER.dataValue(DOUBLE8));
    ASSERT_TRUE(writer->initialize());
    for (double x : {1.0, 2.0}) {
      n->dataValue_->setFrom(Units::METER, x);
      ASSERT_TRUE(group->writeVarRecord(n, nullptr));
    }
    // 3e9 is above 2147483647, the largest value of the int variable, so the library reports a
    // range error for this record.
    n->dataValue_->setFrom(Units::METER, 3e9);
    // Capturing starts just before the failing call and ends before the checks, so only the
    // writer's message is collected.
    StdoutCapture out(dir.file("out.txt"));
    EXPECT_FALSE(group->writeVarRecord(n, nullptr));
    printed = out.finish();
    // The failure marks the whole group as no longer ok, not just the variable.
    EXPECT_FALSE(group->isOk());
    // The failed record is not counted. The message numbers records from 0, so its "#2" is the
    // third record, after the two that succeeded.
    EXPECT_EQ(n->numRecs_, 2u);
  }
  EXPECT_EQ(printed, "writeVarRecord #2, var#0 (value=3000000000.000000 m, netCdfType=4), write "
                     "3e+09 error: NetCDF: Numeric conversion not representable\n");
  const std::vector<double> n = NetCdfFile(path).group("Comp").values("n");
  // Only a lower bound is checked: the test requires the two earlier records to survive and leaves
  // open whether the refused one takes up a place in the file.
  ASSERT_GE(n.size(), 2u);
  EXPECT_EQ(n[0], 1);
  EXPECT_EQ(n[1], 2);
}

TEST(NetCdfWriterGroupsTest, RefusedGroupsPrintTheLibraryReason) {
  struct Case {
    const char* name;
    const char* reason;
  };
  // The first name is already taken in a new file because the writer itself defines
  // "trajectory_id" at the root. The second contains a slash, which NetCDF-4 reserves for
  // separating groups in a path.
  const Case cases[] = {
      {"trajectory_id", "Name is in use (code -42).\n"},
      {"a/b", "Name contains illegal characters (code -59).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Each case gets a new directory and writer, so the error of one cannot affect the next.
    Writer writer = NewVersion4(dir.file("g.nc4"));
    StdoutCapture out(dir.file("out.txt"));
    EXPECT_EQ(writer->addGroup(c.name), nullptr);
    EXPECT_EQ(out.finish(), std::string("nc_def_grp failed to define a new NetCdf group for var ") +
                                c.name + " with error: " + c.reason);
    // A refused group must not stay registered, or a later lookup would return a group that the
    // file does not have.
    EXPECT_EQ(writer->findGroup(c.name), nullptr);
  }
}

}  // namespace
