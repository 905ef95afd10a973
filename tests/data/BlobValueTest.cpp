// Blob values: element sizes, element access for every type in both byte orders, storing with
// truncation and low-bit wrapping, unit conversion on access, the array forms in one, two and
// three dimensions, text, copies and the string encoding round trip.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/BlobURI.h"
#include "data/BlobValue.h"
#include "data/DoubleValue.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"

namespace {

using testing_support::FromHex;
using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;
using testing_support::ToHex;

// Copies by length, so zero bytes inside binary content do not cut the result short.
std::string Text(const Str& s) { return std::string(s.data(), s.length()); }
std::string Bytes(const BlobValue& blob) { return Text(blob.asString()); }

// The dimensions default to 0, and only the three-dimensional test gives real ones. The
// two-dimensional test stores its 2 by 3 array with zeros here, so setFrom works from its own
// arguments.
BlobURI Uri(BlobType type, const Unit& unit = Units::COUNT, unsigned short d1 = 0,
            unsigned short d2 = 0, unsigned short d3 = 0) {
  return BlobURI("Test", "blob", unit, type, d1, d2, d3);
}

// fromBinary takes its length as an unsigned short, so bytes must hold at most 65535 characters; a
// longer string would wrap in the cast and load only a part.
BlobValue FromBytes(BlobType type, const std::string& bytes, const Unit& unit = Units::COUNT) {
  BlobValue blob(Uri(type, unit));
  blob.fromBinary(bytes.data(), static_cast<unsigned short>(bytes.size()));
  return blob;
}

// The loop has no count of its own and ends at the first index get refuses. A get that kept
// returning true past the last element would make it run on.
std::vector<double> Elements(const BlobValue& blob, const Unit& unit) {
  std::vector<double> out;
  double x = 0.0;
  for (size_t i = 0; blob.get(i, unit, x); ++i) out.push_back(x);
  return out;
}

TEST(BlobValueTest, ElementSizes) {
  // The index is the number of the BlobType, so the order of this table has to follow the
  // enumeration.
  const size_t expected[] = {0, 1, 2, 2, 4, 4, 8, 8, 1, 2, 2, 4, 4, 8, 8, 4, 4, 8, 8};
  // An ASSERT rather than an EXPECT, because with more types than the 19 entries the loop below
  // would read past the table.
  ASSERT_EQ(19, BLOB_TYPE_COUNT);
  for (int type = 0; type < BLOB_TYPE_COUNT; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(expected[type], BlobValue::ELEMENT_SIZE[type]);
    EXPECT_EQ(expected[type], BlobValue::ElementSize(static_cast<BlobType>(type)));
  }
  // Numbers outside the enumeration have no entry in ELEMENT_SIZE, so the function has to answer 0
  // for them instead of indexing the table.
  EXPECT_EQ(0u, BlobValue::ElementSize(BLOB_TYPE_COUNT));
  EXPECT_EQ(0u, BlobValue::ElementSize(static_cast<BlobType>(200)));
}

TEST(BlobValueTest, EmptyBlobFromIdentifier) {
  BlobValue blob(Uri(BLOB_FLOAT32LE, Units::CENTIMETER));
  EXPECT_EQ(BLOB_FLOAT32LE, blob.getBlobType());
  EXPECT_EQ(&Units::CENTIMETER, &blob.getUnit());
  EXPECT_EQ(MULTIVALUE, blob.getBinaryType());
  EXPECT_EQ(0u, blob.getTypeSize());
  EXPECT_EQ(0u, blob.getElementCount());
  // Starts at 0 so that the NaN check proves that a refused get still writes to its output.
  double x = 0.0;
  EXPECT_FALSE(blob.get(0, Units::CENTIMETER, x));
  EXPECT_TRUE(std::isnan(x));
}

struct DecodeCase {
  BlobType type;
  const char* hex;
  std::vector<double> expected;
};

TEST(BlobValueTest, ElementsOfEveryTypeAndByteOrder) {
  // The same bytes appear in both orders to tell them apart: 01 02 is 0x0201 = 513 little-endian
  // and 0x0102 = 258 big-endian, while FF FE is 0xFEFF = -257 or 0xFFFE = -2 as a signed number.
  // The largest unsigned 64-bit value has no exact double, so the literal in the table and the
  // element read both round to 2 to the power of 64.
  const DecodeCase cases[] = {
      {BLOB_INT8, "FF 7F 80", {-1, 127, -128}},
      {BLOB_INT16LE, "01 02 FF FE", {513, -257}},
      {BLOB_INT16BE, "01 02 FF FE", {258, -2}},
      {BLOB_INT32LE, "00 00 01 00", {65536}},
      {BLOB_INT32BE, "FF FF FF FE 00 00 01 00", {-2, 256}},
      {BLOB_INT64LE, "FE FF FF FF FF FF FF FF", {-2}},
      {BLOB_INT64BE, "00 00 00 00 00 00 01 00", {256}},
      {BLOB_UINT8, "FF 00 80", {255, 0, 128}},
      {BLOB_UINT16LE, "FF FF 34 12", {65535, 4660}},
      {BLOB_UINT16BE, "12 34", {4660}},
      {BLOB_UINT32LE, "00 00 01 00", {65536}},
      {BLOB_UINT32BE, "FF FF FF FF", {4294967295.0}},
      {BLOB_UINT64LE, "FF FF FF FF FF FF FF FF", {18446744073709551615.0}},
      {BLOB_UINT64BE, "80 00 00 00 00 00 00 00", {9223372036854775808.0}},
      {BLOB_FLOAT32LE, "00 00 80 3F 00 00 20 C0", {1.0, -2.5}},
      {BLOB_FLOAT32BE, "3F 80 00 00 C0 20 00 00", {1.0, -2.5}},
      {BLOB_FLOAT64LE, "00 00 00 00 00 00 F0 3F", {1.0}},
      {BLOB_FLOAT64BE, "40 09 21 FB 54 44 2D 18", {3.141592653589793}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    BlobValue blob = FromBytes(c.type, FromHex(c.hex));
    EXPECT_EQ(c.expected.size(), blob.getElementCount());
    EXPECT_EQ(c.expected, Elements(blob, Units::COUNT));
    double x = 0.0;
    // The element count is the first index past the end, so this catches a bound that is off by
    // one.
    EXPECT_FALSE(blob.get(c.expected.size(), Units::COUNT, x));
    EXPECT_TRUE(std::isnan(x));
  }
}

TEST(BlobValueTest, TrailingPartialElementIsIgnored) {
  // Five bytes hold two whole 16-bit elements; the fifth byte, 07, belongs to no element and is
  // not padded into a third.
  BlobValue blob = FromBytes(BLOB_INT16BE, FromHex("01 02 FF FE 07"));
  EXPECT_EQ(2u, blob.getElementCount());
  EXPECT_EQ(std::vector<double>({258, -2}), Elements(blob, Units::COUNT));
}

TEST(BlobValueTest, TypesWithoutElements) {
  const BlobType types[] = {NOT_BLOB, BLOB_TYPE_COUNT, static_cast<BlobType>(200)};
  for (BlobType type : types) {
    SCOPED_TRACE(static_cast<int>(type));
    // The four bytes are kept although the type gives them no element size. Element access has to
    // fail for them, and the refused set must leave them as they were.
    BlobValue blob = FromBytes(type, FromHex("01 02 03 04"));
    EXPECT_EQ(0u, blob.getElementCount());
    double x = 0.0;
    EXPECT_FALSE(blob.get(0, Units::COUNT, x));
    EXPECT_TRUE(std::isnan(x));
    EXPECT_FALSE(blob.set(0, Units::COUNT, 5.0));
    EXPECT_EQ(FromHex("01 02 03 04"), Bytes(blob));
    const double values[] = {1.0};
    EXPECT_FALSE(blob.setFrom(Units::COUNT, values, 1));
  }
}

struct StoreCase {
  BlobType type;
  double x;
  const char* hex;
};

TEST(BlobValueTest, StoringTruncatesWrapsAndRounds) {
  // Integers drop the fraction first and then keep the low bits: -1.9 becomes -1 or FF, 300 is
  // 0x12C and leaves 2C, 70000 is 0x11170 and leaves 0x1170, stored as 70 11. The wide cases do
  // the same beyond 64 bits: twice 2 to the power of 64 plus 8192 leaves 0x2000. The large
  // literals are chosen to be exact doubles; 18446744073709549568 is the largest one below 2 to
  // the power of 64.
  const StoreCase cases[] = {
      {BLOB_INT8, -1.9, "FF"},
      {BLOB_INT8, 300.0, "2C"},
      {BLOB_INT8, -129.0, "7F"},
      {BLOB_UINT8, 255.9, "FF"},
      {BLOB_UINT8, 256.0, "00"},
      {BLOB_INT16LE, 258.7, "02 01"},
      {BLOB_INT16BE, 258.7, "01 02"},
      {BLOB_INT16BE, -2.0, "FF FE"},
      {BLOB_UINT16LE, 70000.0, "70 11"},
      {BLOB_UINT16BE, -1.0, "FF FF"},
      {BLOB_INT32LE, -2.5, "FE FF FF FF"},
      {BLOB_INT32BE, 65536.0, "00 01 00 00"},
      {BLOB_UINT32LE, 4294967296.0 + 5.0, "05 00 00 00"},
      {BLOB_UINT32BE, 4294967295.0, "FF FF FF FF"},
      {BLOB_INT64LE, -2.0, "FE FF FF FF FF FF FF FF"},
      {BLOB_INT64BE, 256.0, "00 00 00 00 00 00 01 00"},
      {BLOB_UINT64LE, 9223372036854775808.0, "00 00 00 00 00 00 00 80"},
      {BLOB_UINT64BE, 18446744073709549568.0, "FF FF FF FF FF FF F8 00"},
      {BLOB_UINT64LE, 18446744073709551616.0 * 2.0 + 8192.0, "00 20 00 00 00 00 00 00"},
      {BLOB_INT64LE, -18446744073709551616.0 - 4096.0, "00 F0 FF FF FF FF FF FF"},
      {BLOB_FLOAT32LE, 1.0, "00 00 80 3F"},
      {BLOB_FLOAT32BE, -2.5, "C0 20 00 00"},
      {BLOB_FLOAT32LE, 0.1, "CD CC CC 3D"},
      {BLOB_FLOAT64LE, 1.0, "00 00 00 00 00 00 F0 3F"},
      {BLOB_FLOAT64BE, 3.141592653589793, "40 09 21 FB 54 44 2D 18"},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.x));
    BlobValue blob(Uri(c.type));
    // Makes room for one element, which set needs because it refuses an index beyond the current
    // elements.
    blob.setFromRaw(nullptr, 1);
    EXPECT_TRUE(blob.set(0, Units::COUNT, c.x));
    EXPECT_EQ(c.hex, ToHex(Bytes(blob)));
  }
}

