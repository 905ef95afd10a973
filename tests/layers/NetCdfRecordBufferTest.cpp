// Records handed to the library in blocks must leave the file exactly as single-value writes
// would: the same stored bytes for every type, edge values included, and the same failures.
#include "layers/NetCdfRecordBuffer.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/DataValue.h"
#include "layers/NetCdfWriter.h"
#include "support/NetCdfFile.h"
#include "support/TempDir.h"
#include "units/Units.h"
#include "utils/Timestamp.h"

using testing_support::NetCdfFile;
using testing_support::TempDir;

namespace {

const double NaN = std::nan("");

// One variable of the test files. The name serves as the variable name in both the reference and
// the written file, which is how ExpectSameValues pairs them.
struct TypeCase {
  const char* name;
  NetCdf::NetCdfType type;
  bool classic;  // the type exists in classic files
  std::vector<double> values;
};

// Values in range, at the edges, rounded, and NaN; none the library refuses.
const std::vector<TypeCase>& Cases() {
  // Some values change on their way to the file: as a byte 300 becomes 44, as a short 70000
  // becomes 4464, and 16777217 has no exact float, so it rounds to 16777216. The NaN of the int
  // case is a value that Buffers turns down, so that variable mixes waiting and direct records,
  // whose order must survive.
  static const std::vector<TypeCase> cases = {
      {"byte", NetCdf::NC_BYTE_TYPE, true, {-5, 127.9, -128, 300, NaN, 0.5}},
      {"short", NetCdf::NC_SHORT_TYPE, true, {-5, 32767, -32768.7, 70000, NaN}},
      {"int", NetCdf::NC_INT_TYPE, true, {2.7, -2.7, 2147483647, -2147483648.0, NaN, 0}},
      {"float", NetCdf::NC_FLOAT_TYPE, true, {0.1, 16777217, 1e-45, FLT_MAX, -FLT_MAX, NaN}},
      {"double", NetCdf::NC_DOUBLE_TYPE, true, {0.1, INFINITY, -INFINITY, NaN, 5e-324, -0.0}},
      {"ubyte", NetCdf::NC_UBYTE_TYPE, false, {0, 255, 254.9, 200, NaN}},
      {"ushort", NetCdf::NC_USHORT_TYPE, false, {0, 65535, 1.5}},
      {"uint", NetCdf::NC_UINT_TYPE, false, {4294967295.0, 3.9, 0}},
      {"int64", NetCdf::NC_INT64_TYPE, false, {9007199254740993.0, -9.2e18, 9.2e18, -1.5}},
      {"uint64", NetCdf::NC_UINT64_TYPE, false, {1.8e19, 0, 2.5}},
  };
  return cases;
}

// What a single-value write hands the library for a byte or short variable.
double Reduced(NetCdf::NetCdfType type, double x) {
  // Converting a double outside the int range is undefined in C++, so such values are replaced by
  // INT_MIN first. NaN fails both comparisons and takes the same path; the low 8 and 16 bits of
  // INT_MIN are zero, so NaN ends up as 0 in a byte or short.
  const int truncated = x > -2147483649.0 && x < 2147483648.0 ? int(x) : INT_MIN;
  if (type == NetCdf::NC_BYTE_TYPE) return static_cast<signed char>(truncated);
  if (type == NetCdf::NC_SHORT_TYPE) return static_cast<short>(truncated);
  return x;
}

// Records r = 0 .. count - 1 take the case's values in turn.
double ValueAt(const TypeCase& c, size_t r) { return c.values[r % c.values.size()]; }

// The reference: a file of the same variables written one value per library call.
void WriteReference(const std::string& path, bool version4, size_t records) {
  // Creates the file with plain library calls, so the expected bytes do not depend on the writer
  // under test. Length 0 makes "t" the unlimited dimension that grows with the records.
  int id = -1;
  ASSERT_EQ(nc_create(path.c_str(), version4 ? NC_NETCDF4 : NC_CLOBBER, &id), NC_NOERR);
  int dim = -1;
  ASSERT_EQ(nc_def_dim(id, "t", 0, &dim), NC_NOERR);
  std::vector<int> ids;
  for (const TypeCase& c : Cases()) {
    if (!version4 && !c.classic) continue;
    int var = -1;
    // The cast relies on the NetCdfType enumerators having the same numbers as the library's
    // nc_type.
    ASSERT_EQ(nc_def_var(id, c.name, nc_type(c.type), 1, &dim, &var), NC_NOERR);
    ids.push_back(var);
  }
  ASSERT_EQ(nc_enddef(id), NC_NOERR);
  // Counts only the variables that were defined. This loop must skip the same cases as the one
  // above, or ids[v] would belong to another type.
  size_t v = 0;
  for (const TypeCase& c : Cases()) {
    if (!version4 && !c.classic) continue;
    for (size_t r = 0; r < records; ++r) {
      const double x = Reduced(c.type, ValueAt(c, r));
      ASSERT_EQ(nc_put_var1_double(id, ids[v], &r, &x), NC_NOERR) << c.name << " " << x;
    }
    ++v;
  }
  ASSERT_EQ(nc_close(id), NC_NOERR);
}

void ExpectSameValues(const std::string& written, const std::string& reference, bool version4,
                      const std::string& group) {
  NetCdfFile file(written);
  // Classic files keep their variables at the root, so an empty group name compares the root
  // itself.
  NetCdfFile ours = group.empty() ? NetCdfFile(written) : file.group(group);
  NetCdfFile theirs(reference);
  for (const TypeCase& c : Cases()) {
    if (!version4 && !c.classic) continue;
    SCOPED_TRACE(c.name);
    // Raw bytes are compared because values would mislead: NaN differs from itself, while -0.0
    // equals 0.0.
    const std::string bytes = ours.rawValues(c.name);
    // Two empty results would compare equal, so the bytes must be present before the match means
    // anything.
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == theirs.rawValues(c.name));
  }
}

