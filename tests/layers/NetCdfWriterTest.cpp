// The NetCDF layer on classic files: creation, definitions, attributes, records and failures,
// each file read back through the NetCDF library.
#include "layers/NetCdfWriter.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/DataValue.h"
#include "support/NetCdfFile.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"
#include "utils/Timestamp.h"

using testing_support::NetCdfFile;
using testing_support::StdoutCapture;
using testing_support::TempDir;

namespace {

using Writer = std::unique_ptr<NetCdfWriter>;

// Ownership of the raw pointer from the factory passes to the unique_ptr, and a null result stays
// null for the caller to test. The false argument gives a file that reads back as
// NC_FORMAT_CLASSIC. Tests that read a file back hold the writer in an inner scope, so that it is
// destroyed, and the file closed, before NetCdfFile opens the path.
Writer NewClassic(const std::string& path, const char* trajectory = "VANTU6") {
  return Writer(NetCdfWriter::NewNetCdfWriter(path.c_str(), false, trajectory));
}

// The second argument is zero, so the record times read back as whole seconds: At(1000) is found
// as 1000 in "Time".
Timestamp At(long seconds) { return Timestamp(seconds, 0); }

TEST(NetCdfWriterTest, UnwritablePathPrintsTheLibraryMessageAndYieldsNone) {
  TempDir dir;
  // Capture has to begin before the factory call, since the message is printed during that call
  // and there is no writer to ask for a status afterwards.
  StdoutCapture out(dir.file("out.txt"));
  NetCdfWriter* writer =
      NetCdfWriter::NewNetCdfWriter(dir.file("missing/x.nc").c_str(), false, "VANTU6");
  EXPECT_EQ(out.finish(), "NetCdf error: No such file or directory\n");
  EXPECT_EQ(writer, nullptr);
}

TEST(NetCdfWriterTest, ClassicFileWithTrajectoryHasTheNameAndTheRecordDimension) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  {
    Writer writer = NewClassic(path);
    ASSERT_TRUE(writer);
    // Leaves define mode. The trajectory and Time definitions checked below were made by the
    // factory, as the test adds none of its own.
    EXPECT_TRUE(writer->initialize());
    EXPECT_TRUE(writer->finalize());
  }
  NetCdfFile file(path);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.format(), NC_FORMAT_CLASSIC);
  // Six characters of "VANTU6", without a terminating NUL. A reader must take the length from the
  // dimension.
  EXPECT_EQ(file.dimLength("trajectoryNameLen"), 6u);
  EXPECT_FALSE(file.isUnlimited("trajectoryNameLen"));
  EXPECT_TRUE(file.isUnlimited("Time"));
  EXPECT_EQ(file.varNames(), (std::vector<std::string>{"trajectory_id", "Time"}));
  EXPECT_EQ(file.varType("trajectory_id"), NC_CHAR);
  EXPECT_EQ(file.varDims("trajectory_id"), std::vector<std::string>{"trajectoryNameLen"});
  EXPECT_EQ(file.text("trajectory_id"), "VANTU6");
  EXPECT_EQ(file.textAtt("trajectory_id", "standard_name"), "trajectory_id");
  EXPECT_EQ(file.textAtt("trajectory_id", "cf_role"), "trajectory_id");
  EXPECT_EQ(file.varType("Time"), NC_DOUBLE);
  EXPECT_EQ(file.varDims("Time"), std::vector<std::string>{"Time"});
  EXPECT_EQ(file.textAtt("Time", "standard_name"), "time");
  EXPECT_EQ(file.textAtt("Time", "units"), "seconds since 1970-01-01 00:00:00");
  EXPECT_EQ(file.textAtt("Time", "axis"), "T");
  // Chunked storage does not exist in the classic format, so an empty list is the right answer
  // even for a record variable.
  EXPECT_EQ(file.chunks("Time"), std::vector<size_t>{});
}

