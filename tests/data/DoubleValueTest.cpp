/*
 * Checks how double-precision numbers with a unit are stored, printed, converted, copied and
 * compared, in three encodings: all 8 bytes of the double, a 4-byte float, or the upper 6 bytes of
 * the double. In memory each value keeps a full double in the base unit of its unit, and the
 * narrow encodings lose digits only when bytes are written. A value set from a number can
 * therefore hold digits that its encoding lacks, and change detection goes by the encoding. The
 * last constructor argument tells whether a number is given in the unit (true) or already in the
 * base unit (false). Every test builds its own values, so they can run in any order.
 */
#include "data/DoubleValue.h"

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

// NaN is unequal even to itself, so the tests check for it with isnan or isNaN and not with
// EXPECT_EQ.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Comparing bits tells +0.0 from -0.0, which == treats as equal. memcpy reads them without
// breaking the aliasing rules.
uint32_t FloatBitsOf(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  return bits;
}

uint64_t DoubleBitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, 8);
  return bits;
}

// The expected bytes run from low to high. 1.5 is 3FF8000000000000 as a double and 3FC00000 as a
// float, so the sign and exponent come last.
TEST(DoubleValueTest, EncodesTheWorkedExamples) {
  struct Row {
    const char* name;
    std::unique_ptr<DataValue> value;
    std::string bytes;
  } rows[] = {
      {"Double 1.5", std::make_unique<Double>(Units::METER, 1.5, true),
       FromHex("00 00 00 00 00 00 F8 3F")},
      {"Double4 1.5", std::make_unique<Double4>(Units::METER, 1.5, true),
       FromHex("00 00 C0 3F")},
      {"Double4 1e39 is +inf", std::make_unique<Double4>(Units::METER, 1e39, true),
       FromHex("00 00 80 7F")},
      {"Double4 -1e39 is -inf", std::make_unique<Double4>(Units::METER, -1e39, true),
       FromHex("00 00 80 FF")},
      {"Double4 1e-39 is 0", std::make_unique<Double4>(Units::METER, 1e-39, true),
       FromHex("00 00 00 00")},
      {"Double4 -1e-39 is +0", std::make_unique<Double4>(Units::METER, -1e-39, true),
       FromHex("00 00 00 00")},
      {"Double6 1.5", std::make_unique<Double6>(Units::METER, 1.5, true),
       FromHex("00 00 00 00 F8 3F")},
      // 0.1 is 9A 99 99 99 99 99 B9 3F: the two low bytes are cut off, not rounded.
      {"Double6 0.1", std::make_unique<Double6>(Units::METER, 0.1, true),
       FromHex("99 99 99 99 B9 3F")},
      // Held in meters: 12 cm is written as 0.12.
      {"Double 12 cm", std::make_unique<Double>(Units::CENTIMETER, 12.0, true),
       FromHex("B8 1E 85 EB 51 B8 BE 3F")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    unsigned count = 0;
    std::string bytes = Encode(*row.value, &count);
    // Both sides are compared as hex text, so a failure prints readable bytes.
    EXPECT_EQ(ToHex(row.bytes), ToHex(bytes));
    EXPECT_EQ(row.bytes.size(), count);
    EXPECT_EQ(row.bytes.size(), row.value->getTypeSize());
  }
}

// A value built without arguments already has its type and size, but its number is NaN until one
// is set.
TEST(DoubleValueTest, TypesAndSizes) {
  Double d;
  Double4 d4;
  Double6 d6;
  EXPECT_EQ(DOUBLE8, d.getBinaryType());
  EXPECT_EQ(8u, d.getTypeSize());
  EXPECT_EQ(DOUBLE4, d4.getBinaryType());
  EXPECT_EQ(4u, d4.getTypeSize());
  EXPECT_EQ(DOUBLE6, d6.getBinaryType());
  EXPECT_EQ(6u, d6.getTypeSize());
  EXPECT_TRUE(d.isNaN());
  EXPECT_TRUE(d4.isNaN());
  EXPECT_TRUE(d6.isNaN());
}

// NaN has many bit patterns, so the written bytes are checked only for being some NaN.
TEST(DoubleValueTest, Double4NaNIsWrittenAsNaN) {
  Double4 value(Units::METER, NaN, false);
  std::string bytes = Encode(value);
  ASSERT_EQ(4u, bytes.size());
  float written;
  std::memcpy(&written, bytes.data(), 4);
  EXPECT_TRUE(std::isnan(written));
  Double4 decoded(Units::METER, bytes.data());
  EXPECT_TRUE(decoded.isNaN());
}

TEST(DoubleValueTest, Double6KeepsAllButTheLowest16Bits) {
  Double6 value(Units::METER, 0.1, false);
  std::string bytes = Encode(value);
  Double6 decoded(Units::METER, bytes.data());
  double held = Held(decoded);
  // Makes sure that 0.1 really loses something; otherwise the two checks below would prove little.
  EXPECT_NE(0.1, held);
  // The upper 48 bits must match exactly. The lowest 16, 999A in 0.1, come back as zeros.
  EXPECT_EQ(DoubleBitsOf(0.1) >> 16, DoubleBitsOf(held) >> 16);
  EXPECT_EQ(0u, DoubleBitsOf(held) & 0xFFFF);
}

// Bytes can be read by a constructor or by fromBinary into an existing value, and both must give
// the same number.
TEST(DoubleValueTest, DecodesAndFromBinaryAgree) {
  const double samples[] = {0.0, -0.375, 1234.5, -1e300, 6.02e23};
  for (double x : samples) {
    SCOPED_TRACE(x);
    unsigned char raw[8];
    std::memcpy(raw, &x, 8);
    Double constructed(Units::METER, raw);
    Double filled;
    filled.fromBinary(raw);
    EXPECT_EQ(x, Held(constructed));
    EXPECT_EQ(x, Held(filled));
    // Double4 reads a float, Double6 the six high bytes.
    float f = static_cast<float>(x);
    unsigned char raw4[4];
    std::memcpy(raw4, &f, 4);
    EXPECT_EQ(double(f), Held(Double4(Units::METER, raw4)));
    // Skipping two bytes drops the lowest 16 bits, since the low bytes come first in memory. The
    // mask in the expectation clears the same bits.
    Double6 six(Units::METER, raw + 2);
    EXPECT_EQ(DoubleBitsOf(x) & ~uint64_t(0xFFFF), DoubleBitsOf(Held(six)));
  }
}

TEST(DoubleValueTest, DoubleToFloatNarrowingRule) {
  // The largest finite float and, below it, the smallest normal one, written as doubles. Both
  // limits belong to the range that converts normally: beyond the first the result is infinity,
  // and nonzero magnitudes under the second become +0.0.
  const double largest = 3.4028234663852886e38;
  const double smallestNormal = 1.1754943508222875e-38;
  struct Row {
    double in;
    float out;
  } rows[] = {
      {1e39, std::numeric_limits<float>::infinity()},
      {-1e39, -std::numeric_limits<float>::infinity()},
      {largest, std::numeric_limits<float>::max()},
      {-largest, -std::numeric_limits<float>::max()},
      // Just above the largest float: infinity, although rounding would give the largest float.
      {3.40282350e38, std::numeric_limits<float>::infinity()},
      {smallestNormal, std::numeric_limits<float>::min()},
      {-smallestNormal, -std::numeric_limits<float>::min()},
      {1e-39, 0.0f},
      {-1e-39, 0.0f},
      {1e-300, 0.0f},
      {0.0, 0.0f},
      {1.0 / 3.0, 1.0f / 3.0f},
      {0.1, 0.1f},
      {INF, std::numeric_limits<float>::infinity()},
      {-INF, -std::numeric_limits<float>::infinity()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    float out = Double4::DoubleToFloat(row.in);
    // Bits are compared because EXPECT_EQ on the floats would accept -0.0 where +0.0 is required.
    EXPECT_EQ(FloatBitsOf(row.out), FloatBitsOf(out));
  }
  EXPECT_TRUE(std::isnan(Double4::DoubleToFloat(NaN)));
  // A tiny negative value becomes +0.0, not -0.0.
  EXPECT_EQ(0u, FloatBitsOf(Double4::DoubleToFloat(-1e-39)));
}

TEST(DoubleValueTest, HoldsTheBaseUnitAndPrintsInTheAskedUnit) {
  Double value(Units::CENTIMETER, 12.0, true);
  // Scaling by the unit may round in the last digits, so this allows a small tolerance. The
  // unscaled value further down is compared exactly.
  EXPECT_DOUBLE_EQ(0.12, Held(value));
  EXPECT_STREQ("12.000000", value.toString(Units::CENTIMETER).cStr());
  EXPECT_STREQ("0.120000", value.toString(Units::METER).cStr());
  EXPECT_STREQ("12.000000 cm", value.toString().cStr());

  // With false, the 12 is taken as meters although the unit is the centimeter.
  Double unscaled(Units::CENTIMETER, 12.0, false);
  EXPECT_EQ(12.0, Held(unscaled));
}

TEST(DoubleValueTest, ConvertsInDoublePrecision) {
  // 300 K in Fahrenheit is 80.33; the double conversion keeps that to 6 decimals.
  Double value(Units::KELVIN, 300.0, false);
  // 300 K is 26.85 degC, and 26.85 * 1.8 + 32 = 80.33. Floats near 80 are about 0.0000076 apart,
  // too coarse for six decimals.
  EXPECT_STREQ("80.330000", value.toString(Units::FAHRENHEIT).cStr());
  Double4 narrow(Units::KELVIN, 300.0, false);
  // The 4-byte type prints just as precisely, because it converts the held double and not its
  // encoding.
  EXPECT_STREQ("80.330000", narrow.toString(Units::FAHRENHEIT).cStr());
}

TEST(DoubleValueTest, BaseUnitPrintsTheHeldValueUnchanged) {
  Double value(Units::METER, 0.1, false);
  EXPECT_STREQ("0.100000", value.toString(Units::METER).cStr());
  Double nan;
  Str text = nan.toString(Units::METER);
  // Only part of the text is checked, as C libraries differ in what they print around "nan".
  EXPECT_NE(Str::NO_POS, text.find("nan"));
}

TEST(DoubleValueTest, CopyToEveryType) {
  Double value(Units::CENTIMETER, 310.7, true);  // 3.107 m
  double d = 0;
  float f = 0;
  int i = 0;
  unsigned char c = 0;
  bool b = false;
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, d));
  EXPECT_DOUBLE_EQ(310.7, d);
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, f));
  EXPECT_FLOAT_EQ(310.7f, f);
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, i));
  // Conversion to int cuts the fraction: 310.7 becomes 310, not 311.
  EXPECT_EQ(310, i);
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, c));
  // The number passes through int and keeps its low byte: 310 - 256 = 54.
  EXPECT_EQ(310 & 0xFF, c);
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(value.copyTo(Units::METER, i));
  EXPECT_EQ(3, i);
  // The additional argument makes no difference to the number copied.
  EXPECT_TRUE(value.copyTo(Units::CENTIMETER, d, 7));
  EXPECT_DOUBLE_EQ(310.7, d);

  Double negative(Units::METER, -2.9, false);
  EXPECT_TRUE(negative.copyTo(Units::METER, i));
  // Truncation goes toward zero; rounding down would give -3.
  EXPECT_EQ(-2, i);
  Double small(Units::METER, 0.4, false);
  EXPECT_TRUE(small.copyTo(Units::METER, b));
  // 0.4 becomes 0 as an int and therefore false. A direct conversion from double to bool would
  // give true.
  EXPECT_FALSE(b);
  // Out of range follows the processor: the "integer indefinite" value.
  Double huge(Units::METER, 1e20, false);
  EXPECT_TRUE(huge.copyTo(Units::METER, i));
  EXPECT_EQ(INT_MIN, i);
}