// None of these numbers has an integer value, yet set reports success and stores a fixed pattern.
// The 64-bit element gets only its top bit set; the 32-bit element gets zero, which equals the low
// half of that same pattern.
TEST(BlobValueTest, NonFiniteNumbersIntoIntegerElements) {
  const double specials[] = {std::nan(""), INFINITY, -INFINITY};
  for (double x : specials) {
    SCOPED_TRACE(x);
    BlobValue narrow(Uri(BLOB_INT32LE));
    narrow.setFromRaw(nullptr, 1);
    EXPECT_TRUE(narrow.set(0, Units::COUNT, x));
    EXPECT_EQ("00 00 00 00", ToHex(Bytes(narrow)));
    BlobValue wide(Uri(BLOB_INT64LE));
    wide.setFromRaw(nullptr, 1);
    EXPECT_TRUE(wide.set(0, Units::COUNT, x));
    EXPECT_EQ("00 00 00 00 00 00 00 80", ToHex(Bytes(wide)));
  }
}

TEST(BlobValueTest, SetOutsideTheBlobChangesNothing) {
  BlobValue blob = FromBytes(BLOB_INT16LE, FromHex("01 00 02 00"));
  // Four bytes make elements 0 and 1, so index 2 is the first one outside and set must not enlarge
  // the blob for it.
  EXPECT_FALSE(blob.set(2, Units::COUNT, 9.0));
  EXPECT_EQ(FromHex("01 00 02 00"), Bytes(blob));
  EXPECT_TRUE(blob.set(1, Units::COUNT, 9.0));
  EXPECT_EQ(FromHex("01 00 09 00"), Bytes(blob));
}