TEST(NetCdfWriterTest, FileWithoutTrajectoryNameHasNeitherTrajectoryNorTime) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  {
    Writer writer = NewClassic(path, nullptr);
    ASSERT_TRUE(writer);
    // There was no initialize() here: finalize() must also succeed on a file that is still in
    // define mode.
    EXPECT_TRUE(writer->finalize());
  }
  NetCdfFile file(path);
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE(file.hasDim("Time"));
  EXPECT_FALSE(file.hasDim("trajectoryNameLen"));
  EXPECT_TRUE(file.varNames().empty());
}

TEST(NetCdfWriterTest, AnExistingFileIsReplaced) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  // Plain text in place of a NetCDF file. The unnamed writer below is destroyed at the end of its
  // statement, and the path then opens as NetCDF only if the old content was replaced and not
  // opened or refused.
  ASSERT_TRUE(testing_support::WriteFile(path, "not a NetCDF file"));
  { NewClassic(path, nullptr); }
  EXPECT_TRUE(NetCdfFile(path).ok());
}

TEST(NetCdfWriterTest, SecondDefinitionUnderANameReturnsTheFirstUnchanged) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  {
    Writer writer = NewClassic(path);
    NetCdf::NetCdfDim* dim = writer->addDim("n", 3);
    // The second length is dropped: 7 is ignored and the file keeps 3. Callers can thus ask for a
    // definition again without first looking it up, but they learn nothing about a mismatch.
    EXPECT_EQ(writer->addDim("n", 7), dim);
    NetCdf::NetCdfVar* var = writer->addVar("x", NetCdf::NC_FLOAT_TYPE);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(writer->addVar("x", NetCdf::NC_INT_TYPE), var);
    // Record and static variables share one set of names. Asking for a static "x" over "n" gives
    // back the record variable, which is why its dimension in the file is still "Time".
    EXPECT_EQ(writer->addStaticVar("x", NetCdf::NC_INT_TYPE, dim), var);
    EXPECT_EQ(writer->findVar("x"), var);
    NetCdf::NetCdfAtt* att = writer->addVarAtt(var, "units", "m");
    EXPECT_EQ(writer->addVarAtt(var, "units", "km"), att);
    EXPECT_EQ(writer->findAtt(var, "units"), att);
    // The overload picks the type: 1.5 makes a double attribute, and the later int 2 changes
    // neither its type nor its value.
    NetCdf::NetCdfAtt* global = writer->addGlobalAtt("g", 1.5);
    EXPECT_EQ(writer->addGlobalAtt("g", 2), global);
    EXPECT_EQ(writer->findAtt("g"), global);
    EXPECT_EQ(writer->findDim("n"), dim);
    EXPECT_EQ(writer->findDim("absent"), nullptr);
    // A repeated definition, or a lookup that finds nothing, is not a failure and leaves the
    // writer usable.
    EXPECT_TRUE(writer->isOk());
  }
  NetCdfFile file(path);
  EXPECT_EQ(file.dimLength("n"), 3u);
  EXPECT_EQ(file.varType("x"), NC_FLOAT);
  EXPECT_EQ(file.varDims("x"), std::vector<std::string>{"Time"});
  EXPECT_EQ(file.textAtt("x", "units"), "m");
  EXPECT_EQ(file.attType("", "g"), NC_DOUBLE);
  EXPECT_EQ(file.numberAtt("", "g"), 1.5);
}

