// Behaviour shared by all numeric value classes and the interplay between the families: round
// trips through the binary encodings, comparisons, setting one value from another, arithmetic.
#include "data/DataValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <random>

#include "ValueTestSupport.h"
#include "data/DoubleValue.h"
#include "data/FloatValue.h"
#include "data/IntValue.h"
#include "data/StrValue.h"
#include "units/Units.h"

using value_test::Encode;
using value_test::Held;
using value_test::ToHex;

namespace {

using Value = std::unique_ptr<DataValue>;

// The random round trip below loops over this list, so an encoding missing here gets no random
// test.
const BinaryDataType ALL_TYPES[] = {DOUBLE8, DOUBLE4, DOUBLE6, FLOAT4, FLOAT2,
                                    FLOAT3,  INT4,    SHORT2,  USHORT2, UCHAR1};

// Decodes `bytes` into a fresh value of `type` in `unit`.
Value Decode(const Unit& unit, BinaryDataType type, const std::string& bytes) {
  // The unit creates the value without a number and the smart pointer takes ownership of it.
  // fromBinary gets a bare pointer and no length, so `bytes` must hold at least the type's full
  // size.
  Value value(unit.dataValue(type));
  value->fromBinary(bytes.data());
  return value;
}

// Each number must survive its own encoding without loss, or the comparison of the held numbers
// fails. That is why DOUBLE4 gets -2.5 and 2^-100, which a float holds exactly, while 0.1 appears
// only under DOUBLE8 and FLOAT4.
TEST(DataValueTest, EveryClassRoundTripsExactlyRepresentableValues) {
  struct Row {
    BinaryDataType type;
    double x;
  } rows[] = {
      {DOUBLE8, 0.1},    {DOUBLE8, -1e300},   {DOUBLE4, -2.5},   {DOUBLE4, 0x1p-100},
      {DOUBLE6, 0.375},  {DOUBLE6, -1024.5},  {FLOAT4, 0.1},     {FLOAT4, -3e38},
      {FLOAT2, -2.5},    {FLOAT2, 1.0},       {FLOAT3, 1.25},    {FLOAT3, -0.001953125},
      {INT4, -123456},   {INT4, 2147483647},  {SHORT2, -12345},  {SHORT2, 32767},
      {USHORT2, 54321},  {USHORT2, 0},        {UCHAR1, 201},     {UCHAR1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.x));
    Value value(Units::METER.dataValue(row.x, row.type));
    ASSERT_NE(nullptr, value.get());
    unsigned count = 0;
    std::string bytes = Encode(*value, &count);
    // The size must agree in three places: the one the type announces, the bytes that arrived and
    // the count that writing returned.
    EXPECT_EQ(value->getTypeSize(), bytes.size());
    EXPECT_EQ(bytes.size(), count);
    Value back = Decode(Units::METER, row.type, bytes);
    EXPECT_EQ(row.type, back->getBinaryType());
    EXPECT_TRUE(back->equals(*value));
    EXPECT_EQ(Held(*value), Held(*back));
    EXPECT_EQ(ToHex(bytes), ToHex(Encode(*back)));
  }
}

// Whatever the value, decoding its encoding gives a value with the same encoding, which
// equalsForStorage recognises.
TEST(DataValueTest, EncodingsAreStableForArbitraryValues) {
  // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> spread(-1e6, 1e6);
  for (BinaryDataType type : ALL_TYPES) {
    SCOPED_TRACE(type);
    for (int i = 0; i < 200; ++i) {
      // The divisor runs from 1 to 7, for example 3 for i = 9. Many results are negative or far
      // above 255, so the small integer types are also given numbers they can't hold.
      double x = spread(random) / (1 + i % 7);
      Value value(Units::CENTIMETER.dataValue(x, type));
      std::string bytes = Encode(*value);
      Value back = Decode(Units::CENTIMETER, type, bytes);
      // Bytes are compared, not held numbers: the first encoding may drop digits, but encoding the
      // decoded value must not drop any more.
      ASSERT_EQ(ToHex(bytes), ToHex(Encode(*back))) << x;
      if (auto* d = dynamic_cast<Double*>(value.get())) {
        EXPECT_TRUE(d->equalsForStorage(Held(*back)));
      }
      if (auto* f = dynamic_cast<Float*>(value.get())) {
        EXPECT_TRUE(f->equalsForStorage(static_cast<float>(Held(*back))));
      }
    }
  }
}

