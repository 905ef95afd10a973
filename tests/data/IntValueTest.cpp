/*
 * Tests the integer slate values, which hold an int in the base unit and encode its low 4, 2 or 1
 * bytes. Truncation runs through the cases: toward zero when a number is scaled in or converted
 * out, and to the low bytes when a value is encoded, so the held int can be larger than its
 * encoding can carry. HeldInt reads the held int directly, while Encode and fromBinary cover the
 * byte side. The cases share no state and need no order.
 */
#include "data/IntValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "ValueTestSupport.h"
#include "units/Units.h"

using value_test::FromHex;
using value_test::Encode;
using value_test::ToHex;

namespace {

// Asks for the base unit, so the held int comes back unscaled; the start value exposes a copyTo
// that leaves its target alone.
int HeldInt(const DataValue& value) {
  int x = -12345;
  value.copyTo(value.getBaseUnit(), x);
  return x;
}

TEST(IntValueTest, EncodesTheLowBytes) {
  // Values out of range are not refused: 40000 is 9C40 and gives the same two bytes as -25536,
  // 65537 is 10001 and keeps 01 00, and 300 is 12C and keeps 2C.
  struct Row {
    const char* name;
    std::unique_ptr<DataValue> value;
    std::string bytes;
  } rows[] = {
      {"Int 40000", std::make_unique<Int>(Units::COUNT, 40000, true),
       FromHex("40 9C 00 00")},
      {"Int -2", std::make_unique<Int>(Units::COUNT, -2, true), FromHex("FE FF FF FF")},
      {"Short -25536", std::make_unique<Short>(Units::COUNT, -25536, true), FromHex("40 9C")},
      {"Short 40000", std::make_unique<Short>(Units::COUNT, 40000, true), FromHex("40 9C")},
      {"UShort 40000", std::make_unique<UShort>(Units::COUNT, 40000, true), FromHex("40 9C")},
      {"UShort 65537", std::make_unique<UShort>(Units::COUNT, 65537, true), FromHex("01 00")},
      {"UChar 255", std::make_unique<UChar>(Units::COUNT, 255, true), FromHex("FF")},
      {"UChar 300", std::make_unique<UChar>(Units::COUNT, 300, true), FromHex("2C")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    unsigned count = 0;
    std::string bytes = Encode(*row.value, &count);
    EXPECT_EQ(ToHex(row.bytes), ToHex(bytes));
    EXPECT_EQ(row.bytes.size(), count);
    EXPECT_EQ(row.bytes.size(), row.value->getTypeSize());
  }
}

TEST(IntValueTest, DecodesWithTheRightExtension) {
  // The same bytes 40 9C mean 40000 or 40000 - 65536 = -25536, depending on whether the top bit is
  // extended as a sign. UChar extends with zeros, so FF is 255.
  std::string two = FromHex("40 9C");
  std::string one = FromHex("FF");
  std::string four = FromHex("FE FF FF FF");
  EXPECT_EQ(40000, HeldInt(UShort(Units::COUNT, two.data())));
  EXPECT_EQ(-25536, HeldInt(Short(Units::COUNT, two.data())));
  EXPECT_EQ(255, HeldInt(UChar(Units::COUNT, one.data())));
  EXPECT_EQ(-2, HeldInt(Int(Units::COUNT, four.data())));

  // fromBinary on an existing value must decode just as the constructor from bytes does.
  UShort u;
  u.fromBinary(two.data());
  EXPECT_EQ(40000, HeldInt(u));
  Short s;
  s.fromBinary(two.data());
  EXPECT_EQ(-25536, HeldInt(s));
  UChar c;
  c.fromBinary(one.data());
  EXPECT_EQ(255, HeldInt(c));
  Int i;
  i.fromBinary(four.data());
  EXPECT_EQ(-2, HeldInt(i));
}

TEST(IntValueTest, TypesSizesAndDefaults) {
  struct Row {
    std::unique_ptr<DataValue> value;
    BinaryDataType type;
    size_t size;
  } rows[] = {
      {std::make_unique<Int>(), INT4, 4},
      {std::make_unique<Short>(), SHORT2, 2},
      {std::make_unique<UShort>(), USHORT2, 2},
      {std::make_unique<UChar>(), UCHAR1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(row.type, row.value->getBinaryType());
    EXPECT_EQ(row.size, row.value->getTypeSize());
    // A default integer is 0, and there is no NaN to mark it as unset.
    EXPECT_EQ(0, HeldInt(*row.value));
    EXPECT_FALSE(row.value->isNaN());
  }
}

TEST(IntValueTest, ConversionsTruncate) {
  // 20 C is 293.15 K, held as 293; back in celsius 19.85, printed as 19.
  Int value(Units::CELSIUS, 20, true);
  EXPECT_EQ(293, HeldInt(value));
  EXPECT_STREQ("19", value.toString(Units::CELSIUS).cStr());
  EXPECT_STREQ("293", value.toString(Units::KELVIN).cStr());
  EXPECT_STREQ("19 degC", value.toString().cStr());

  double d = 0;
  // Even a double gets 19.0 and not 19.85: the converted number is truncated to an int before it
  // is delivered.
  EXPECT_TRUE(value.copyTo(Units::CELSIUS, d));
  EXPECT_EQ(19.0, d);
  float f = 0;
  EXPECT_TRUE(value.copyTo(Units::CELSIUS, f));
  EXPECT_EQ(19.0f, f);
  EXPECT_TRUE(value.copyTo(Units::CELSIUS, d, 5));
  EXPECT_EQ(19.0, d);

  Int centimeters(Units::CENTIMETER, 5, true);  // 0.05 m truncated
  EXPECT_EQ(0, HeldInt(centimeters));
}

TEST(IntValueTest, CopyToNarrowTypes) {
  Int value(Units::COUNT, 300, false);
  unsigned char c = 0;
  bool b = false;
  EXPECT_TRUE(value.copyTo(Units::COUNT, c));
  EXPECT_EQ(44, c);
  EXPECT_TRUE(value.copyTo(Units::COUNT, b));
  EXPECT_TRUE(b);
  Int zero(Units::COUNT, 0, false);
  // b is still true from the call before, so this shows that false is really written.
  EXPECT_TRUE(zero.copyTo(Units::COUNT, b));
  EXPECT_FALSE(b);
}

TEST(IntValueTest, CompareGivesTheDifference) {
  // compare returns held minus argument as ints, after the argument is converted and truncated:
  // for -2.9f that is 2 - (-2) = 4.
  Int two(Units::COUNT, 2, false);
  EXPECT_EQ(-5, two.compare(Units::COUNT, 7));
  EXPECT_EQ(2, two.compare(Units::COUNT, 0.0));
  EXPECT_EQ(0, two.compare(Units::COUNT, 2.9));   // the argument is truncated
  EXPECT_EQ(4, two.compare(Units::COUNT, -2.9f));
  EXPECT_EQ(1, two.compare(Units::COUNT, true));
  EXPECT_EQ(-8, two.compare(Units::COUNT, static_cast<unsigned char>(10)));

  Int meters(Units::METER, 2, false);
  EXPECT_EQ(0, meters.compare(Units::CENTIMETER, 250));  // 2.5 m truncated to 2

  // The difference is limited so that its sign stays right.
  Int largest(Units::COUNT, INT_MAX, false);
  // INT_MAX + 1 would overflow, so the result is held at INT_MAX. The lower limit is -INT_MAX,
  // which keeps clear of INT_MIN, the float types' answer for NaN.
  EXPECT_EQ(INT_MAX, largest.compare(Units::COUNT, -1));
  Int smallest(Units::COUNT, INT_MIN, false);
  EXPECT_EQ(-INT_MAX, smallest.compare(Units::COUNT, 1));
}

TEST(IntValueTest, EqualsInTheArgumentsPrecision) {
  Int two(Units::COUNT, 2, false);
  EXPECT_TRUE(two.equals(Units::COUNT, 2));
  EXPECT_TRUE(two.equals(Units::COUNT, 2.0));
  // Here the fraction counts: 2 differs from 2.5, although compare truncates its argument and
  // would find no difference. One call cannot stand in for the other.
  EXPECT_FALSE(two.equals(Units::COUNT, 2.5));
  EXPECT_FALSE(two.equals(Units::COUNT, 2.5f));
  EXPECT_FALSE(two.equals(Units::COUNT, std::nan("")));
  EXPECT_FALSE(two.equals(Units::COUNT, true));
  EXPECT_TRUE(Int(Units::COUNT, 1, false).equals(Units::COUNT, true));
  EXPECT_TRUE(two.equals(Units::COUNT, static_cast<unsigned char>(2)));
  Int meters(Units::METER, 2, false);
  EXPECT_TRUE(meters.equals(Units::CENTIMETER, 200.0));
  EXPECT_FALSE(meters.equals(Units::CENTIMETER, 250.0));
}

TEST(IntValueTest, SetFromReportsChangesOfTheEncoding) {
  // The result reports a change of the encoded bytes, not of the held int. UChar 0 set to 256
  // keeps the low byte 00 and returns false, yet holds 256 afterwards.
  struct Row {
    const char* name;
    std::unique_ptr<Int> value;
    double x;
    bool result;
    int held;
  } rows[] = {
      {"equal", std::make_unique<Int>(Units::COUNT, 2, false), 2.0, false, 2},
      {"changed", std::make_unique<Int>(Units::COUNT, 2, false), 3.0, true, 3},
      {"fraction truncated to the held value", std::make_unique<Int>(Units::COUNT, 2, false), 2.5,
       false, 2},
      {"negative truncated toward zero", std::make_unique<Int>(Units::COUNT, 0, false), -1.7,
       true, -1},
      {"UChar same low byte", std::make_unique<UChar>(Units::COUNT, 0, false), 256.0, false, 256},
      {"UChar other low byte", std::make_unique<UChar>(Units::COUNT, 0, false), 255.0, true, 255},
      {"Short same low bytes", std::make_unique<Short>(Units::COUNT, 1, false), 65537.0, false,
       65537},
      {"UShort other low bytes", std::make_unique<UShort>(Units::COUNT, 1, false), 2.0, true, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, row.value->setFrom(Units::COUNT, row.x));
    EXPECT_EQ(row.held, HeldInt(*row.value));
  }
  Int value(Units::METER, 0, false);
  EXPECT_TRUE(value.setFrom(Units::CENTIMETER, 300));
  EXPECT_EQ(3, HeldInt(value));
  EXPECT_TRUE(value.setFrom(Units::METER, true));
  EXPECT_EQ(1, HeldInt(value));
  // The value is already 1, so nothing changes in the encoding and the result is false.
  EXPECT_FALSE(value.setFrom(Units::METER, static_cast<unsigned char>(1)));
  EXPECT_TRUE(value.setFrom(Units::METER, 9.99f));
  EXPECT_EQ(9, HeldInt(value));
}

TEST(IntValueTest, CopyKeepsClassUnitAndValue) {
  UShort original(Units::COUNT, 40000, false);
  std::unique_ptr<DataValue> copy(original.copy());
  EXPECT_EQ(USHORT2, copy->getBinaryType());
  EXPECT_EQ(&Units::COUNT, &copy->getUnit());
  EXPECT_EQ(40000, HeldInt(*copy));
  EXPECT_NE(nullptr, dynamic_cast<UShort*>(copy.get()));
  EXPECT_NE(nullptr, dynamic_cast<Short*>(std::unique_ptr<DataValue>(Short().copy()).get()));
  EXPECT_NE(nullptr, dynamic_cast<UChar*>(std::unique_ptr<DataValue>(UChar().copy()).get()));
  // Checked by type code because the narrower classes convert to Int as well (the setFrom rows
  // keep them in unique_ptr<Int>), so a cast to Int would not tell them apart.
  EXPECT_EQ(INT4, std::unique_ptr<DataValue>(Int().copy())->getBinaryType());
}

TEST(IntValueTest, UnwritableStreamWritesNothing) {
  value_test::MemoryOutStream closed;
  closed.setWritable(false);
  EXPECT_EQ(0u, Int(Units::COUNT, 1, false).toStream(closed));
  EXPECT_EQ(0u, Short(Units::COUNT, 1, false).toStream(closed));
  EXPECT_EQ(0u, UShort(Units::COUNT, 1, false).toStream(closed));
  EXPECT_EQ(0u, UChar(Units::COUNT, 1, false).toStream(closed));
}

}  // namespace