TEST(BlobValueTest, ElementsConvertFromTheBlobUnit) {
  BlobValue blob = FromBytes(BLOB_FLOAT32LE, FromHex("00 00 C8 42 00 00 20 C0"),
                             Units::CENTIMETER);  // 100, -2.5
  EXPECT_EQ(std::vector<double>({100.0, -2.5}), Elements(blob, Units::CENTIMETER));
  std::vector<double> meters = Elements(blob, Units::METER);
  ASSERT_EQ(2u, meters.size());
  // Compared exactly, since centimeters to meters is expected to be one multiplication by 0.01.
  // Millimeters are compared with a tolerance because rounding may differ there.
  EXPECT_EQ(100.0 * 0.01, meters[0]);
  EXPECT_EQ(-2.5 * 0.01, meters[1]);
  std::vector<double> millimeters = Elements(blob, Units::MILLIMETER);
  ASSERT_EQ(2u, millimeters.size());
  EXPECT_DOUBLE_EQ(1000.0, millimeters[0]);
  EXPECT_DOUBLE_EQ(-25.0, millimeters[1]);

  BlobValue celsius = FromBytes(BLOB_INT16LE, FromHex("14 00"), Units::CELSIUS);  // 20
  double x = 0.0;
  // Temperatures need an offset as well as a factor: 20 + 273.15 is 293.15 kelvin, and 20 * 1.8 +
  // 32 is 68 Fahrenheit.
  ASSERT_TRUE(celsius.get(0, Units::KELVIN, x));
  EXPECT_DOUBLE_EQ(293.15, x);
  ASSERT_TRUE(celsius.get(0, Units::FAHRENHEIT, x));
  EXPECT_NEAR(68.0, x, 1e-9);
  ASSERT_TRUE(celsius.get(0, Units::CELSIUS, x));
  EXPECT_EQ(20.0, x);

  BlobValue inBase = FromBytes(BLOB_FLOAT64LE, FromHex("00 00 00 00 00 00 F0 3F"), Units::METER);
  ASSERT_TRUE(inBase.get(0, Units::CENTIMETER, x));
  EXPECT_EQ(100.0, x);
}