TEST(NetCdfWriterTest, GlobalAttributesTakeTheirFileTypes) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  {
    Writer writer = NewClassic(path);
    writer->addGlobalAtt("text", "abc");
    writer->addGlobalAtt("uchar", static_cast<unsigned char>(7));
    writer->addGlobalAtt("short", static_cast<short>(-12));
    writer->addGlobalAtt("int", 123456);
    writer->addGlobalAtt("float", 2.5f);
    writer->addGlobalAtt("double", 0.125);
    // The in-memory attribute keeps the type it was given, although the file holds a short as
    // NC_INT, as the table below shows. Code that compares the two must allow for this.
    EXPECT_EQ(writer->findAtt("short")->netCdfType_, NetCdf::NC_SHORT_TYPE);
    EXPECT_EQ(writer->findAtt("text")->nelems_, 3u);
    // -1 is NC_GLOBAL, the library's variable id for attributes of the file itself.
    EXPECT_EQ(writer->findAtt("text")->varId_, -1);
  }
  NetCdfFile file(path);
  struct Case {
    const char* name;
    int type;
    double value;
  };
  // The unsigned char lands in the signed NC_BYTE and the short widens to NC_INT; the other types
  // keep their own. Each value is exactly representable in its type, so comparing as double needs
  // no tolerance.
  const Case cases[] = {{"uchar", NC_BYTE, 7},   {"short", NC_INT, -12},
                        {"int", NC_INT, 123456}, {"float", NC_FLOAT, 2.5},
                        {"double", NC_DOUBLE, 0.125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file.attType("", c.name), c.type);
    EXPECT_EQ(file.attLength("", c.name), 1u);
    EXPECT_EQ(file.numberAtt("", c.name), c.value);
  }
  EXPECT_EQ(file.textAtt("", "text"), "abc");
}

TEST(NetCdfWriterTest, RewrittenTextAttributeKeepsItsFirstLength) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  {
    Writer writer = NewClassic(path);
    // The first text fixes the room at four bytes. The classic format lets an attribute be
    // rewritten in data mode only if it does not grow, so "longer text" is cut to "long" and "xy"
    // is filled up with two NULs.
    NetCdf::NetCdfAtt* cut = writer->addGlobalAtt("cut", "abcd");
    NetCdf::NetCdfAtt* padded = writer->addGlobalAtt("padded", "abcd");
    NetCdf::NetCdfAtt* number = writer->addGlobalAtt("number", 1.0f);
    NetCdf::NetCdfAtt* count = writer->addGlobalAtt("count", static_cast<short>(0));
    // The length is passed explicitly because a string of NULs measures as empty. This reserves
    // eight bytes for a text that is known only later.
    NetCdf::NetCdfAtt* blank = writer->addGlobalAtt("blank", std::string(8, '\0').c_str(), 8);
    ASSERT_TRUE(writer->initialize());
    // Rewritten in data mode, as the table writer does with the latest values.
    writer->setAttValue(cut, "longer text");
    writer->setAttValue(padded, "xy");
    writer->setAttValue(number, -3.5f);
    // An int goes into an attribute created from a short. It fits because the file already holds
    // that attribute as NC_INT.
    writer->setAttValue(count, 42);
    writer->setAttValue(blank, "name");
    EXPECT_TRUE(writer->isOk());
  }
  NetCdfFile file(path);
  EXPECT_EQ(file.textAtt("", "cut"), "long");
  // The explicit count of 4 keeps the trailing NULs in the expected string; without it the literal
  // would end after "xy".
  EXPECT_EQ(file.textAtt("", "padded"), std::string("xy\0\0", 4));
  EXPECT_EQ(file.numberAtt("", "number"), -3.5);
  EXPECT_EQ(file.attType("", "count"), NC_INT);
  EXPECT_EQ(file.numberAtt("", "count"), 42);
  EXPECT_EQ(file.textAtt("", "blank"), std::string("name\0\0\0\0", 8));
}

// A record variable of `type` holding `value` in meters (the layer writes it in its own unit).
NetCdf::NetCdfVar* AddValued(NetCdfWriter& writer, const char* name, NetCdf::NetCdfType type,
                             BinaryDataType binaryType) {
  // A refused definition comes back as null and is handed on unchanged. The type of the value
  // holder is separate from the type in the file: callers here pass DOUBLE8, so 40000 or 3e9
  // reaches the writer whole and is narrowed only on the way to the file.
  NetCdf::NetCdfVar* var = writer.addVar(name, type);
  if (var != nullptr) var->dataValue_ = Units::METER.dataValue(binaryType);
  return var;
}

