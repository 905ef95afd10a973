// Conversions of units to and from their base unit in the double, float and int forms, with the
// rounding rules of each, and the equality of units.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "units/UnitRegistry.h"
#include "units/Units.h"

namespace {

// A unit made for one test that adds no key to the registry: it reuses the name and abbreviation
// "meter", so registering it only reports the duplicate name, which is captured here.
class ScratchUnit {
public:
  ScratchUnit(const BaseUnit& base, double multiplier, double addend) {
    testing::internal::CaptureStderr();
    // Using "meter" for the abbreviation too avoids a clash over a second key, so the coefficients
    // can be chosen freely and the message stays the same.
    unit_ = std::make_unique<Unit>("meter", "meter", base, multiplier, addend);
    message_ = testing::internal::GetCapturedStderr();
  }
  // Builds a unit without a base of its own choosing: it serves as its own base, and the argument
  // is the data type it asks for.
  explicit ScratchUnit(BinaryDataType defaultType) {
    testing::internal::CaptureStderr();
    unit_ = std::make_unique<Unit>("meter", "meter", defaultType);
    message_ = testing::internal::GetCapturedStderr();
  }
  // Hands out the heap object itself, not a copy, so addresses taken through it can be compared
  // with getBaseUnit().
  const Unit& operator*() const { return *unit_; }
  const Unit* operator->() const { return unit_.get(); }
  const std::string& message() const { return message_; }

private:
  std::unique_ptr<Unit> unit_;
  std::string message_;
};

struct DoubleCase {
  const Unit* unit;
  double value;     // in the unit
  double si;        // in the base unit
  double tolerance; // 0 for an exact result
};

// For MATLAB_TIME, 719529 * 86400 is 62167305600, which the addend cancels to exactly 0. One and a
// half days later, 719530.5 gives 129600 seconds.
TEST(UnitTest, DoubleConversionsWithAddends) {
  const DoubleCase cases[] = {
      {&Units::CELSIUS, 20.0, 293.15, 1e-12},
      {&Units::CELSIUS, 0.0, 273.15, 0.0},
      {&Units::CELSIUS, -273.15, 0.0, 1e-12},
      {&Units::FAHRENHEIT, 32.0, 273.15, 1e-12},
      {&Units::FAHRENHEIT, 212.0, 373.15, 1e-12},
      {&Units::FAHRENHEIT, -40.0, 233.15, 1e-12},
      {&Units::SIGMA_T, 25.0, 1025.0, 0.0},
      {&Units::SIGMA_T, -3.5, 996.5, 0.0},
      {&Units::MATLAB_TIME, 719529.0, 0.0, 0.0},
      {&Units::MATLAB_TIME, 719530.5, 129600.0, 0.0},
      {&Units::MATLAB_TIME, 0.0, -62167305600.0, 0.0},
      {&Units::CENTIMETER, 12.0, 0.12, 1e-15},
      {&Units::KILOBYTE, 3.0, 3072.0, 0.0},
      {&Units::ANGULAR_DEGREE, 180.0, M_PI, 1e-15},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(std::string(c.unit->getName()) + " " + std::to_string(c.value));
    EXPECT_NEAR(c.unit->getSI(c.value), c.si, c.tolerance);
    // Going back can enlarge an error, by 100 for the centimeter, so the tolerance is widened a
    // thousandfold. A tolerance of 0 stays 0 and still demands the exact value.
    EXPECT_NEAR(c.unit->getScaled(c.si), c.value, c.tolerance * 1e3);
    double inPlace = c.value;
    c.unit->toSI(inPlace);
    EXPECT_EQ(inPlace, c.unit->getSI(c.value));
    inPlace = c.si;
    c.unit->toScaled(inPlace);
    EXPECT_EQ(inPlace, c.unit->getScaled(c.si));
  }
}

TEST(UnitTest, ReverseCoefficientsAreOneOverMAndMinusAOverM) {
  // With 4 and 2 the reverse coefficients are 0.25 and -0.5, which binary fractions hold exactly.
  // So 10 comes back as 2.5 - 0.5 = 2, and 0 shows the reverse addend alone.
  ScratchUnit unit(Units::METER, 4.0, 2.0);
  EXPECT_EQ(unit->getSI(2.0), 10.0);
  EXPECT_EQ(unit->getScaled(10.0), 2.0);
  EXPECT_EQ(unit->getScaled(0.0), -0.5);
}

TEST(UnitTest, FloatFormRoundsAfterEachStep) {
  // These are the fahrenheit coefficients of the catalogue. They are doubles, so each step is
  // computed in double and its result is then cut to float.
  const double m = 0.5555555555555556;
  const double a = 255.3722222222222;
  const float x = 41.07f;
  const float twice = static_cast<float>(static_cast<float>(x * m) + a);
  // The value is chosen so that rounding once would give another float.
  ASSERT_NE(twice, static_cast<float>(x * m + a));
  EXPECT_EQ(Units::FAHRENHEIT.getSI(x), twice);
  float inPlace = x;
  Units::FAHRENHEIT.toSI(inPlace);
  EXPECT_EQ(inPlace, twice);

  const float si = 300.17f;
  // The reverse multiplier is 1/m, about 1.8, and the reverse addend -a/m, about -459.67. The
  // product is rounded to float before the addend comes in.
  const float back = static_cast<float>(static_cast<float>(si * (1.0 / m)) + (-a / m));
  EXPECT_EQ(Units::FAHRENHEIT.getScaled(si), back);
  inPlace = si;
  Units::FAHRENHEIT.toScaled(inPlace);
  EXPECT_EQ(inPlace, back);
}

TEST(UnitTest, FloatFormComputesEachStepInDouble) {
  // 20 + 273.15 in double, then rounded once (celsius has no multiplier step).
  EXPECT_EQ(Units::CELSIUS.getSI(20.0f), static_cast<float>(20.0 + 273.15));
  // Float arithmetic (x + 273.15f) would give another result for this one.
  const float small = 0.003f;
  // Guards the sample itself: if both ways of adding gave one float, the next check could not tell
  // them apart.
  ASSERT_NE(static_cast<float>(small + 273.15), small + 273.15f);
  EXPECT_EQ(Units::CELSIUS.getSI(small), static_cast<float>(small + 273.15));
  EXPECT_EQ(Units::CENTIMETER.getSI(12.0f), static_cast<float>(12.0 * 0.01));
  // The factor is the reciprocal of 0.01, formed in double. The literal 0.12f is already rounded
  // to float, so the expected value starts from that same float.
  EXPECT_EQ(Units::CENTIMETER.getScaled(0.12f), static_cast<float>(0.12f * (1.0 / 0.01)));
  EXPECT_EQ(Units::SIGMA_T.getScaled(1025.0f), 25.0f);
}

TEST(UnitTest, FloatFormOverflowsToInfinity) {
  // The product 3e41 fits a double but lies beyond the largest float, about 3.4e38, so narrowing
  // it gives infinity with the sign kept.
  EXPECT_EQ(Units::KILOMETER.getSI(3.0e38f), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Units::KILOMETER.getSI(-3.0e38f), -std::numeric_limits<float>::infinity());
}

struct IntCase {
  const Unit* unit;
  bool toSi;  // getSI, else getScaled
  int value;
  int expected;
};

TEST(UnitTest, IntFormTruncatesTowardZero) {
  const IntCase cases[] = {
      {&Units::CENTIMETER, true, 5, 0},
      {&Units::CENTIMETER, true, -5, 0},
      {&Units::CENTIMETER, true, 250, 2},
      {&Units::CENTIMETER, true, -250, -2},
      {&Units::CENTIMETER, false, 1, 100},
      {&Units::CENTIMETER, false, -3, -300},
      {&Units::CELSIUS, true, 20, 293},
      {&Units::CELSIUS, false, 293, 19},
      {&Units::CELSIUS, false, 0, -273},
      {&Units::FAHRENHEIT, true, 32, 273},
      {&Units::MATLAB_TIME, false, 0, 719529},
      {&Units::MATLAB_TIME, false, 43200, 719529},
      {&Units::MATLAB_TIME, false, -1, 719528},
      {&Units::KILOMETER, true, 2147483, 2147483000},
      {&Units::KILOMETER, true, -2147483, -2147483000},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(std::string(c.unit->getName()) + (c.toSi ? " getSI " : " getScaled ") +
                 std::to_string(c.value));
    EXPECT_EQ(c.toSi ? c.unit->getSI(c.value) : c.unit->getScaled(c.value), c.expected);
    int inPlace = c.value;
    if (c.toSi) {
      c.unit->toSI(inPlace);
    } else {
      c.unit->toScaled(inPlace);
    }
    EXPECT_EQ(inPlace, c.expected);
  }
}

TEST(UnitTest, IntFormOutOfRangeGivesTheMachineIndefiniteValue) {
  // 2147484 * 1000 exceeds the largest int, 2147483647, by 353. The result is not clamped to the
  // nearer end: too large, too small and NaN give the same INT_MIN.
  EXPECT_EQ(Units::KILOMETER.getSI(2147484), INT_MIN);
  EXPECT_EQ(Units::KILOMETER.getSI(-2147484), INT_MIN);
  EXPECT_EQ(Units::MATLAB_TIME.getSI(0), INT_MIN);
  ScratchUnit nanUnit(Units::METER, std::nan(""), 0.0);
  EXPECT_EQ(nanUnit->getSI(1), INT_MIN);
}

TEST(UnitTest, PureScaleSkipsTheAddition) {
  // -0.0 * m is -0.0; adding a zero addend would make it +0.0.
  const double negativeZero = -0.0;
  // The sign bit is tested because -0.0 == 0.0 holds, so a plain comparison would miss a lost
  // sign.
  EXPECT_TRUE(std::signbit(Units::CENTIMETER.getSI(negativeZero)));
  EXPECT_TRUE(std::signbit(Units::CENTIMETER.getScaled(negativeZero)));
  EXPECT_TRUE(std::signbit(Units::CENTIMETER.getSI(-0.0f)));
}

// NaN differs from 1 and from 0, so a step that is skipped for those neutral values must still run
// for NaN and carry it into the result.
TEST(UnitTest, NanCoefficientsAlwaysApply) {
  ScratchUnit nanMultiplier(Units::METER, std::nan(""), 0.0);
  EXPECT_TRUE(std::isnan(nanMultiplier->getSI(1.0)));
  EXPECT_TRUE(std::isnan(nanMultiplier->getScaled(1.0)));
  ScratchUnit nanAddend(Units::METER, 1.0, std::nan(""));
  EXPECT_TRUE(std::isnan(nanAddend->getSI(1.0)));
  EXPECT_TRUE(std::isnan(nanAddend->getScaled(1.0f)));
  // NaN is unequal to itself, so this unit does not equal itself either. A shortcut for two
  // references to one object would change that.
  EXPECT_FALSE(*nanMultiplier == *nanMultiplier);
}

// The scratch constructor passes no type here, so the type seen comes from the base: DOUBLE8 from
// the byte and DOUBLE4 from the radian, neither being the FLOAT3 of an untyped unit.
TEST(UnitTest, DerivedUnitTakesTheBaseUnitsDefaultType) {
  ScratchUnit ofByte(Units::BYTE, 8.0, 0.0);
  EXPECT_EQ(ofByte->getDefaultDataType(), DOUBLE8);
  EXPECT_EQ(&ofByte->getBaseUnit(), &Units::BYTE);
  ScratchUnit ofRadian(Units::RADIAN, 2.0, 0.0);
  EXPECT_EQ(ofRadian->getDefaultDataType(), DOUBLE4);
}

TEST(UnitTest, SelfBasedUnitDefaultsToFloat3) {
  ScratchUnit untyped(NO_TYPE);
  // NO_TYPE is replaced by FLOAT3, while a given type such as INT4 is kept.
  EXPECT_EQ(untyped->getDefaultDataType(), FLOAT3);
  EXPECT_EQ(&untyped->getBaseUnit(), &*untyped);
  ScratchUnit typed(INT4);
  EXPECT_EQ(typed->getDefaultDataType(), INT4);
}

struct EqualityCase {
  const Unit* left;
  const Unit* right;
  bool equal;
};

// The unequal pairs differ in one part or more. ANGULAR_DEGREE and ANGULAR_DEGREE_PER_SECOND share
// their multiplier but not their base; CELSIUS and KELVIN share base and multiplier but not the
// addend.
TEST(UnitTest, EqualityComparesBaseObjectAndCoefficients) {
  const EqualityCase cases[] = {
      {&Units::DEGREE, &Units::ANGULAR_DEGREE, true},
      {&Units::EPOCH_SECOND, &Units::SECOND, true},
      {&Units::LITER, &Units::LITRE, true},
      {&Units::CELSIUS_PER_METER, &Units::KELVIN_PER_METER, true},
      {&Units::METER, &Units::METER, true},
      {&Units::MICROGRAM_PER_LITER_PER_COUNT, &Units::MICROGRAM_PER_LITER_PER_COUNT, true},
      {&Units::METER, &Units::SECOND, false},
      {&Units::CELSIUS, &Units::KELVIN, false},
      {&Units::CELSIUS, &Units::SIGMA_T, false},
      {&Units::ANGULAR_DEGREE, &Units::ANGULAR_DEGREE_PER_SECOND, false},
      {&Units::CENTIMETER, &Units::METER, false},
      {&Units::MICROGRAM_PER_LITER_PER_COUNT, &Units::MICROGRAM_PER_LITER, false},
      {&Units::MEGABYTE, &Units::MEGABYTE_PER_SECOND, false},
  };
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(std::string(c.left->getName()) + " == " + c.right->getName());
    EXPECT_EQ(*c.left == *c.right, c.equal);
    // Checked in both directions, and with != as the exact opposite, so a one-sided comparison
    // would show.
    EXPECT_EQ(*c.right == *c.left, c.equal);
    EXPECT_EQ(*c.left != *c.right, !c.equal);
  }
}

TEST(UnitTest, EqualityIgnoresNames) {
  // The scratch unit is called "meter" yet equals the centimeter, since base, multiplier and
  // addend agree.
  ScratchUnit sameAsCentimeter(Units::METER, 0.01, 0.0);
  EXPECT_TRUE(*sameAsCentimeter == Units::CENTIMETER);
  ScratchUnit otherAddend(Units::METER, 0.01, 1.0);
  EXPECT_FALSE(*otherAddend == Units::CENTIMETER);
}

TEST(UnitTest, ScratchUnitsLeaveTheRegistryAlone) {
  const unsigned int before = UnitRegistry::Size();
  ScratchUnit unit(Units::METER, 2.0, 0.0);
  // One message is expected although the unit differs from the meter, because its abbreviation
  // repeats its name. The unchanged key count is what lets the other tests here build scratch
  // units without a child process.
  EXPECT_EQ(unit.message(), "Duplicate unit name: meter\n");
  EXPECT_EQ(UnitRegistry::Size(), before);
  EXPECT_EQ(UnitRegistry::FindUnit("meter"), &Units::METER);
}

}  // namespace