TEST(BlobValueTest, SetConvertsIntoTheBlobUnit) {
  BlobValue blob(Uri(BLOB_FLOAT32LE, Units::CENTIMETER));
  blob.setFromRaw(nullptr, 2);
  // The unit passed to set is that of the number, not of the blob: 0.25 m is stored as 25, while
  // 7.5 is already in centimeters and goes in unchanged.
  EXPECT_TRUE(blob.set(0, Units::METER, 0.25));
  EXPECT_TRUE(blob.set(1, Units::CENTIMETER, 7.5));
  EXPECT_EQ(std::vector<double>({25.0, 7.5}), Elements(blob, Units::CENTIMETER));

  BlobValue kelvin(Uri(BLOB_FLOAT64LE, Units::KELVIN));
  kelvin.setFromRaw(nullptr, 1);
  EXPECT_TRUE(kelvin.set(0, Units::CELSIUS, 20.0));
  double x = 0.0;
  kelvin.get(0, Units::KELVIN, x);
  EXPECT_DOUBLE_EQ(293.15, x);
}

TEST(BlobValueTest, IntegerElementsInTheirOwnUnitAreStoredExactly) {
  // Through the base unit 29 cm would become 28.999999999999996 and be truncated to 28.
  BlobValue blob(Uri(BLOB_INT16LE, Units::CENTIMETER));
  blob.setFromRaw(nullptr, 1);
  EXPECT_TRUE(blob.set(0, Units::CENTIMETER, 29.0));
  double x = 0.0;
  blob.get(0, Units::CENTIMETER, x);
  EXPECT_EQ(29.0, x);
  const int values[] = {29, 57, 58};
  // The array constructor and copyTo have to skip the conversion too when the units agree, because
  // integers are truncated on the way in and again on the way out, and a tiny rounding loss would
  // cost a whole unit.
  BlobValue fromArray(Units::CENTIMETER, values, 3, Uri(BLOB_INT32BE, Units::CENTIMETER));
  int back[3] = {0, 0, 0};
  EXPECT_EQ(3u, fromArray.copyTo(Units::CENTIMETER, back, 3));
  EXPECT_EQ(29, back[0]);
  EXPECT_EQ(57, back[1]);
  EXPECT_EQ(58, back[2]);
}