TEST(DoubleValueTest, CompareAndEquals) {
  Double two(Units::METER, 2.0, false);
  EXPECT_EQ(-1, two.compare(Units::METER, 3.0));
  EXPECT_EQ(1, two.compare(Units::METER, 1.5));
  EXPECT_EQ(0, two.compare(Units::METER, 2.0));
  // The argument is in the unit passed with it, so 200 cm equals the held 2 m.
  EXPECT_EQ(0, two.compare(Units::CENTIMETER, 200.0));
  EXPECT_EQ(1, two.compare(Units::CENTIMETER, 150.0f));
  EXPECT_EQ(-1, two.compare(Units::METER, 3));
  // A bool counts as 1 or 0, so 2 is greater than true. For the same reason equals with true fails
  // below, though 2 is nonzero.
  EXPECT_EQ(1, two.compare(Units::METER, true));
  EXPECT_EQ(1, two.compare(Units::METER, static_cast<unsigned char>(1)));
  // INT_MIN marks a comparison with NaN. It is negative too, so code that only tests for < 0 would
  // read it as "less".
  EXPECT_EQ(INT_MIN, two.compare(Units::METER, NaN));
  EXPECT_TRUE(two.equals(Units::CENTIMETER, 200.0));
  EXPECT_TRUE(two.equals(Units::METER, 2));
  EXPECT_FALSE(two.equals(Units::METER, true));
  EXPECT_FALSE(two.equals(Units::METER, NaN));

  Double nan;
  EXPECT_EQ(INT_MIN, nan.compare(Units::METER, 1.0));
  EXPECT_EQ(INT_MIN, nan.compare(Units::METER, NaN));
  // For equals two NaNs are the same, although compare calls them incomparable.
  EXPECT_TRUE(nan.equals(Units::METER, NaN));
}

