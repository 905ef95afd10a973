/*
 * Tests the three single-precision slate values, which hold a float in the base unit of their unit
 * and differ in how many bytes of it they encode: 4, 3 or 2. Values are built from a number or
 * from encoded bytes, then read back with HeldFloat, printed, compared, set or encoded, and
 * checked against exact results. The last argument of the constructor from a number selects
 * whether that number is scaled from the given unit to the base unit or held as it stands. The
 * cases share no state, so they can run in any order.
 */
#include "data/FloatValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "ValueTestSupport.h"
#include "units/Units.h"

using value_test::FromHex;
using value_test::Encode;
using value_test::Held;
using value_test::ToHex;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

// Reads in the base unit, so no conversion stands between the held float and the expectation. The
// odd start value makes a copyTo that writes nothing show up as a mismatch.
float HeldFloat(const DataValue& value) {
  float x = -12345.0f;
  value.copyTo(value.getBaseUnit(), x);
  return x;
}

TEST(FloatValueTest, EncodesTheWorkedExamples) {
  // The encoding is little-endian and a shorter form drops the low-order bytes: -2.5f is C0200000,
  // so Float3 writes 00 20 C0 and loses a zero byte.
  struct Row {
    const char* name;
    std::unique_ptr<DataValue> value;
    std::string bytes;
  } rows[] = {
      {"Float 1.5", std::make_unique<Float>(Units::METER, 1.5f, true),
       FromHex("00 00 C0 3F")},
      {"Float2 1.0", std::make_unique<Float2>(Units::METER, 1.0f, true), FromHex("80 3F")},
      // 3.14159f is D0 0F 49 40: the truncated forms keep its high bytes.
      {"Float2 3.14159", std::make_unique<Float2>(Units::METER, 3.14159f, true),
       FromHex("49 40")},
      {"Float3 3.14159", std::make_unique<Float3>(Units::METER, 3.14159f, true),
       FromHex("0F 49 40")},
      {"Float3 -2.5", std::make_unique<Float3>(Units::METER, -2.5f, true),
       FromHex("00 20 C0")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    unsigned count = 0;
    std::string bytes = Encode(*row.value, &count);
    EXPECT_EQ(ToHex(row.bytes), ToHex(bytes));
    // Three lengths have to agree here: the bytes that reached the stream, the count the encoder
    // reports and getTypeSize.
    EXPECT_EQ(row.bytes.size(), count);
    EXPECT_EQ(row.bytes.size(), row.value->getTypeSize());
  }
}

TEST(FloatValueTest, DecodesTheWorkedExamples) {
  // Decoding fills the dropped low bytes with zero: 49 40 becomes 40490000, which is exactly
  // 3.140625 and not 3.14159, so the truncation cannot be undone.
  std::string one = FromHex("80 3F");
  std::string pi = FromHex("49 40");
  EXPECT_EQ(1.0f, HeldFloat(Float2(Units::METER, one.data())));
  EXPECT_EQ(3.140625f, HeldFloat(Float2(Units::METER, pi.data())));
  Float2 filled;
  filled.fromBinary(pi.data());
  EXPECT_EQ(3.140625f, HeldFloat(filled));

  std::string pi3 = FromHex("0F 49 40");
  uint32_t bits = 0x40490F00u;
  float expected;
  std::memcpy(&expected, &bits, 4);
  EXPECT_EQ(expected, HeldFloat(Float3(Units::METER, pi3.data())));

  std::string full = FromHex("D0 0F 49 40");
  EXPECT_EQ(3.14159f, HeldFloat(Float(Units::METER, full.data())));
}

TEST(FloatValueTest, TypesAndSizes) {
  Float f;
  Float2 f2;
  Float3 f3;
  EXPECT_EQ(FLOAT4, f.getBinaryType());
  EXPECT_EQ(4u, f.getTypeSize());
  EXPECT_EQ(FLOAT2, f2.getBinaryType());
  EXPECT_EQ(2u, f2.getTypeSize());
  EXPECT_EQ(FLOAT3, f3.getBinaryType());
  EXPECT_EQ(3u, f3.getTypeSize());
  // A default-constructed float value holds NaN, whereas the integer types start at 0.
  EXPECT_TRUE(f.isNaN() && f2.isNaN() && f3.isNaN());
}

// The text of a single-precision value in another unit is made from the single-precision
// conversion, as copyTo delivers it: 300 K is 540 * ... = 80.33 F, which as a float is 80.330002.
TEST(FloatValueTest, ConvertsInSinglePrecisionOnOutput) {
  Float value(Units::KELVIN, 300.0f, false);
  EXPECT_STREQ("80.330002", value.toString(Units::FAHRENHEIT).cStr());
  double out = 0;
  value.copyTo(Units::FAHRENHEIT, out);
  // The double receives the float nearest to 80.33, widened; a conversion done in double precision
  // would come nearer to 80.33 and fail here.
  EXPECT_EQ(80.33000183105469, out);
  float narrow = 0;
  value.copyTo(Units::FAHRENHEIT, narrow);
  EXPECT_EQ(80.33000183105469, double(narrow));

  Float3 three(Units::KELVIN, 310.0f, false);
  EXPECT_STREQ("98.330002", three.toString(Units::FAHRENHEIT).cStr());
}

TEST(FloatValueTest, BaseUnitPrintsTheHeldValueUnchanged) {
  Float value(Units::METER, 0.1f, false);
  EXPECT_STREQ("0.100000", value.toString(Units::METER).cStr());
  Float precise(Units::METER, 1.0000001f, false);
  EXPECT_STREQ("1.000000", precise.toString(Units::METER).cStr());
  Float big(Units::METER, 16777217.0f, false);  // rounds to 16777216 as a float
  EXPECT_STREQ("16777216.000000", big.toString(Units::METER).cStr());
}

TEST(FloatValueTest, ScalesInSinglePrecisionOnTheWayIn) {
  // 20 C is 293.15 K, held as the float nearest to it.
  Float value(Units::CELSIUS, 20.0f, true);
  EXPECT_EQ(293.15f, HeldFloat(value));
  EXPECT_STREQ("12.000000 cm", Float(Units::CENTIMETER, 12.0f, true).toString().cStr());
}

TEST(FloatValueTest, CopyToEveryType) {
  Float value(Units::METER, 2.75f, false);
  double d = 0;
  float f = 0;
  int i = 0;
  unsigned char c = 0;
  bool b = false;
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, d));
  EXPECT_EQ(275.0, d);
  EXPECT_TRUE(value.copyTo(Units::METER, f));
  EXPECT_EQ(2.75f, f);
  EXPECT_TRUE(value.copyTo(Units::METER, i));
  EXPECT_EQ(2, i);
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, c));
  // 275 does not fit a byte, so its low eight bits are delivered: 275 - 256 = 19.
  EXPECT_EQ(275 & 0xFF, c);
  EXPECT_TRUE(value.copyTo(Units::METER, b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(value.copyTo(Units::METER, d, 3));
  EXPECT_EQ(2.75, d);
}

TEST(FloatValueTest, CompareAndEqualsInSinglePrecision) {
  Float value(Units::METER, 0.1f, false);
  // 0.1 as a double differs from 0.1f, but the comparison narrows it first.
  EXPECT_EQ(0, value.compare(Units::METER, 0.1));
  EXPECT_TRUE(value.equals(Units::METER, 0.1));
  // Ordered operands give -1, 0 or 1, not a difference as with the integer types; INT_MIN is the
  // answer when either side is NaN.
  EXPECT_EQ(-1, value.compare(Units::METER, 1));
  EXPECT_EQ(1, value.compare(Units::METER, false));
  EXPECT_EQ(-1, value.compare(Units::METER, static_cast<unsigned char>(1)));
  EXPECT_EQ(0, value.compare(Units::CENTIMETER, 10.0f));
  EXPECT_EQ(INT_MIN, value.compare(Units::METER, NaN));
  EXPECT_FALSE(value.equals(Units::METER, NaN));

  Float nan;
  // Unlike ==, equals treats two NaNs as equal, while compare with a number still reports INT_MIN.
  EXPECT_TRUE(nan.equals(Units::METER, NaN));
  EXPECT_TRUE(nan.equals(Units::METER, std::nan("")));
  EXPECT_EQ(INT_MIN, nan.compare(Units::METER, 0.0f));
}

TEST(FloatValueTest, SetFromReportsChangesOfTheEncoding) {
  // The result tells whether the encoded bytes change, while the held float is replaced even when
  // they do not. For Float2, 1.0001 is 3F800347 and keeps the bytes 80 3F of 1.0, giving false;
  // 1.01 is 3F8147AE, encodes as 81 3F and gives true.
  struct Row {
    const char* name;
    std::unique_ptr<Float> value;
    double x;
    bool result;
    float held;
  } rows[] = {
      {"Float equal", std::make_unique<Float>(Units::METER, 1.0f, false), 1.0, false, 1.0f},
      {"Float changed", std::make_unique<Float>(Units::METER, 1.0f, false), 1.0001, true,
       1.0001f},
      {"Float2 same bytes", std::make_unique<Float2>(Units::METER, 1.0f, false), 1.0001, false,
       1.0001f},
      {"Float2 other bytes", std::make_unique<Float2>(Units::METER, 1.0f, false), 1.01, true,
       1.01f},
      {"Float3 same bytes", std::make_unique<Float3>(Units::METER, 1.0f, false), 1.00001, false,
       1.00001f},
      {"Float3 other bytes", std::make_unique<Float3>(Units::METER, 1.0f, false), 1.0001, true,
       1.0001f},
      {"double below float resolution", std::make_unique<Float>(Units::METER, 1.0f, false),
       1.00000001, false, 1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, row.value->setFrom(Units::METER, row.x));
    EXPECT_EQ(row.held, HeldFloat(*row.value));
  }
  Float converted(Units::CENTIMETER, 0.0f, false);
  // 50 cm is scaled to 0.5 m. The later calls each change the held value (0.5, 1, 2.5, 7), which
  // is why all of them return true.
  EXPECT_TRUE(converted.setFrom(Units::CENTIMETER, 50));
  EXPECT_EQ(0.5f, HeldFloat(converted));
  EXPECT_TRUE(converted.setFrom(Units::METER, true));
  EXPECT_EQ(1.0f, HeldFloat(converted));
  EXPECT_TRUE(converted.setFrom(Units::METER, 2.5f));
  EXPECT_TRUE(converted.setFrom(Units::METER, static_cast<unsigned char>(7)));
  EXPECT_EQ(7.0f, HeldFloat(converted));
}

TEST(FloatValueTest, EqualsForStorage) {
  EXPECT_TRUE(Float(Units::METER, NaN, false).equalsForStorage(NaN));
  EXPECT_FALSE(Float(Units::METER, 1.0f, false).equalsForStorage(NaN));
  // Compared as encoded: 3.14159f and 3.140625f both become 49 40 in two bytes, so they count as
  // equal for this type.
  EXPECT_TRUE(Float2(Units::METER, 3.14159f, false).equalsForStorage(3.140625f));
  EXPECT_FALSE(Float2(Units::METER, 3.14159f, false).equalsForStorage(-3.14159f));
  EXPECT_TRUE(Float3(Units::METER, NaN, false).equalsForStorage(NaN));
}

TEST(FloatValueTest, CopyKeepsClassUnitAndValue) {
  Float3 original(Units::CELSIUS, 20.0f, true);
  std::unique_ptr<DataValue> copy(original.copy());
  EXPECT_EQ(FLOAT3, copy->getBinaryType());
  EXPECT_EQ(&Units::CELSIUS, &copy->getUnit());
  // The held number is copied as it is; scaling 293.15 from Celsius a second time would give
  // 566.3.
  EXPECT_EQ(HeldFloat(original), HeldFloat(*copy));
  EXPECT_NE(nullptr, dynamic_cast<Float3*>(copy.get()));
  EXPECT_NE(nullptr, dynamic_cast<Float2*>(std::unique_ptr<DataValue>(Float2().copy()).get()));
}

TEST(FloatValueTest, UnwritableStreamWritesNothing) {
  value_test::MemoryOutStream closed;
  closed.setWritable(false);
  EXPECT_EQ(0u, Float(Units::METER, 1.0f, false).toStream(closed));
  EXPECT_EQ(0u, Float2(Units::METER, 1.0f, false).toStream(closed));
  EXPECT_EQ(0u, Float3(Units::METER, 1.0f, false).toStream(closed));
}

}  // namespace