TEST(NetCdfWriterTest, RecordsHoldTheTimeAndEachVariablesValueByType) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  {
    Writer writer = NewClassic(path);
    NetCdf::NetCdfVar* d = AddValued(*writer, "d", NetCdf::NC_DOUBLE_TYPE, DOUBLE8);
    NetCdf::NetCdfVar* s = AddValued(*writer, "s", NetCdf::NC_SHORT_TYPE, DOUBLE8);
    NetCdf::NetCdfVar* b = AddValued(*writer, "b", NetCdf::NC_BYTE_TYPE, DOUBLE8);
    NetCdf::NetCdfVar* i = AddValued(*writer, "i", NetCdf::NC_INT_TYPE, DOUBLE8);
    // This variable gets no dataValue_. It must still take part in each record, and reads back as
    // NaN.
    writer->addVar("none", NetCdf::NC_FLOAT_TYPE);
    ASSERT_TRUE(writer->initialize());
    // One row per record, with the columns in the order d, s, b, i. The values cover negatives,
    // fractions and numbers too large for a short or a byte.
    const double values[][4] = {{1.25, -5, -5, 7.9}, {-0.5, 40000, 200, -7.9}, {3, 2.9, -2.9, 0}};
    // writeRecord() takes whatever the value holders contain at the call, so they are set first in
    // each round.
    for (int r = 0; r < 3; ++r) {
      d->dataValue_->setFrom(Units::METER, values[r][0]);
      s->dataValue_->setFrom(Units::METER, values[r][1]);
      b->dataValue_->setFrom(Units::METER, values[r][2]);
      i->dataValue_->setFrom(Units::METER, values[r][3]);
      ASSERT_TRUE(writer->writeRecord(At(1000 + r)));
    }
    EXPECT_EQ(writer->getNumRecs(), 3u);
    EXPECT_TRUE(writer->finalize());
  }
  NetCdfFile file(path);
  EXPECT_EQ(file.dimLength("Time"), 3u);
  EXPECT_EQ(file.values("Time"), (std::vector<double>{1000, 1001, 1002}));
  EXPECT_EQ(file.values("d"), (std::vector<double>{1.25, -0.5, 3}));
  // Shorts and bytes are truncated and reduced to their width; -5 stays -5.
  EXPECT_EQ(file.values("s"), (std::vector<double>{-5, -25536, 2}));
  // 200 does not fit a signed byte and becomes 200 - 256 = -56, just as 40000 became 40000 - 65536
  // = -25536 above. -2.9 is cut toward zero to -2.
  EXPECT_EQ(file.values("b"), (std::vector<double>{-5, -56, -2}));
  EXPECT_EQ(file.values("i"), (std::vector<double>{7, -7, 0}));
  const std::vector<double> none = file.values("none");
  ASSERT_EQ(none.size(), 3u);
  // NaN is unequal to itself, so the values cannot be compared as a vector like the others.
  for (double x : none) EXPECT_TRUE(std::isnan(x));
}

TEST(NetCdfWriterTest, LongRunsOfRecordsAreWrittenCompletely) {
  TempDir dir;
  const std::string path = dir.file("t.nc");
  const int records = 2500;  // more than one block of waiting records
  {
    Writer writer = NewClassic(path);
    NetCdf::NetCdfVar* x = AddValued(*writer, "x", NetCdf::NC_FLOAT_TYPE, DOUBLE8);
    ASSERT_TRUE(writer->initialize());
    for (int r = 0; r < records; ++r) {
      // Multiples of 0.5 up to 1249.5 are exact in a float, so the values can be compared without
      // tolerance after the round trip.
      x->dataValue_->setFrom(Units::METER, r * 0.5);
      ASSERT_TRUE(writer->writeRecord(At(r)));
    }
  }  // released without finalize: the destructor closes the file with every record
  NetCdfFile file(path);
  const std::vector<double> time = file.values("Time");
  const std::vector<double> x = file.values("x");
  ASSERT_EQ(time.size(), size_t(records));
  ASSERT_EQ(x.size(), size_t(records));
  for (int r = 0; r < records; ++r) {
    ASSERT_EQ(time[size_t(r)], r);
    ASSERT_EQ(x[size_t(r)], r * 0.5);
  }
}