// The result says whether the encoded bytes would differ, but the new number is held either way.
TEST(DoubleValueTest, SetFromReportsChangesOfTheEncoding) {
  const double tiny = std::ldexp(1.0, -40);  // below Double4's and Double6's resolution at 1.0
  struct Row {
    const char* name;
    std::unique_ptr<Double> value;
    double x;
    bool result;
    double held;
  } rows[] = {
      {"Double equal", std::make_unique<Double>(Units::METER, 1.0, false), 1.0, false, 1.0},
      {"Double changed", std::make_unique<Double>(Units::METER, 1.0, false), 1.0 + tiny, true,
       1.0 + tiny},
      {"Double4 same float", std::make_unique<Double4>(Units::METER, 1.0, false), 1.0 + tiny,
       false, 1.0 + tiny},
      {"Double4 other float", std::make_unique<Double4>(Units::METER, 1.0, false), 1.5, true, 1.5},
      {"Double6 same bytes", std::make_unique<Double6>(Units::METER, 1.0, false), 1.0 + tiny,
       false, 1.0 + tiny},
      {"Double6 other bytes", std::make_unique<Double6>(Units::METER, 1.0, false),
       1.0 + std::ldexp(1.0, -30), true, 1.0 + std::ldexp(1.0, -30)},
      {"NaN to number", std::make_unique<Double>(), 4.0, true, 4.0},
  };
  // Near 1.0 floats are 2^-23 apart and the 6-byte form has steps of 2^-36. Adding 2^-40 thus
  // changes neither encoding, while 2^-30 changes the 6-byte one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, row.value->setFrom(Units::METER, row.x));
    EXPECT_EQ(row.held, Held(*row.value));
  }

  Double nan;
  // NaN replaced by NaN is no change, so a value that stays unset isn't reported as modified.
  EXPECT_FALSE(nan.setFrom(Units::METER, NaN));
  EXPECT_TRUE(nan.isNaN());

  Double converted(Units::CENTIMETER, 0.0, false);
  // From here on each call must bring a number different from the one before, or it would return
  // false.
  EXPECT_TRUE(converted.setFrom(Units::CENTIMETER, 50.0));
  EXPECT_DOUBLE_EQ(0.5, Held(converted));
  EXPECT_TRUE(converted.setFrom(Units::METER, 3));
  EXPECT_EQ(3.0, Held(converted));
  EXPECT_TRUE(converted.setFrom(Units::METER, true));
  EXPECT_EQ(1.0, Held(converted));
  EXPECT_TRUE(converted.setFrom(Units::METER, 2.5f));
  EXPECT_EQ(2.5, Held(converted));
  EXPECT_TRUE(converted.setFrom(Units::METER, static_cast<unsigned char>(200)));
  EXPECT_EQ(200.0, Held(converted));
}