TEST(BlobValueTest, ConstructFromRawElements) {
  const std::string raw = FromHex("01 02 03 04 05 06");
  // The count is in elements, not bytes: two 16-bit elements take the first four of the six bytes.
  BlobValue blob(raw.data(), 2, Uri(BLOB_INT16BE));
  EXPECT_EQ(FromHex("01 02 03 04"), Bytes(blob));
  EXPECT_EQ(4u, blob.getTypeSize());
  EXPECT_EQ(std::vector<double>({0x0102, 0x0304}), Elements(blob, Units::COUNT));
  // A null source gives zeroed elements instead of a copy.
  BlobValue zeros(nullptr, 3, Uri(BLOB_FLOAT32LE));
  EXPECT_EQ(std::vector<double>({0.0, 0.0, 0.0}), Elements(zeros, Units::COUNT));
  // With an element size of 0, two elements come to no bytes at all, whatever the source holds.
  BlobValue none(raw.data(), 2, Uri(NOT_BLOB));
  EXPECT_EQ(0u, none.getTypeSize());
}

TEST(BlobValueTest, ConstructFromNumbersInAUnit) {
  const double meters[] = {0.01, 0.25, -1.0};
  BlobValue fromDoubles(Units::METER, meters, 3, Uri(BLOB_FLOAT64LE, Units::CENTIMETER));
  // Three elements of eight bytes each, whatever the unit of the input.
  EXPECT_EQ(24u, fromDoubles.getTypeSize());
  std::vector<double> cm = Elements(fromDoubles, Units::CENTIMETER);
  ASSERT_EQ(3u, cm.size());
  EXPECT_DOUBLE_EQ(1.0, cm[0]);
  EXPECT_DOUBLE_EQ(25.0, cm[1]);
  EXPECT_DOUBLE_EQ(-100.0, cm[2]);

  const float floats[] = {1.5f, -2.25f};
  BlobValue fromFloats(Units::COUNT, floats, 2, Uri(BLOB_FLOAT32BE));
  EXPECT_EQ(FromHex("3F C0 00 00 C0 10 00 00"), Bytes(fromFloats));

  const int ints[] = {-1, 40000};
  // Source and element type differ here: -1 wraps to FFFF, and 40000 is 0x9C40, stored low byte
  // first as 40 9C.
  BlobValue fromInts(Units::COUNT, ints, 2, Uri(BLOB_UINT16LE));
  EXPECT_EQ(FromHex("FF FF 40 9C"), Bytes(fromInts));
}

TEST(BlobValueTest, OneDimensionalArrays) {
  BlobValue blob(Uri(BLOB_INT32LE, Units::MILLIMETER));
  const double values[] = {1.0, 2.0, 3.0, 4.0};
  EXPECT_TRUE(blob.setFrom(Units::MILLIMETER, values, 4));
  EXPECT_EQ(4u, blob.getElementCount());
  double doubles[6] = {-1, -1, -1, -1, -1, -1};
  // The last argument is the room in the target. The result is the smaller of that and the element
  // count, so 4 here and 2 for the two floats below.
  EXPECT_EQ(4u, blob.copyTo(Units::MILLIMETER, doubles, 6));
  EXPECT_EQ(4.0, doubles[3]);
  EXPECT_EQ(-1.0, doubles[4]);  // beyond the blob nothing is written
  float floats[2] = {0, 0};
  EXPECT_EQ(2u, blob.copyTo(Units::MILLIMETER, floats, 2));
  EXPECT_EQ(2.0f, floats[1]);
  int ints[4] = {0, 0, 0, 0};
  EXPECT_EQ(4u, blob.copyTo(Units::CENTIMETER, ints, 4));
  EXPECT_EQ(0, ints[3]);  // 0.4 cm truncated
  // A new array replaces the elements, also with another count.
  const int two[] = {9, 8};
  EXPECT_TRUE(blob.setFrom(Units::MILLIMETER, two, 2));
  EXPECT_EQ(2u, blob.getElementCount());
  EXPECT_EQ(std::vector<double>({9, 8}), Elements(blob, Units::MILLIMETER));
}

