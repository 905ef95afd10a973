/*
 * Writes datasets through HDF5File, closes the file and checks what an independent reader finds in
 * it: types, shapes, chunks, filters, attributes and values. Tests get a group from open(), add
 * datasets, feed rows through WriteNumber or WriteBytes, and call reopen(), which finalizes the
 * file and hands out the reader. Where Matlab attributes are checked, writeHeader() comes after
 * the datasets are added and before reopen(). Rows are the first dimension throughout, so a scalar
 * dataset is a column of shape {rows, 1}.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/DataValue.h"
#include "data/StrValue.h"
#include "layers/HDF5Dataset.h"
#include "layers/HDF5File.h"
#include "support/HDF5FileReader.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "units/Units.h"

using testing_support::HDF5FileReader;
using testing_support::StdoutCapture;
using testing_support::TempDir;

namespace {

using Shape = std::vector<hsize_t>;

// Holds one file at a time, first as writer and then as reader. open() must come before reopen(),
// and the dataset pointers in the tests are used only between the two.
class HDF5DatasetTest : public ::testing::Test {
protected:
  // A file in the test's directory, plain or in Matlab mode, with the group /g.
  HDF5Group* open(bool matlab = false) {
    // Set before path() is called, because path() picks the file extension from it.
    matlab_ = matlab;
    file_ = std::make_unique<HDF5File>(Str(path().c_str()), matlab);
    EXPECT_TRUE(file_->isCreated());
    return file_->addGroup(Str("g"), false);
  }
  // Closes the file and opens it for reading.
  HDF5FileReader& reopen() {
    // The captured output gets a directory of its own and so stays apart from the file under test.
    TempDir printedDir;
    StdoutCapture printed(printedDir.file("stdout"));
    const bool finalized = file_->finalize();
    // Finalizing a Matlab file prints one line about its temporary file and a plain file prints
    // nothing, so any other message fails the test.
    EXPECT_EQ(printed.finish(), file_->isMatlab() ? "Cleaning up temporary file...\n" : "");
    EXPECT_TRUE(finalized);
    reader_ = std::make_unique<HDF5FileReader>(path());
    EXPECT_TRUE(reader_->isOpen());
    return *reader_;
  }
  std::string path() const { return dir_.file(matlab_ ? "test.mat" : "test.h5"); }

  // Passes the value in the dataset's own unit, so no conversion changes the number on its way in.
  static void WriteNumber(HDF5Dataset* dataset, double value) {
    dataset->getDataValue()->setFrom(dataset->getDataValue()->getUnit(), value);
    EXPECT_TRUE(dataset->writeDataValue());
  }
  // The length is given explicitly, so zero bytes inside the data count. The cast is unchecked and
  // holds only for datasets whose data value is a StrValue; the tests use it with STRVALUE
  // datasets.
  static void WriteBytes(HDF5Dataset* dataset, const std::string& bytes) {
    static_cast<StrValue*>(dataset->getDataValue())->setString(Str(bytes.data(), bytes.size()));
    dataset->writeDataValue();
  }

  // Members are destroyed in reverse order, so the reader and the writer are gone before the
  // directory that holds their file.
  TempDir dir_;
  bool matlab_ = false;
  std::unique_ptr<HDF5File> file_;
  std::unique_ptr<HDF5FileReader> reader_;
};

TEST_F(HDF5DatasetTest, ScalarColumnGrowsByOneRowPerValue) {
  HDF5Dataset* dataset = open()->addDataset(Str("value"), DOUBLE8, Units::METER, true, NOT_BLOB, 1);
  for (double value : {1.5, -2.0, 3.25}) WriteNumber(dataset, value);
  EXPECT_EQ(dataset->getRowCount(), 3u);
  HDF5FileReader& file = reopen();
  // One value per row still gives two dimensions. The first can grow without limit, the second is
  // fixed at 1.
  EXPECT_EQ(file.shape("/g/value"), (Shape{3, 1}));
  EXPECT_EQ(file.maxShape("/g/value"), (Shape{H5S_UNLIMITED, 1}));
  EXPECT_EQ(file.doubles("/g/value"), (std::vector<double>{1.5, -2.0, 3.25}));
}

TEST_F(HDF5DatasetTest, NumberTypesAndMatlabClassesByBinaryType) {
  struct Case {
    BinaryDataType type;
    const char* typeName;
    const char* matlabClass;
    double written;
    double read;  // as the type holds it
  };
  // 0.1 has no exact binary form, so it shows whether a value was narrowed to 32 bits, while 0.5
  // and 2.5 are exact in both widths. 255 and 65535 are the largest values of their types and
  // would turn negative if the type were signed.
  const Case cases[] = {
      {NO_TYPE, "F64LE", "double", 0.1, 0.1},
      {DOUBLE8, "F64LE", "double", 0.1, 0.1},
      {DOUBLE6, "F64LE", "double", 2.5, 2.5},
      {UCHAR1, "U8LE", "uint8", 255, 255},
      {SHORT2, "I16LE", "int16", -5, -5},
      {USHORT2, "U16LE", "uint16", 65535, 65535},
      {INT4, "I32LE", "int32", -100000, -100000},
      {FLOAT2, "F32LE", "single", 0.5, 0.5},
      {FLOAT3, "F32LE", "single", 0.5, 0.5},
      {FLOAT4, "F32LE", "single", 0.1, static_cast<double>(0.1f)},
      {DOUBLE4, "F32LE", "single", 0.1, static_cast<double>(0.1f)},
  };
  // Matlab mode, because the MATLAB_class attribute checked below is not written to plain files.
  HDF5Group* group = open(true);
  std::vector<std::string> names;
  for (const Case& c : cases) {
    // The size is taken before the name is added, so the names run from t0 and the index in names
    // equals the index in cases.
    names.push_back("t" + std::to_string(names.size()));
    HDF5Dataset* dataset =
        group->addDataset(Str(names.back().c_str()), c.type, Units::NONE, true, NOT_BLOB, 1);
    WriteNumber(dataset, c.written);
  }
  // Comes after the loop, so that the header covers the attributes of all the datasets made in it.
  file_->writeHeader();
  HDF5FileReader& file = reopen();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = "/g/" + names[i];
    SCOPED_TRACE(cases[i].typeName + std::string(" from type ") + std::to_string(cases[i].type));
    EXPECT_EQ(file.typeName(path), cases[i].typeName);
    EXPECT_EQ(file.textAttribute(path, "MATLAB_class"), cases[i].matlabClass);
    EXPECT_EQ(file.doubles(path), (std::vector<double>{cases[i].read}));
  }
}

TEST_F(HDF5DatasetTest, ArrayTypesAndMatlabClassesByBlobType) {
  struct Case {
    BlobType blob;
    const char* typeName;
    const char* matlabClass;
  };
  const Case cases[] = {
      {BLOB_INT8, "I8LE", "int8"},         {BLOB_INT16LE, "I16LE", "int16"},
      {BLOB_INT16BE, "I16BE", "int16"},    {BLOB_INT32LE, "I32LE", "int32"},
      {BLOB_INT32BE, "I32BE", "int32"},    {BLOB_INT64LE, "I64LE", "int64"},
      {BLOB_INT64BE, "I64BE", "int64"},    {BLOB_UINT8, "U8LE", "uint8"},
      {BLOB_UINT16LE, "U16LE", "uint16"},  {BLOB_UINT16BE, "U16BE", "uint16"},
      {BLOB_UINT32LE, "U32LE", "uint32"},  {BLOB_UINT32BE, "U32BE", "uint32"},
      {BLOB_UINT64LE, "U64LE", "uint64"},  {BLOB_UINT64BE, "U64BE", "uint64"},
      {BLOB_FLOAT32LE, "F32LE", "single"}, {BLOB_FLOAT32BE, "F32BE", "single"},
      {BLOB_FLOAT64LE, "F64LE", "double"}, {BLOB_FLOAT64BE, "F64BE", "double"},
  };
  HDF5Group* group = open(true);
  for (const Case& c : cases) {
    // Rank 2 counts the row dimension, so the 3 is the number of elements in a row. Each dataset
    // is named after the type it should have, and no rows are written: type and class are fixed at
    // creation, and the shape is {0, 3}.
    group->addDataset(Str(c.typeName), STRVALUE, Units::COUNT, true, c.blob, 2, 3);
  }
  file_->writeHeader();
  HDF5FileReader& file = reopen();
  for (const Case& c : cases) {
    const std::string path = std::string("/g/") + c.typeName;
    EXPECT_EQ(file.typeName(path), c.typeName);
    EXPECT_EQ(file.textAttribute(path, "MATLAB_class"), c.matlabClass) << c.typeName;
    EXPECT_EQ(file.shape(path), (Shape{0, 3})) << c.typeName;
  }
  // Values that name no element type, the count at the end of the enumeration included, fall back
  // to the class for text.
  EXPECT_STREQ(HDF5Dataset::MatlabClassFromBlobType(NOT_BLOB), "char");
  EXPECT_STREQ(HDF5Dataset::MatlabClassFromBlobType(BLOB_TYPE_COUNT), "char");
  // Without an element type the dataset holds object references, as text rows do. H5Tequal returns
  // a negative number on error, so the result is compared with 0 instead of being used as a truth
  // value.
  EXPECT_TRUE(H5Tequal(HDF5Dataset::TypeIdFromBlobType(NOT_BLOB), H5T_STD_REF_OBJ) > 0);
}

TEST_F(HDF5DatasetTest, ShortArraysAreFilledWithNaNAndLongOnesCut) {
  HDF5Group* group = open();
  HDF5Dataset* little =
      group->addDataset(Str("little"), STRVALUE, Units::COUNT, true, BLOB_FLOAT32LE, 2, 4);
  HDF5Dataset* big =
      group->addDataset(Str("big"), STRVALUE, Units::COUNT, true, BLOB_FLOAT64BE, 2, 2);
  HDF5Dataset* counts =
      group->addDataset(Str("counts"), STRVALUE, Units::COUNT, true, BLOB_UINT16LE, 2, 3);
  const float two[2] = {1.5f, -2.0f};
  WriteBytes(little, std::string(reinterpret_cast<const char*>(two), sizeof two));
  const unsigned char bigOne[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};  // 1.0 big-endian
  WriteBytes(big, std::string(reinterpret_cast<const char*>(bigOne), 8));
  // Each string carries its length because the zero bytes would end it early. The elements are 1,
  // 2, 3 and 4 with the low byte first, and the row has room for three.
  WriteBytes(counts, std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));  // four: one too many
  WriteBytes(counts, std::string("\x07", 1));                              // half an element
  HDF5FileReader& file = reopen();

  // NaN never equals itself, so the fill is compared byte by byte. The row has 4 floats or 16
  // bytes: the 8 bytes written, then two fills at offsets 8 and 12.
  const std::vector<unsigned char> floats = file.raw("/g/little");
  ASSERT_EQ(floats.size(), 16u);
  EXPECT_EQ(std::memcmp(floats.data(), two, sizeof two), 0);
  // The 32-bit pattern 0xFFC00000, a quiet NaN with the sign bit set, stored with the low byte
  // first.
  const unsigned char nan32[4] = {0x00, 0x00, 0xC0, 0xFF};
  EXPECT_EQ(std::memcmp(floats.data() + 8, nan32, 4), 0);
  EXPECT_EQ(std::memcmp(floats.data() + 12, nan32, 4), 0);

  const std::vector<unsigned char> doubles = file.raw("/g/big");
  // The fill follows the byte order of the dataset: here the NaN 0xFFF8000000000000 starts with
  // its high byte, just like the 1.0 before it.
  const unsigned char expected[16] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xFF, 0xF8, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(doubles.size(), 16u);
  EXPECT_EQ(std::memcmp(doubles.data(), expected, 16), 0);
  const std::vector<double> values = file.doubles("/g/big");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_TRUE(std::isnan(values[1]));

  EXPECT_EQ(file.shape("/g/counts"), (Shape{2, 3}));
  // Integers have no NaN, so gaps become zero. The single byte 7 is the low half of an element
  // whose missing high half is zero, which makes the second row 7, 0, 0.
  EXPECT_EQ(file.integers("/g/counts"), (std::vector<int64_t>{1, 2, 3, 7, 0, 0}));
}

TEST_F(HDF5DatasetTest, ChunksHoldAbout1024ElementsWhenCompressed) {
  struct Case {
    const char* name;
    bool compress;
    int rank;
    // The sizes of the array dimensions after the row; those the rank does not use are 0.
    unsigned short m, n, o;
    Shape shape;
    Shape chunk;
  };
  // A compressed chunk takes 1024 divided by the elements per row, rounded down, but at least one
  // row: 1024 / 300 gives 3, 1024 / 2000 would give 0 and becomes 1, and a 4 by 8 matrix with 32
  // elements gives 32. Without compression a chunk is a single row.
  const Case cases[] = {
      {"scalars", true, 1, 0, 0, 0, {0, 1}, {1024, 1}},
      {"uncompressed", false, 1, 0, 0, 0, {0, 1}, {1, 1}},
      {"bytes300", true, 2, 300, 0, 0, {0, 300}, {3, 300}},
      {"bytes2000", true, 2, 2000, 0, 0, {0, 2000}, {1, 2000}},
      {"bytes1024", true, 2, 1024, 0, 0, {0, 1024}, {1, 1024}},
      {"matrix", true, 3, 4, 8, 0, {0, 4, 8}, {32, 4, 8}},
      {"cube", true, 4, 2, 2, 2, {0, 2, 2, 2}, {128, 2, 2, 2}},
      {"uncompressedArray", false, 2, 300, 0, 0, {0, 300}, {1, 300}},
  };
  HDF5Group* group = open();
  for (const Case& c : cases) {
    group->addDataset(Str(c.name), STRVALUE, Units::COUNT, c.compress, BLOB_UINT8, c.rank, c.m, c.n,
                      c.o);
  }
  HDF5FileReader& file = reopen();
  for (const Case& c : cases) {
    const std::string path = std::string("/g/") + c.name;
    EXPECT_EQ(file.shape(path), c.shape) << c.name;
    EXPECT_EQ(file.chunk(path), c.chunk) << c.name;
    // The reader reports -1 for a dataset without a deflate filter.
    EXPECT_EQ(file.deflateLevel(path), c.compress ? 1 : -1) << c.name;
  }
}

TEST_F(HDF5DatasetTest, ArrayDimensionOfSizeZeroIsStoredWithSizeOne) {
  HDF5Group* group = open();
  TempDir printedDir;
  // The message appears while the dataset is created, so the capture surrounds just that call.
  StdoutCapture printed(printedDir.file("stdout"));
  HDF5Dataset* dataset =
      group->addDataset(Str("open"), STRVALUE, Units::COUNT, true, BLOB_UINT16LE, 3, 0, 2);
  const std::string message = printed.finish();
  // Three elements for a row that holds 1 * 2 = 2: the third, 7, is cut off.
  WriteBytes(dataset, std::string("\x05\x00\x06\x00\x07\x00", 6));
  EXPECT_EQ(message,
            "Dataset /g/open has an array dimension of size 0; it is stored with size 1.\n");
  HDF5FileReader& file = reopen();
  EXPECT_EQ(file.shape("/g/open"), (Shape{1, 1, 2}));
  // The chunk is computed from the corrected size, 1024 / (1 * 2) = 512; a size of 0 would have no
  // valid quotient.
  EXPECT_EQ(file.chunk("/g/open"), (Shape{512, 1, 2}));
  EXPECT_EQ(file.integers("/g/open"), (std::vector<int64_t>{5, 6}));
}

TEST_F(HDF5DatasetTest, NumberInAnArrayDatasetFillsItsFirstElement) {
  // A scalar encoding declared with array dimensions: the row takes the number in its first
  // element rather than reading past it.
  HDF5Dataset* dataset = open()->addDataset(Str("odd"), FLOAT4, Units::METER, true, NOT_BLOB, 2, 3);
  WriteNumber(dataset, 4.0);
  HDF5FileReader& file = reopen();
  const std::vector<double> values = file.doubles("/g/odd");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], 4.0);
  // The two elements that the number does not reach get the same NaN fill as a short array.
  EXPECT_TRUE(std::isnan(values[1]) && std::isnan(values[2]));
}

TEST_F(HDF5DatasetTest, RowsAcrossManyBlocksKeepTheirOrder) {
  HDF5Group* group = open();
  HDF5Dataset* scalars = group->addDataset(Str("s"), INT4, Units::COUNT, true, NOT_BLOB, 1);
  HDF5Dataset* column = group->addDataset(Str("u"), DOUBLE8, Units::COUNT, false, NOT_BLOB, 1);
  HDF5Dataset* arrays =
      group->addDataset(Str("a"), STRVALUE, Units::COUNT, true, BLOB_INT32LE, 2, 5);
  // No multiple of the chunk sizes: at 1024 rows a chunk the scalars fill 29 chunks and leave 305
  // rows, and at 204 rows a chunk the arrays leave 13. The last, partly filled chunk is therefore
  // tested too.
  constexpr int ROWS = 30001;
  for (int row = 0; row < ROWS; ++row) {
    // The three datasets take turns row by row, so rows that strayed into a neighbour's storage
    // would show up as wrong values.
    WriteNumber(scalars, row);
    WriteNumber(column, row * 0.5);
    // The ints are copied as they lie in memory, which matches BLOB_INT32LE on a little-endian
    // machine.
    const int elements[5] = {row, -row, row + 1, row + 2, row + 3};
    WriteBytes(arrays, std::string(reinterpret_cast<const char*>(elements), sizeof elements));
  }
  HDF5FileReader& file = reopen();
  EXPECT_EQ(file.shape("/g/s"), (Shape{ROWS, 1}));
  EXPECT_EQ(file.shape("/g/u"), (Shape{ROWS, 1}));
  EXPECT_EQ(file.shape("/g/a"), (Shape{ROWS, 5}));
  const std::vector<int64_t> s = file.integers("/g/s");
  const std::vector<double> u = file.doubles("/g/u");
  const std::vector<int64_t> a = file.integers("/g/a");
  ASSERT_EQ(s.size(), size_t(ROWS));
  ASSERT_EQ(u.size(), size_t(ROWS));
  ASSERT_EQ(a.size(), size_t(ROWS) * 5);
  // Counting the wrong rows gives one failure at the end instead of up to 30001 messages. The
  // array values come back flat, with row r starting at r * 5: row 2 is at 10 to 14 and holds 2,
  // -2, 3, 4, 5.
  int wrong = 0;
  for (int row = 0; row < ROWS; ++row) {
    if (s[row] != row || u[row] != row * 0.5 || a[row * 5] != row || a[row * 5 + 1] != -row ||
        a[row * 5 + 4] != row + 3) {
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(HDF5DatasetTest, TextDatasetsAreColumnsOfCharacters) {
  HDF5Group* group = open(true);
  const char text[] = "m\xE9ter";  // a byte above 127 keeps its value
  group->addScalarDataset(Str("units"), text, 5, Units::NONE);
  // The unit decides the type: with Units::BYTE the data stays one byte wide and gets the class
  // uint8, while text is widened to 16-bit characters of class char.
  group->addScalarDataset(Str("raw"), "\x01\x02\xFF", 3, Units::BYTE);
  group->addScalarDataset(Str("empty"), "", 0, Units::NONE);
  file_->writeHeader();
  HDF5FileReader& file = reopen();
  EXPECT_EQ(file.typeName("/g/units"), "U16LE");
  EXPECT_EQ(file.shape("/g/units"), (Shape{5, 1}));
  // 0xE9 must come back as 233; a sign-extended char would give 0xFFE9.
  EXPECT_EQ(file.integers("/g/units"), (std::vector<int64_t>{'m', 0xE9, 't', 'e', 'r'}));
  EXPECT_EQ(file.textAttribute("/g/units", "MATLAB_class"), "char");
  EXPECT_EQ(file.intAttribute("/g/units", "MATLAB_int_decode"), 2);
  EXPECT_EQ(file.attributeSize("/g/units", "MATLAB_int_decode"), 1u);

  EXPECT_EQ(file.typeName("/g/raw"), "U8LE");
  EXPECT_EQ(file.integers("/g/raw"), (std::vector<int64_t>{1, 2, 255}));
  EXPECT_EQ(file.textAttribute("/g/raw", "MATLAB_class"), "uint8");
  EXPECT_EQ(file.attributeSize("/g/raw", "MATLAB_int_decode"), 0u);

  // A length of 0 still makes a dataset: no rows, but the usual width of one.
  EXPECT_EQ(file.shape("/g/empty"), (Shape{0, 1}));
}

TEST_F(HDF5DatasetTest, TextRowsReferToNewDatasetsInRefs) {
  HDF5Group* group = open(true);
  HDF5Dataset* texts = group->addDataset(Str("value"), STRVALUE, Units::NONE, true, NOT_BLOB, 1);
  HDF5Dataset* other = group->addDataset(Str("other"), STRVALUE, Units::NONE, true, NOT_BLOB, 1);
  file_->writeHeader();
  // Odd texts go to one dataset and even ones to the other, 32 and 31 of them. Both draw their
  // names from one counter for the whole file, so text 1 is "b", text 2 is "c" and text 3 is "d".
  for (int i = 1; i <= 63; ++i) {
    WriteBytes(i % 2 == 0 ? other : texts, "text " + std::to_string(i));
  }
  HDF5FileReader& file = reopen();
  EXPECT_EQ(file.typeName("/g/value"), "REF");
  EXPECT_EQ(file.textAttribute("/g/value", "MATLAB_class"), "cell");
  const std::vector<std::string> paths = file.referencedPaths("/g/value");
  ASSERT_EQ(paths.size(), 32u);
  EXPECT_EQ(paths[0], "/#refs#/b");
  EXPECT_EQ(paths[1], "/#refs#/d");
  // The last odd text, 2 * 31 + 1 = 63, needs two digits: 63 is 1 + 1 * 62, and the digit 1 is
  // "b".
  EXPECT_EQ(paths[31], "/#refs#/bb");  // the 63rd text of the file
  EXPECT_EQ(file.referencedPaths("/g/other")[0], "/#refs#/c");
  EXPECT_EQ(file.text("/#refs#/bb"), "text 63");
  EXPECT_EQ(file.text("/#refs#/b"), "text 1");
  EXPECT_EQ(file.textAttribute("/#refs#/bb", "MATLAB_class"), "char");
  EXPECT_EQ(file.intAttribute("/#refs#/bb", "MATLAB_int_decode"), 2);
  // Each text has a dataset of its own, so none of the 63 was overwritten by one with the same
  // name.
  EXPECT_EQ(file.members("/#refs#").size(), 63u);
  EXPECT_EQ(file.attributes("/#refs#"), std::vector<std::string>{});
}

// The digits run a to z, A to Z, 0 to 9. 62 is 0 + 1 * 62 and gives "ab"; 3843 is 61 + 61 * 62 and
// gives "99"; 3844 is 62 * 62 and takes a third digit, "aab".
TEST(HDF5DatasetNames, ReferenceNamesCountInBase62LeastSignificantDigitFirst) {
  const std::pair<size_t, const char*> cases[] = {
      {0, "a"},  {1, "b"},   {25, "z"},  {26, "A"},    {52, "0"},
      {61, "9"}, {62, "ab"}, {63, "bb"}, {3843, "99"}, {3844, "aab"},
  };
  for (const auto& c : cases) EXPECT_EQ(HDF5Dataset::ReferenceName(c.first), c.second) << c.first;
}

}  // namespace
