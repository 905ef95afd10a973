// The value factory of Unit (Unit::dataValue and operator()).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "ValueTestSupport.h"
#include "data/DataValue.h"
#include "units/Units.h"

using value_test::Held;

namespace {

// Used in the rows as a marker for "expect NaN". It never compares equal, not even to itself, so
// Check has to test for it with isnan.
const double NaN = std::nan("");
const BinaryDataType NO_VALUE = NO_TYPE;  // the row expects no value at all
// Cast from a plain number to reach the factory's handling of a type it does not know.
const BinaryDataType UNKNOWN_TYPE = static_cast<BinaryDataType>(99);

// One factory call with its expected outcome. The call is stored as a function, so it runs inside
// Check, under the trace that names the row. Rows expecting NO_VALUE have their unit and held
// fields ignored.
struct Row {
  const char* name;
  // Returns a new object that the caller must delete, or null when the type cannot hold the value.
  std::function<DataValue*()> make;
  const Unit* unit;
  BinaryDataType type;
  double held;  // in the base unit; NaN means a NaN value
};

// Runs the row's call, takes ownership of the result and compares type, unit and number, in that
// order. A row that expects no value ends after the null check.
void Check(const Row& row) {
  SCOPED_TRACE(row.name);
  std::unique_ptr<DataValue> value(row.make());
  if (row.type == NO_VALUE) {
    EXPECT_EQ(nullptr, value.get());
    return;
  }
  // A fatal failure leaves only Check, so the remaining rows of the calling test still run.
  ASSERT_NE(nullptr, value.get());
  EXPECT_EQ(row.type, value->getBinaryType());
  // Compares addresses: the value must refer to the very unit that made it.
  EXPECT_EQ(row.unit, &value->getUnit());
  if (std::isnan(row.held)) {
    EXPECT_TRUE(value->isNaN());
  } else {
    // The comparison is exact, so rows for float types write double(0.1f) and not 0.1 to get the
    // same rounding.
    EXPECT_EQ(row.held, Held(*value));
  }
}

TEST(UnitDataValueTest, DoubleFormChoosesByTypeOrUnitDefault) {
  const Unit& m = Units::METER;  // default FLOAT3
  // Integer types drop the fraction toward zero, so -2.7 gives -2 where rounding down would give
  // -3. 40000 is above 32767, which shows that USHORT2 is really unsigned. Held numbers are in the
  // base unit: 12 CENTIMETER is held as 0.12.
  Row rows[] = {
      {"2.7 as INT4 truncates", [&] { return m.dataValue(2.7, INT4); }, &m, INT4, 2},
      {"-2.7 as INT4 truncates toward zero", [&] { return m.dataValue(-2.7, INT4); }, &m, INT4, -2},
      {"unit default FLOAT3", [&] { return m.dataValue(2.7); }, &m, FLOAT3, double(2.7f)},
      {"radian default DOUBLE4", [] { return Units::RADIAN.dataValue(1.1); }, &Units::RADIAN,
       DOUBLE4, 1.1},
      {"byte default DOUBLE8", [] { return Units::BYTE.dataValue(1.1); }, &Units::BYTE, DOUBLE8,
       1.1},
      {"count default INT4", [] { return Units::COUNT.dataValue(2.5); }, &Units::COUNT, INT4, 2},
      {"UCHAR1", [&] { return m.dataValue(7.9, UCHAR1); }, &m, UCHAR1, 7},
      {"SHORT2", [&] { return m.dataValue(-7.9, SHORT2); }, &m, SHORT2, -7},
      {"USHORT2", [&] { return m.dataValue(40000.5, USHORT2); }, &m, USHORT2, 40000},
      {"FLOAT2", [&] { return m.dataValue(0.1, FLOAT2); }, &m, FLOAT2, double(0.1f)},
      {"FLOAT4", [&] { return m.dataValue(0.1, FLOAT4); }, &m, FLOAT4, double(0.1f)},
      {"DOUBLE8", [&] { return m.dataValue(0.1, DOUBLE8); }, &m, DOUBLE8, 0.1},
      {"DOUBLE4 keeps the double", [&] { return m.dataValue(0.1, DOUBLE4); }, &m, DOUBLE4, 0.1},
      {"DOUBLE6", [&] { return m.dataValue(0.1, DOUBLE6); }, &m, DOUBLE6, 0.1},
      {"STRVALUE gives none", [&] { return m.dataValue(1.0, STRVALUE); }, &m, NO_VALUE, 0},
      {"unknown type gives none", [&] { return m.dataValue(1.0, UNKNOWN_TYPE); }, &m, NO_VALUE, 0},
      {"scaled into the base unit", [] { return Units::CENTIMETER.dataValue(12.0, DOUBLE8); },
       &Units::CENTIMETER, DOUBLE8, 0.12},
      {"integer truncated before scaling", [] { return Units::CELSIUS.dataValue(20.7, INT4); },
       &Units::CELSIUS, INT4, 293},
  };
  for (const Row& row : rows) Check(row);
}

TEST(UnitDataValueTest, FloatFormWidensToTheDoubleForm) {
  const Unit& m = Units::METER;
  // Widening keeps the float's rounding: 0.1f asked for as DOUBLE8 holds double(0.1f), which
  // differs from 0.1. Everything else follows the double form, including the unit's default type.
  Row rows[] = {
      {"unit default", [&] { return m.dataValue(2.5f); }, &m, FLOAT3, 2.5},
      {"DOUBLE8", [&] { return m.dataValue(0.1f, DOUBLE8); }, &m, DOUBLE8, double(0.1f)},
      {"INT4", [&] { return m.dataValue(3.9f, INT4); }, &m, INT4, 3},
      {"STRVALUE", [&] { return m.dataValue(1.0f, STRVALUE); }, &m, NO_VALUE, 0},
  };
  for (const Row& row : rows) Check(row);
}

TEST(UnitDataValueTest, IntFormDefaultsToInt4WhateverTheUnit) {
  // METER and RADIAN default to FLOAT3 and DOUBLE4 for a double, but an int gives INT4 for both.
  // The result is cut to a whole number after scaling: 250 CENTIMETER is 2.5 and holds 2, and 20
  // CELSIUS is 293.15 and holds 293, while DOUBLE8 keeps the .15.
  Row rows[] = {
      {"meter", [] { return Units::METER.dataValue(3); }, &Units::METER, INT4, 3},
      {"radian", [] { return Units::RADIAN.dataValue(3); }, &Units::RADIAN, INT4, 3},
      {"SHORT2", [] { return Units::METER.dataValue(-3, SHORT2); }, &Units::METER, SHORT2, -3},
      {"FLOAT2", [] { return Units::METER.dataValue(3, FLOAT2); }, &Units::METER, FLOAT2, 3},
      {"DOUBLE4", [] { return Units::METER.dataValue(3, DOUBLE4); }, &Units::METER, DOUBLE4, 3},
      {"STRVALUE", [] { return Units::METER.dataValue(3, STRVALUE); }, &Units::METER, NO_VALUE, 0},
      {"unknown", [] { return Units::METER.dataValue(3, UNKNOWN_TYPE); }, &Units::METER, NO_VALUE,
       0},
      {"scaled, truncating", [] { return Units::CENTIMETER.dataValue(250); }, &Units::CENTIMETER,
       INT4, 2},
      {"celsius", [] { return Units::CELSIUS.dataValue(20); }, &Units::CELSIUS, INT4, 293},
      {"celsius as a double", [] { return Units::CELSIUS.dataValue(20, DOUBLE8); },
       &Units::CELSIUS, DOUBLE8, 293.15},
  };
  for (const Row& row : rows) Check(row);
}

TEST(UnitDataValueTest, UnsignedCharAndBoolFormsDefaultToUChar1) {
  // The declared type matters: a bare 200 would be an int and pick the int form with its INT4
  // default. 200 also lies beyond the range of a signed byte.
  const unsigned char c = 200;
  const Unit& m = Units::METER;
  // A bool counts as 1 or 0 and is then converted like any other number when a type is named.
  Row rows[] = {
      {"unsigned char", [&] { return m.dataValue(c); }, &m, UCHAR1, 200},
      {"unsigned char as FLOAT4", [&] { return m.dataValue(c, FLOAT4); }, &m, FLOAT4, 200},
      {"true", [&] { return m.dataValue(true); }, &m, UCHAR1, 1},
      {"false as INT4", [&] { return m.dataValue(false, INT4); }, &m, INT4, 0},
      {"true as DOUBLE8", [&] { return m.dataValue(true, DOUBLE8); }, &m, DOUBLE8, 1},
      {"bool as STRVALUE", [&] { return m.dataValue(true, STRVALUE); }, &m, NO_VALUE, 0},
  };
  for (const Row& row : rows) Check(row);
}

TEST(UnitDataValueTest, EmptyValuesOfEveryType) {
  const Unit& m = Units::METER;
  // A lone type argument says what to make and is not a number to store: dataValue(UCHAR1) gives a
  // UCHAR1 holding 0. Floating types start as NaN; integers have no NaN and start at 0, which for
  // CELSIUS is the held number itself, not 0 degrees turned into 273. An unknown type gives a
  // DOUBLE8 here, while the forms that take a number give null.
  Row rows[] = {
      {"unit default FLOAT3", [&] { return m.dataValue(); }, &m, FLOAT3, NaN},
      {"radian default DOUBLE4", [] { return Units::RADIAN.dataValue(); }, &Units::RADIAN,
       DOUBLE4, NaN},
      {"count default INT4", [] { return Units::COUNT.dataValue(); }, &Units::COUNT, INT4, 0},
      {"integers hold 0, not the unit's zero", [] { return Units::CELSIUS.dataValue(INT4); },
       &Units::CELSIUS, INT4, 0},
      {"UCHAR1", [&] { return m.dataValue(UCHAR1); }, &m, UCHAR1, 0},
      {"SHORT2", [&] { return m.dataValue(SHORT2); }, &m, SHORT2, 0},
      {"USHORT2", [&] { return m.dataValue(USHORT2); }, &m, USHORT2, 0},
      {"FLOAT2", [&] { return m.dataValue(FLOAT2); }, &m, FLOAT2, NaN},
      {"FLOAT4", [&] { return m.dataValue(FLOAT4); }, &m, FLOAT4, NaN},
      {"DOUBLE6", [&] { return m.dataValue(DOUBLE6); }, &m, DOUBLE6, NaN},
      {"DOUBLE8", [&] { return m.dataValue(DOUBLE8); }, &m, DOUBLE8, NaN},
      {"unknown type: a Double", [&] { return m.dataValue(UNKNOWN_TYPE); }, &m, DOUBLE8, NaN},
  };
  for (const Row& row : rows) Check(row);
}

TEST(UnitDataValueTest, CallOperatorMatchesDataValue) {
  const Unit& m = Units::METER;
  // Typed, so that m(c) picks the unsigned char form and not the int form.
  const unsigned char c = 9;
  // One or two rows for each argument form are enough to show that the operator picks the same
  // form, default type and null result as dataValue does.
  Row rows[] = {
      {"empty", [&] { return m(); }, &m, FLOAT3, NaN},
      {"empty INT4", [&] { return m(INT4); }, &m, INT4, 0},
      {"double", [&] { return m(2.7, INT4); }, &m, INT4, 2},
      {"double default", [&] { return m(2.7); }, &m, FLOAT3, double(2.7f)},
      {"float", [&] { return m(2.5f, DOUBLE8); }, &m, DOUBLE8, 2.5},
      {"int", [&] { return m(3); }, &m, INT4, 3},
      {"unsigned char", [&] { return m(c); }, &m, UCHAR1, 9},
      {"bool", [&] { return m(true); }, &m, UCHAR1, 1},
      {"no value", [&] { return m(1.0, STRVALUE); }, &m, NO_VALUE, 0},
  };
  // Each row runs even when an earlier one failed, and the trace tells which it was.
  for (const Row& row : rows) Check(row);
}

TEST(UnitDataValueTest, EmptyStringValue) {
  // STRVALUE works only without a number: this form gives an empty string, while dataValue(1.0,
  // STRVALUE) gives null. It is tested apart from the tables because a Row expects a number.
  std::unique_ptr<DataValue> value(Units::METER.dataValue(STRVALUE));
  ASSERT_NE(nullptr, value.get());
  EXPECT_EQ(STRVALUE, value->getBinaryType());
  EXPECT_EQ(0u, value->getTypeSize());
  // The string keeps the unit that made it, whereas a default StrValue has Units::NONE.
  EXPECT_EQ(&Units::METER, &value->getUnit());
  EXPECT_STREQ("", value->toString(Units::METER).cStr());
  std::unique_ptr<DataValue> call(Units::METER(STRVALUE));
  ASSERT_NE(nullptr, call.get());
  EXPECT_EQ(STRVALUE, call->getBinaryType());
}

}  // namespace