TEST(BlobValueTest, TwoDimensionalArraysAreRowMajor) {
  double row0[] = {1, 2, 3};
  double row1[] = {4, 5, 6};
  double* rows[] = {row0, row1};
  BlobValue blob(Uri(BLOB_INT16BE));
  // Arrays of row pointers are flattened row after row, so row r and column c land at element r *
  // 3 + c.
  EXPECT_TRUE(blob.setFrom(Units::COUNT, rows, 2, 3));
  EXPECT_EQ(std::vector<double>({1, 2, 3, 4, 5, 6}), Elements(blob, Units::COUNT));
  EXPECT_EQ(FromHex("00 01 00 02 00 03 00 04 00 05 00 06"), Bytes(blob));

  int out0[2], out1[2], out2[2];
  int* outRows[] = {out0, out1, out2};
  // Read back as 3 by 2, the six elements are cut into new rows: element 2, holding 3, starts the
  // second row. The shape used for storing plays no part in it.
  EXPECT_EQ(6u, blob.copyTo(Units::COUNT, outRows, 3, 2));
  EXPECT_EQ(1, out0[0]);
  EXPECT_EQ(2, out0[1]);
  EXPECT_EQ(3, out1[0]);
  EXPECT_EQ(6, out2[1]);
  // A larger target gets what the blob has.
  float big0[4], big1[4];
  float* bigRows[] = {big0, big1};
  // The first row takes elements 1 to 4 and the second gets 5 and 6. The last two places of big1
  // are not written, so they hold no value that could be checked.
  EXPECT_EQ(6u, blob.copyTo(Units::COUNT, bigRows, 2, 4));
  EXPECT_EQ(5.0f, big1[0]);
  EXPECT_EQ(6.0f, big1[1]);
}

TEST(BlobValueTest, ThreeDimensionalArraysAreRowMajor) {
  float a00[] = {0, 1}, a01[] = {2, 3}, a02[] = {4, 5};
  float a10[] = {6, 7}, a11[] = {8, 9}, a12[] = {10, 11};
  float* plane0[] = {a00, a01, a02};
  float* plane1[] = {a10, a11, a12};
  float** cube[] = {plane0, plane1};
  BlobValue blob(Uri(BLOB_FLOAT32BE, Units::METER, 2, 3, 2));
  EXPECT_TRUE(blob.setFrom(Units::METER, cube, 2, 3, 2));
  std::vector<double> expected;
  // Each value equals its element index, (plane * 3 + row) * 2 + column, so a wrong order shows up
  // directly.
  for (int i = 0; i < 12; ++i) expected.push_back(i);
  EXPECT_EQ(expected, Elements(blob, Units::METER));

  double b00[2], b01[2], b02[2], b10[2], b11[2], b12[2];
  double* q0[] = {b00, b01, b02};
  double* q1[] = {b10, b11, b12};
  double** out[] = {q0, q1};
  EXPECT_EQ(12u, blob.copyTo(Units::CENTIMETER, out, 2, 3, 2));
  EXPECT_DOUBLE_EQ(0.0, b00[0]);
  // Plane 0, row 1, column 1 is element 3, hence 3 m or 300 cm; plane 1, row 1, column 0 is
  // element 8, hence 800 cm.
  EXPECT_DOUBLE_EQ(300.0, b01[1]);
  EXPECT_DOUBLE_EQ(800.0, b11[0]);
  EXPECT_DOUBLE_EQ(1100.0, b12[1]);

  // A blob shorter than the target stops the walk where its elements end.
  BlobValue shorter = FromBytes(BLOB_FLOAT32BE, Bytes(blob).substr(0, 7 * 4), Units::METER);
  double c00[2], c01[2], c02[2], c10[2] = {-1, -1}, c11[2] = {-1, -1}, c12[2];
  double* r0[] = {c00, c01, c02};
  double* r1[] = {c10, c11, c12};
  double** partial[] = {r0, r1};
  // Seven floats fill the six places of plane 0 and one of plane 1. The -1 marks show that neither
  // the rest of that row nor the next row was touched.
  EXPECT_EQ(7u, shorter.copyTo(Units::METER, partial, 2, 3, 2));
  EXPECT_EQ(6.0, c10[0]);
  EXPECT_EQ(-1.0, c10[1]);
  EXPECT_EQ(-1.0, c11[0]);
}

TEST(BlobValueTest, DoublesInTheBlobsOwnUnitCopyBitForBit) {
  // A NaN with a payload, then -1.
  std::string bytes = FromHex("01 00 00 00 00 00 F8 7F 00 00 00 00 00 00 F0 BF");
  BlobValue blob = FromBytes(BLOB_FLOAT64LE, bytes, Units::METER);
  double out[2];
  EXPECT_EQ(2u, blob.copyTo(Units::METER, out, 2));
  // Compares bytes because a NaN is unequal even to itself. The target holds doubles in the
  // machine's own order, so the match with a little-endian blob presumes a little-endian machine.
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(out), sizeof out));
}