TEST(NetCdfWriterTest, RecordFailurePrintsTheRecordAndKeepsWhatWasWritten) {
  // Failing in the first block of waiting records, and after a block has been handed over.
  for (int failAt : {3, 1030}) {
    SCOPED_TRACE(failAt);
    TempDir dir;
    const std::string path = dir.file("t.nc");
    std::string printed;
    {
      Writer writer = NewClassic(path);
      // The order of definition matters here: "n" will fail, with "a" before it and "after" behind
      // it, which shows how far the failing record got.
      NetCdf::NetCdfVar* a = AddValued(*writer, "a", NetCdf::NC_FLOAT_TYPE, DOUBLE8);
      NetCdf::NetCdfVar* n = AddValued(*writer, "n", NetCdf::NC_INT_TYPE, DOUBLE8);
      NetCdf::NetCdfVar* after = AddValued(*writer, "after", NetCdf::NC_FLOAT_TYPE, DOUBLE8);
      ASSERT_TRUE(writer->initialize());
      for (int r = 0; r < failAt; ++r) {
        a->dataValue_->setFrom(Units::METER, double(r));
        n->dataValue_->setFrom(Units::METER, double(10 * r));
        after->dataValue_->setFrom(Units::METER, 0.5);
        ASSERT_TRUE(writer->writeRecord(At(r)));
      }
      a->dataValue_->setFrom(Units::METER, double(failAt));
      // The limit is 2147483647. Unlike shorts and bytes, which wrap, an int out of range is
      // reported as NC_ERANGE and ends the writing.
      n->dataValue_->setFrom(Units::METER, 3e9);  // beyond the 32-bit integers
      // Capture starts after the good records and finishes right after the failing one, so the
      // comparison below covers the output of that single call.
      StdoutCapture out(dir.file("out.txt"));
      EXPECT_FALSE(writer->writeRecord(At(failAt)));
      printed = out.finish();
      EXPECT_FALSE(writer->isOk());
      EXPECT_STREQ(writer->status(), nc_strerror(NC_ERANGE));
      // Only completed records count. The file nevertheless ends up with one more entry along
      // Time, because the time of the failing record was already written.
      EXPECT_EQ(writer->getNumRecs(), unsigned(failAt));
      // Refused from now on.
      EXPECT_FALSE(writer->writeRecord(At(failAt + 1)));
      // The failure is permanent: finalize() reports it too, and later definitions give null. The
      // destructor still has to leave a readable file, which is opened below.
      EXPECT_FALSE(writer->finalize());
      EXPECT_EQ(writer->addDim("late", 2), nullptr);
      EXPECT_EQ(writer->addGlobalAtt("late", 1), nullptr);
    }
    // Variable ids count from zero, and trajectory_id, Time and "a" come first, so "n" is #3. The
    // record number is zero-based as well and equals failAt.
    EXPECT_EQ(printed, "writeRecord #" + std::to_string(failAt) +
                           ", var#3 (name=\"n\", value=3000000000.000000 m), write 3e+09 "
                           "error: NetCDF: Numeric conversion not representable\n");
    NetCdfFile file(path);
    ASSERT_TRUE(file.ok());
    // The failing record's earlier variables were written before the failure; its later ones
    // never were, and hold the fill value.
    const std::vector<double> time = file.values("Time");
    const std::vector<double> av = file.values("a");
    const std::vector<double> nv = file.values("n");
    const std::vector<double> afterv = file.values("after");
    ASSERT_EQ(time.size(), size_t(failAt + 1));
    ASSERT_EQ(av.size(), time.size());
    ASSERT_EQ(nv.size(), time.size());
    ASSERT_EQ(afterv.size(), time.size());
    for (int r = 0; r <= failAt; ++r) {
      ASSERT_EQ(time[size_t(r)], r);
      ASSERT_EQ(av[size_t(r)], r);
      // The entry of "n" in the failing record is deliberately not compared.
      if (r < failAt) {
        ASSERT_EQ(nv[size_t(r)], 10 * r);
      }
      ASSERT_EQ(afterv[size_t(r)], r < failAt ? 0.5 : double(NC_FILL_FLOAT)) << r;
    }
  }
}

