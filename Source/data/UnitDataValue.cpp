// The value factory of Unit: new value objects of a chosen encoding in this unit. The number given
// is expressed in the unit; the value holds it converted to the base unit.
#include <limits>

#include "data/DoubleValue.h"
#include "data/FloatValue.h"
#include "data/IntValue.h"
#include "data/StrValue.h"
#include "data/ValueConversions.h"
#include "units/Unit.h"

namespace {

// This test and the two below split the ten numeric encodings without overlap, four integer, three
// float and three double. The New... helpers rely on it, because their default branch builds the
// plain Int, Float or Double for whatever else they are given.
bool IsIntegerType(BinaryDataType type) {
  return type == UCHAR1 || type == SHORT2 || type == USHORT2 || type == INT4;
}

bool IsFloatType(BinaryDataType type) {
  return type == FLOAT2 || type == FLOAT3 || type == FLOAT4;
}

bool IsDoubleType(BinaryDataType type) {
  return type == DOUBLE8 || type == DOUBLE4 || type == DOUBLE6;
}

// An integer value of `type` holding `value` (given in `unit` when `scale`, else as held).
DataValue* NewIntegerValue(const Unit& unit, BinaryDataType type, int value, bool scale) {
  switch (type) {
    case UCHAR1: return new UChar(unit, value, scale);
    case SHORT2: return new Short(unit, value, scale);
    case USHORT2: return new UShort(unit, value, scale);
    default: return new Int(unit, value, scale);
  }
}

// Call it only after IsFloatType has accepted the type; FLOAT4 is the case left to the default.
DataValue* NewFloatValue(const Unit& unit, BinaryDataType type, float value, bool scale) {
  switch (type) {
    case FLOAT2: return new Float2(unit, value, scale);
    case FLOAT3: return new Float3(unit, value, scale);
    default: return new Float(unit, value, scale);
  }
}

// DOUBLE8 takes the default branch.
DataValue* NewDoubleValue(const Unit& unit, BinaryDataType type, double value, bool scale) {
  switch (type) {
    case DOUBLE4: return new Double4(unit, value, scale);
    case DOUBLE6: return new Double6(unit, value, scale);
    default: return new Double(unit, value, scale);
  }
}

}  // namespace

// Makes a value with no number assigned yet, and returns an object for whatever type is asked. The
// caller owns the result.
DataValue* Unit::dataValue(BinaryDataType dataType) const {
  if (dataType == NO_TYPE) dataType = getDefaultDataType();
  if (dataType == STRVALUE) return new StrValue("", 0, *this);
  // Integers have no NaN, so they start at 0. Scaling is off, so the 0 is held as it is and not
  // converted from this unit.
  if (IsIntegerType(dataType)) return NewIntegerValue(*this, dataType, 0, false);
  if (IsFloatType(dataType)) {
    return NewFloatValue(*this, dataType, std::numeric_limits<float>::quiet_NaN(), false);
  }
  // What is left, MULTIVALUE included, becomes DOUBLE8, so this overload does not return null as
  // the assigning ones can.
  if (dataType != DOUBLE4 && dataType != DOUBLE6) dataType = DOUBLE8;
  return NewDoubleValue(*this, dataType, std::numeric_limits<double>::quiet_NaN(), false);
}

// The result is null when the type, given or taken from the unit's default, is not numeric, so
// callers must check it.
DataValue* Unit::dataValue(const double& assignFrom, BinaryDataType dataType) const {
  if (dataType == NO_TYPE) dataType = getDefaultDataType();
  if (IsIntegerType(dataType)) {
    // The number becomes an int before the unit conversion, so a fraction is lost in this unit,
    // not in the base unit.
    return NewIntegerValue(*this, dataType, value_conversions::TruncateToInt(assignFrom), true);
  }
  if (IsFloatType(dataType)) {
    return NewFloatValue(*this, dataType, static_cast<float>(assignFrom), true);
  }
  if (IsDoubleType(dataType)) return NewDoubleValue(*this, dataType, assignFrom, true);
  return nullptr;
}

DataValue* Unit::dataValue(const float& assignFrom, BinaryDataType dataType) const {
  // Widening a float to double is exact, so a float encoding gets the same number back when the
  // double overload narrows it.
  return dataValue(static_cast<double>(assignFrom), dataType);
}

DataValue* Unit::dataValue(const int& assignFrom, BinaryDataType dataType) const {
  // Without a type an int stays an INT4; the unit's default type is not consulted, unlike for
  // double and float.
  if (dataType == NO_TYPE) dataType = INT4;
  if (IsIntegerType(dataType)) return NewIntegerValue(*this, dataType, assignFrom, true);
  if (IsFloatType(dataType)) {
    // A float holds whole numbers exactly up to 16777216; 16777217 becomes 16777216 here, while
    // the double branch below keeps it.
    return NewFloatValue(*this, dataType, static_cast<float>(assignFrom), true);
  }
  if (IsDoubleType(dataType)) {
    return NewDoubleValue(*this, dataType, static_cast<double>(assignFrom), true);
  }
  return nullptr;
}

DataValue* Unit::dataValue(const unsigned char& assignFrom, BinaryDataType dataType) const {
  // The cast to int selects the int overload; without it the call would resolve to this same
  // method and recurse. The byte is still scaled from this unit.
  return dataValue(static_cast<int>(assignFrom), dataType == NO_TYPE ? UCHAR1 : dataType);
}

DataValue* Unit::dataValue(const bool& assignFrom, BinaryDataType dataType) const {
  // The conditional yields an int, so true arrives as 1 in the int overload and is scaled like
  // other numbers.
  return dataValue(assignFrom ? 1 : 0, dataType == NO_TYPE ? UCHAR1 : dataType);
}

// The call operators are shorthand for dataValue: the argument's type picks the overload, and with
// it the type used for NO_TYPE and whether null can come back.
DataValue* Unit::operator()(BinaryDataType dataType) const { return dataValue(dataType); }

DataValue* Unit::operator()(const double& assignFrom, BinaryDataType dataType) const {
  return dataValue(assignFrom, dataType);
}

DataValue* Unit::operator()(const float& assignFrom, BinaryDataType dataType) const {
  return dataValue(assignFrom, dataType);
}

DataValue* Unit::operator()(const int& assignFrom, BinaryDataType dataType) const {
  return dataValue(assignFrom, dataType);
}

DataValue* Unit::operator()(const unsigned char& assignFrom, BinaryDataType dataType) const {
  return dataValue(assignFrom, dataType);
}

DataValue* Unit::operator()(const bool& assignFrom, BinaryDataType dataType) const {
  return dataValue(assignFrom, dataType);
}