TEST(BlobValueTest, IntegerCopiesOfNonFiniteElements) {
  BlobValue blob = FromBytes(BLOB_FLOAT32LE, FromHex("00 00 C0 7F 00 00 80 7F 00 00 20 40"));
  int out[3] = {0, 0, 0};
  EXPECT_EQ(3u, blob.copyTo(Units::COUNT, out, 3));
  // NaN and infinity read into an int give INT_MIN, unlike storing them into a 32-bit element,
  // which gives 0. The third element, 2.5, is truncated to 2.
  EXPECT_EQ(INT_MIN, out[0]);
  EXPECT_EQ(INT_MIN, out[1]);
  EXPECT_EQ(2, out[2]);
}

TEST(BlobValueTest, TextNamesTheByteCountAndUnit) {
  BlobValue blob(nullptr, 8, Uri(BLOB_FLOAT32LE, Units::METER));
  // The argument only supplies the name; eight floats are 32 bytes in whichever unit is asked for.
  // Without an argument the blob's own unit is named.
  EXPECT_EQ("32 bytes of count", Text(blob.toString(Units::COUNT)));
  EXPECT_EQ("32 bytes of meter", Text(blob.toString()));
  BlobValue six(nullptr, 3, Uri(BLOB_FLOAT64LE));
  EXPECT_EQ("24 bytes of count", Text(six.toString(Units::COUNT)));
  EXPECT_EQ("0 bytes of none", Text(BlobValue(Uri(BLOB_INT8)).toString(Units::NONE)));
}

TEST(BlobValueTest, CopyIsABlobWithTheSameUnitTypeAndBytes) {
  BlobValue blob = FromBytes(BLOB_INT16BE, FromHex("01 02 FF FE"), Units::CENTIMETER);
  std::unique_ptr<DataValue> copy(blob.copy());
  // copy returns a DataValue pointer, so the cast checks that the object behind it really is a
  // blob.
  BlobValue* twin = dynamic_cast<BlobValue*>(copy.get());
  ASSERT_NE(nullptr, twin);
  EXPECT_EQ(BLOB_INT16BE, twin->getBlobType());
  EXPECT_EQ(&Units::CENTIMETER, &twin->getUnit());
  EXPECT_EQ(Bytes(blob), Bytes(*twin));
  EXPECT_EQ(4u, twin->getTypeSize());
  EXPECT_TRUE(blob.equals(*twin));
  EXPECT_EQ(std::vector<double>({258, -2}), Elements(*twin, Units::CENTIMETER));
}

TEST(BlobValueTest, EncodesAsAStringAndDecodesBack) {
  const double values[] = {1.5, -2.0, 1e300};
  BlobValue blob(Units::COUNT, values, 3, Uri(BLOB_FLOAT64BE));
  MemoryOutStream out;
  // Two length bytes and three doubles of eight bytes make 26; the length 24 is written low byte
  // first as 18 00.
  EXPECT_EQ(26u, blob.toStream(out));
  EXPECT_EQ(FromHex("18 00"), out.bytes().substr(0, 2));

  MemoryInStream in(out.bytes());
  unsigned short length = 0;
  in.readShort(length);
  std::string body(length, '\0');
  in.read(&body[0], length);
  // The stream holds just the length and the element bytes, so the reading side has to know the
  // type beforehand and is made with the same one.
  BlobValue back(Uri(BLOB_FLOAT64BE));
  back.fromBinary(body.data(), length);
  EXPECT_EQ(std::vector<double>({1.5, -2.0, 1e300}), Elements(back, Units::COUNT));
  EXPECT_TRUE(back.equals(blob));
}

TEST(BlobValueTest, SetFromAnotherBlobCopiesItsBytes) {
  BlobValue held(Uri(BLOB_UINT8));
  BlobValue incoming = FromBytes(BLOB_UINT8, FromHex("0A 0B 0C"));
  // The cast passes the blob as a plain DataValue, so setFrom has to find out for itself that it
  // was given a blob.
  EXPECT_TRUE(held.setFrom(static_cast<const DataValue&>(incoming)));
  EXPECT_EQ(std::vector<double>({10, 11, 12}), Elements(held, Units::COUNT));
  EXPECT_EQ(3u, held.getTypeSize());
  // The numeric read-outs of a blob are refused like those of any string value.
  double x = 0.0;
  EXPECT_FALSE(held.copyTo(Units::COUNT, x));
  // With an element index the read succeeds: index 1 is the byte 0B, which is 11.
  EXPECT_TRUE(held.copyTo(Units::COUNT, x, 1u));
  EXPECT_EQ(11.0, x);
}

}  // namespace