// Only the sign of compare is uniform. When an integer value does the comparing, the size of the
// result is the difference; a double gives just -1, 0 or 1. NaN on either side gives INT_MIN, and
// yet two NaNs are equal, so equals is not the same as compare() == 0.
TEST(DataValueTest, CompareWithAnotherValue) {
  struct Row {
    const char* name;
    Value left;
    Value right;
    int compare;
    bool equals;
  } rows[] = {
      {"double less", Value(new Double(Units::METER, 2.0, false)),
       Value(new Double(Units::METER, 3.0, false)), -1, false},
      {"double greater than float", Value(new Double(Units::METER, 3.0, false)),
       Value(new Float(Units::METER, 2.0f, false)), 1, false},
      {"float equal to double", Value(new Float2(Units::METER, 2.0f, false)),
       Value(new Double4(Units::METER, 2.0, false)), 0, true},
      // The other's comparison negated: an Int gives its difference.
      {"double against int", Value(new Double(Units::METER, 2.0, false)),
       Value(new Int(Units::METER, 7, false)), -5, false},
      {"int against double", Value(new Int(Units::METER, 7, false)),
       Value(new Double(Units::METER, 2.0, false)), 1, false},
      {"int against int", Value(new UChar(Units::COUNT, 2, false)),
       Value(new Short(Units::COUNT, -5, false)), 7, false},
      {"int equal to double", Value(new Int(Units::METER, 2, false)),
       Value(new Double(Units::METER, 2.0, false)), 0, true},
      {"same base, other units", Value(new Double(Units::CENTIMETER, 200.0, true)),
       Value(new Double(Units::METER, 2.0, true)), 0, true},
      {"NaN against number", Value(new Double()), Value(new Double(Units::METER, 1.0, false)),
       INT_MIN, false},
      {"NaN float against NaN double", Value(new Float()), Value(new Double()), INT_MIN, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The order of the operands matters beyond the sign: 2.0 against the Int 7 gives -5, but the
    // Int 7 against 2.0 gives 1, because the Double on the right does the comparing.
    EXPECT_EQ(row.compare, row.left->compare(*row.right));
    EXPECT_EQ(row.equals, row.left->equals(*row.right));
  }
}

// setFrom returns whether the target changed, not whether the number was accepted. The last
// constructor argument tells if the number is given in the unit (true) or already in its base unit
// (false).
TEST(DataValueTest, SetFromAnotherValue) {
  Float3 f(Units::METER, 0.0f, false);
  EXPECT_TRUE(f.setFrom(Double(Units::METER, 0.5, false)));
  EXPECT_EQ(0.5, Held(f));
  EXPECT_FALSE(f.setFrom(Double(Units::METER, 0.5, false)));  // already equal

  Int i(Units::METER, 0, false);
  // The fraction is cut off, not rounded: 2.9 becomes 2.
  EXPECT_TRUE(i.setFrom(Double(Units::METER, 2.9, false)));
  EXPECT_EQ(2, Held(i));

  Double d(Units::METER, 0.0, false);
  // 40000 doesn't fit in a signed 16-bit integer, so a signed reading of the source would give a
  // negative number here.
  EXPECT_TRUE(d.setFrom(UShort(Units::METER, 40000, false)));
  EXPECT_EQ(40000.0, Held(d));

  // The number moves in base units: 0.5 m becomes 50 cm.
  Double cm(Units::CENTIMETER, 0.0, false);
  EXPECT_TRUE(cm.setFrom(Double(Units::METER, 0.5, false)));
  EXPECT_STREQ("50.000000", cm.toString(Units::CENTIMETER).cStr());

  Float nan(Units::METER, 1.0f, false);
  // Going from a number to NaN counts as a change.
  EXPECT_TRUE(nan.setFrom(Double()));
  EXPECT_TRUE(nan.isNaN());
}

// This is setFrom seen from the source: the target is altered, and the result says whether it
// changed.
TEST(DataValueTest, CopyToAnotherValueSetsIt) {
  Double source(Units::METER, 0.25, false);
  Float holder(Units::CENTIMETER, 0.0f, false);
  // The target keeps its own unit. It holds 0.25 in the shared base unit and so prints as 25 cm.
  EXPECT_TRUE(source.copyTo(holder));
  EXPECT_EQ(0.25, Held(holder));
  EXPECT_STREQ("25.000000", holder.toString(Units::CENTIMETER).cStr());
  EXPECT_FALSE(source.copyTo(holder));  // nothing changed

  Int counter(Units::COUNT, 0, false);
  // 255 is the largest unsigned byte; read as a signed one it would arrive as -1.
  EXPECT_TRUE(UChar(Units::COUNT, 255, false).copyTo(counter));
  EXPECT_EQ(255, Held(counter));
}

// The class on the left decides the precision of the subtraction. Only then is the difference
// converted to the type of the result.
TEST(DataValueTest, MinusInTheOwnPrecision) {
  Value two(new Int(Units::METER, 2, false));
  Value quarter(new Double(Units::METER, 0.25, false));
  Value almostThree(new Double(Units::METER, 2.9, false));

  Double result(Units::METER, 0.0, false);
  Double(Units::METER, 5.0, false).minus(two.get(), &result);
  EXPECT_EQ(3.0, Held(result));

  Float(Units::METER, 1.5f, false).minus(quarter.get(), &result);
  EXPECT_EQ(1.25, Held(result));

  // A float difference: 1e8 - 1 rounds back to 1e8 in single precision.
  Value one(new Float(Units::METER, 1.0f, false));
  Float(Units::METER, 1e8f, false).minus(one.get(), &result);
  // Subtracting in double would give 99999999 here, so this proves that the operands aren't
  // widened first.
  EXPECT_EQ(1e8, Held(result));

  // An Int reads the other as an int: 7 - trunc(2.9) = 5.
  Int(Units::METER, 7, false).minus(almostThree.get(), &result);
  // Subtracting in double and storing that would give 4.1.
  EXPECT_EQ(5.0, Held(result));

  // The result keeps its own type: 5.5 - 2 = 3.5 stored into an Int is 3.
  Int intResult(Units::METER, 0, false);
  Double(Units::METER, 5.5, false).minus(two.get(), &intResult);
  EXPECT_EQ(3, Held(intResult));

  // No other value: the result is left alone.
  Double(Units::METER, 5.5, false).minus(nullptr, &intResult);
  // The 3 is left over from the call before, so these steps must stay in this order.
  EXPECT_EQ(3, Held(intResult));
  // With no place for the result the call must simply return; the test passes if nothing crashes.
  Double(Units::METER, 5.5, false).minus(two.get(), nullptr);
}

// Unlike minus, the product is computed in double for every class tested here, and only storing it
// may narrow it.
TEST(DataValueTest, TimesInDouble) {
  Int intResult(Units::METER, 0, false);
  Double(Units::METER, 2.5, false).times(2.0, &intResult);
  EXPECT_EQ(5, Held(intResult));

  Double result(Units::METER, 0.0, false);
  Float(Units::METER, 1.5f, false).times(0.5, &result);
  EXPECT_EQ(0.75, Held(result));
  // The factor must not be turned into an int first: 0.5 would become 0, and so would the product.
  Int(Units::METER, 3, false).times(0.5, &result);
  EXPECT_EQ(1.5, Held(result));
  Float(Units::METER, 0.1f, false).times(3.0, &result);
  // Rounded to single precision, the product would be about 0.300000012 instead of 0.300000004.
  EXPECT_EQ(double(0.1f) * 3.0, Held(result));
  Int(Units::METER, 3, false).times(0.5, nullptr);
}

// The difference is formed in the precision of the left class, as in minus, but returned as a
// double. This leaves NaN free to mean that there is no difference to give.
TEST(DataValueTest, AbsDiff) {
  Value seven(new Int(Units::METER, 7, false));
  Value threeTenths(new Double(Units::METER, 0.3, false));
  Value zero(new Int(Units::COUNT, 0, false));
  Value minusOne(new Int(Units::COUNT, -1, false));

  EXPECT_EQ(5.0, Double(Units::METER, 2.0, false).absDiff(seven.get()));
  EXPECT_EQ(5.0, Int(Units::METER, 2, false).absDiff(seven.get()));
  // Both operands are floats before the subtraction, so the expected value is a float difference
  // widened afterwards.
  EXPECT_EQ(double(0.3f - 0.1f), Float(Units::METER, 0.1f, false).absDiff(threeTenths.get()));
  // The Int difference is a 32-bit integer: its magnitude may still be 2^31.
  EXPECT_EQ(2147483648.0, Int(Units::COUNT, INT_MIN, false).absDiff(zero.get()));
  // INT_MAX - (-1) wraps to INT_MIN in 32 bits. No int can hold the magnitude of INT_MIN, so it
  // has to be taken in a wider type.
  EXPECT_EQ(2147483648.0, Int(Units::COUNT, INT_MAX, false).absDiff(minusOne.get()));
  // A missing value gives NaN and not 0, which would look like equality.
  EXPECT_TRUE(std::isnan(Double(Units::METER, 1.0, false).absDiff(nullptr)));
  EXPECT_TRUE(std::isnan(Float(Units::METER, 1.0f, false).absDiff(nullptr)));
  EXPECT_TRUE(std::isnan(Int(Units::METER, 1, false).absDiff(nullptr)));
}

TEST(DataValueTest, SetUnitAndClearType) {
  Double value(Units::METER, 0.5, false);
  // A new unit changes only how the number is shown. The held 0.5 stays as it is, because both
  // units share the meter as their base.
  value.setUnit(Units::CENTIMETER);
  EXPECT_EQ(&Units::CENTIMETER, &value.getUnit());
  EXPECT_EQ(&Units::METER, &value.getBaseUnit());
  EXPECT_EQ(0.5, Held(value));
  EXPECT_STREQ("50.000000 cm", value.toString().cStr());
  value.clearType();
  EXPECT_EQ(NO_TYPE, value.getBinaryType());
}

// A string value holds no number: the numeric values refuse it without changing anything.
TEST(DataValueTest, StringValuesAreNoNumbers) {
  StrValue text("abc");
  // One value of each numeric class, all holding 1, so a single set of expectations fits them all.
  Value numbers[] = {Value(new Double(Units::METER, 1.0, false)),
                     Value(new Double4(Units::METER, 1.0, false)),
                     Value(new Double6(Units::METER, 1.0, false)),
                     Value(new Float(Units::METER, 1.0f, false)),
                     Value(new Float2(Units::METER, 1.0f, false)),
                     Value(new Float3(Units::METER, 1.0f, false)),
                     Value(new Int(Units::METER, 1, false)),
                     Value(new Short(Units::METER, 1, false)),
                     Value(new UShort(Units::METER, 1, false)),
                     Value(new UChar(Units::METER, 1, false))};
  for (const Value& number : numbers) {
    SCOPED_TRACE(number->getBinaryType());
    EXPECT_TRUE(std::isnan(number->absDiff(&text)));
    EXPECT_FALSE(number->setFrom(text));
    EXPECT_EQ(1.0, Held(*number));
    // Nothing computed here gives 9, so any write to the result would show.
    Double result(Units::METER, 9.0, false);
    number->minus(&text, &result);
    EXPECT_EQ(9.0, Held(result));
    EXPECT_FALSE(number->equals(text));
    // The string's comparison refuses (-1); negated.
    EXPECT_EQ(1, number->compare(text));
    // Arithmetic into a string result leaves it alone.
    number->times(2.0, &text);
    EXPECT_STREQ("abc", text.asString().cStr());
  }
}

// A string target receives the number as printed in the source's own unit, with the unit's name
// behind it.
TEST(DataValueTest, StringValueTakesTheTextOfANumber) {
  StrValue text("abc");
  EXPECT_TRUE(Double(Units::METER, 0.5, false).copyTo(text));
  EXPECT_STREQ("0.500000 m", text.asString().cStr());
  // 20 degC is 293.15 K, and the Int holds 293. Converted back, that is 19.85, which is cut to 19.
  EXPECT_TRUE(Int(Units::CELSIUS, 20, true).copyTo(text));
  EXPECT_STREQ("19 degC", text.asString().cStr());
}

}  // namespace