TEST(NetCdfWriterTest, DefinitionTheLibraryRefusesTurnsTheWriterToFailure) {
  TempDir dir;
  Writer writer = NewClassic(dir.file("t.nc"));
  ASSERT_TRUE(writer->initialize());
  // A repeated call succeeds without effect while the writer is healthy. After the refused
  // definition below, the same call returns false.
  EXPECT_TRUE(writer->initialize());  // once is enough
  // Classic files take definitions only in define mode.
  EXPECT_EQ(writer->addVar("late", NetCdf::NC_FLOAT_TYPE), nullptr);
  EXPECT_FALSE(writer->isOk());
  EXPECT_STREQ(writer->status(), nc_strerror(NC_ENOTINDEFINE));
  EXPECT_EQ(writer->findVar("late"), nullptr);
  EXPECT_FALSE(writer->initialize());
}

TEST(NetCdfWriterTest, StringTypeIsRefusedInAClassicFile) {
  TempDir dir;
  Writer writer = NewClassic(dir.file("t.nc"));
  // Strings as a variable type belong to the netCDF-4 format, so the definition fails although the
  // file is still in define mode.
  EXPECT_EQ(writer->addVar("s", NetCdf::NC_STRING_TYPE), nullptr);
  EXPECT_FALSE(writer->isOk());
}

TEST(NetCdfWriterTest, GroupInAClassicFileIsRefusedWithItsMessage) {
  TempDir dir;
  Writer writer = NewClassic(dir.file("t.nc"));
  StdoutCapture out(dir.file("out.txt"));
  // Groups also need netCDF-4. Besides returning null, addGroup() prints its own message, so the
  // capture must already be running.
  EXPECT_EQ(writer->addGroup("Comp"), nullptr);
  EXPECT_EQ(out.finish(),
            "nc_def_grp failed to define a new NetCdf group for var Comp with error: "
            "Attempting a netCDF-4 operation on a netCDF-3 file (code -111).\n");
  EXPECT_EQ(writer->findGroup("Comp"), nullptr);
  EXPECT_FALSE(writer->isOk());
}

TEST(NetCdfWriterTest, FinalizeClosesOnce) {
  TempDir dir;
  Writer writer = NewClassic(dir.file("t.nc"));
  ASSERT_TRUE(writer->initialize());
  EXPECT_TRUE(writer->finalize());
  // The second call has no open file left to close and says so by returning false, not by
  // repeating the first result.
  EXPECT_FALSE(writer->finalize());
  // Nothing can be written into a closed file.
  EXPECT_FALSE(writer->writeRecord(At(0)));
}

TEST(NetCdfWriterTest, WriteVarRecordRefusesAStaticVariable) {
  TempDir dir;
  Writer writer = NewClassic(dir.file("t.nc"));
  NetCdf::NetCdfVar* fixed = writer->addStaticVar("fixed", NetCdf::NC_FLOAT_TYPE,
                                                  writer->addDim("n", 2));
  ASSERT_NE(fixed, nullptr);
  ASSERT_TRUE(writer->initialize());
  // The variable lies along "n" and not along the record dimension, so it has no record to write.
  // This and the null variable are turned down without setting the failure state, unlike errors
  // from the library: isOk() stays true.
  EXPECT_FALSE(writer->writeVarRecord(fixed, nullptr));
  EXPECT_FALSE(writer->writeVarRecord(nullptr, nullptr));
  EXPECT_TRUE(writer->isOk());
}

}  // namespace