TEST(NetCdfRecordBufferTest, ClassicRecordsStoreWhatSingleValueWritesStore) {
  TempDir dir;
  const size_t records = 2100;  // more than two blocks
  WriteReference(dir.file("reference.nc"), false, records);
  {
    // The block destroys the writer before the file is opened again for comparison.
    std::unique_ptr<NetCdfWriter> writer(
        NetCdfWriter::NewNetCdfWriter(dir.file("ours.nc").c_str(), false, nullptr));
    NetCdf::NetCdfDim* t = writer->addDim("t", 0);
    std::vector<NetCdf::NetCdfVar*> vars;
    for (const TypeCase& c : Cases()) {
      if (!c.classic) continue;
      vars.push_back(writer->addVar(c.name, c.type, t));
      // The holder is a double for every type, so values such as 127.9 reach the writer's own
      // conversion unrounded.
      vars.back()->dataValue_ = Units::METER.dataValue(DOUBLE8);
    }
    ASSERT_TRUE(writer->initialize());
    for (size_t r = 0; r < records; ++r) {
      size_t v = 0;
      for (const TypeCase& c : Cases()) {
        // One writeRecord call stores a value of every variable, so all holders are set first. The
        // index moves only for classic cases, matching how vars was filled.
        if (c.classic) vars[v++]->dataValue_->setFrom(Units::METER, ValueAt(c, r));
      }
      ASSERT_TRUE(writer->writeRecord(Timestamp(long(r), 0)));
    }
    ASSERT_TRUE(writer->finalize());
  }
  ExpectSameValues(dir.file("ours.nc"), dir.file("reference.nc"), false, "");
}

TEST(NetCdfRecordBufferTest, Version4RecordsStoreWhatSingleValueWritesStore) {
  TempDir dir;
  const size_t records = 600;  // more than two chunks
  WriteReference(dir.file("reference.nc4"), true, records);
  {
    std::unique_ptr<NetCdfWriter> writer(
        NetCdfWriter::NewNetCdfWriter(dir.file("ours.nc4").c_str(), true, nullptr));
    NetCdfGroup* group = writer->addGroup("G");
    NetCdf::NetCdfDim* t = group->addDim("t", 0);
    std::vector<NetCdf::NetCdfVar*> vars;
    for (const TypeCase& c : Cases()) {
      vars.push_back(group->addVar(c.name, c.type, t));
      vars.back()->dataValue_ = Units::METER.dataValue(DOUBLE8);
    }
    ASSERT_TRUE(writer->initialize());
    // Each variable gets all its 600 records before the next one starts, although they share the
    // dimension "t", so the record position has to be kept per variable. No case is skipped here,
    // hence vars[v] belongs to Cases()[v].
    for (size_t v = 0; v < vars.size(); ++v) {
      for (size_t r = 0; r < records; ++r) {
        vars[v]->dataValue_->setFrom(Units::METER, ValueAt(Cases()[v], r));
        ASSERT_TRUE(group->writeVarRecord(vars[v], nullptr)) << Cases()[v].name;
      }
    }
    ASSERT_TRUE(writer->finalize());
  }
  ExpectSameValues(dir.file("ours.nc4"), dir.file("reference.nc4"), true, "G");
}

// A value the library would reject must not wait in a block, or its failure would surface at a
// later record than the one that caused it. The cases sit just past the limits: 2147483647.5 is
// above the largest int even though truncation would fit, -0.5 is below zero for an unsigned byte,
// and the two long integers are 2^64 and 2^63, one more than their types hold. NaN may wait for
// floating-point types but not for int.
TEST(NetCdfRecordBufferTest, OnlyValuesTheLibraryStoresWithoutARangeFailureWait) {
  struct Case {
    NetCdf::NetCdfType type;
    double value;
    bool buffered;
  };
  const Case cases[] = {
      {NetCdf::NC_FLOAT_TYPE, NaN, true},         {NetCdf::NC_FLOAT_TYPE, INFINITY, false},
      {NetCdf::NC_FLOAT_TYPE, 1e39, false},       {NetCdf::NC_INT_TYPE, NaN, false},
      {NetCdf::NC_INT_TYPE, 2147483647.5, false}, {NetCdf::NC_UBYTE_TYPE, -0.5, false},
      {NetCdf::NC_UINT64_TYPE, 18446744073709551616.0, false},
      {NetCdf::NC_INT64_TYPE, 9223372036854775808.0, false},
      {NetCdf::NC_DOUBLE_TYPE, NaN, true},        {NetCdf::NC_CHAR_TYPE, 65, false},
      {NetCdf::NC_STRING_TYPE, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetCdfRecordBuffer::Buffers(c.type, c.value), c.buffered)
        << "type " << c.type << " value " << c.value;
  }
}

}  // namespace