// Two numbers count as equal when they would be written alike: 1e39 and 1e40 both overflow a float
// to infinity, and 1e-39 is written as 0.
TEST(DoubleValueTest, EqualsForStorage) {
  EXPECT_TRUE(Double(Units::METER, NaN, false).equalsForStorage(NaN));
  EXPECT_FALSE(Double(Units::METER, 1.0, false).equalsForStorage(NaN));
  EXPECT_TRUE(Double4(Units::METER, 1e39, false).equalsForStorage(1e40));  // both +inf
  EXPECT_TRUE(Double4(Units::METER, 1e-39, false).equalsForStorage(0.0));
  EXPECT_TRUE(Double6(Units::METER, NaN, false).equalsForStorage(NaN));
  // The sign sits in the highest byte, which the 6-byte form keeps.
  EXPECT_FALSE(Double6(Units::METER, 1.0, false).equalsForStorage(-1.0));
}

TEST(DoubleValueTest, CopyKeepsClassUnitAndValue) {
  Double4 original(Units::CENTIMETER, 12.0, true);
  // The caller owns the copy, hence the smart pointer.
  std::unique_ptr<DataValue> copy(original.copy());
  EXPECT_EQ(DOUBLE4, copy->getBinaryType());
  EXPECT_EQ(&Units::CENTIMETER, &copy->getUnit());
  EXPECT_EQ(Held(original), Held(*copy));
  // The copy must have the class of the original. A plain Double would hold the same number but
  // write 8 bytes instead of 4.
  EXPECT_NE(nullptr, dynamic_cast<Double4*>(copy.get()));
}

// A stream that can't be written shows up only as a count of 0, so callers have to look at the
// returned size.
TEST(DoubleValueTest, UnwritableStreamWritesNothing) {
  value_test::MemoryOutStream closed;
  closed.setWritable(false);
  EXPECT_EQ(0u, Double(Units::METER, 1.0, false).toStream(closed));
  EXPECT_EQ(0u, Double4(Units::METER, 1.0, false).toStream(closed));
  EXPECT_EQ(0u, Double6(Units::METER, 1.0, false).toStream(closed));
}

TEST(DoubleValueTest, ValueWithoutUnitIsDimensionless) {
  Double value;
  EXPECT_EQ(&Units::NONE, &value.getUnit());
  // The value starts as NaN, so setting 2 counts as a change.
  EXPECT_TRUE(value.setFrom(Units::NONE, 2.0));
  EXPECT_STREQ("2.000000 n/a", value.toString().cStr());
}

}  // namespace
