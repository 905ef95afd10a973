/*
 * Applies a unit's affine conversion in both directions with coefficients fixed at construction.
 * The constructors set the inverse coefficients and the skip flags, and enter the finished unit in
 * the UnitRegistry unless it is marked unregistered. The int overloads compute through the double
 * ones, and the get forms run the in-place overload of their own type on a copy.
 */
#include "units/Unit.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "units/BaseUnit.h"
#include "units/UnitRegistry.h"

namespace {

// Truncation toward zero as the machine's conversion does it, without undefined behaviour:
// NaN and values outside the int range give INT_MIN, the x86 "integer indefinite" value.
int TruncateToInt(double value) {
  // The bounds are open and one past the int range, so -2147483648.9 still truncates to INT_MIN.
  // The negated test also catches NaN, which fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

// The base unit must already be constructed, since its default data type is read here, and
// toSiMultiplier must not be zero. With multiplier 0.5 and addend 10 the inverse is 2 and -20: 4
// becomes 12, and 12 * 2 - 20 gives 4 again.
Unit::Unit(const char* name, const char* abbreviation, const BaseUnit& baseUnit,
           double toSiMultiplier, double toSiAddend)
    : name_(name),
      abbreviation_(abbreviation),
      abbreviationLength_(abbreviation != nullptr ? std::strlen(abbreviation) : 0),
      baseUnit_(baseUnit),
      defaultDataType_(baseUnit.getDefaultDataType()),
      toSiAddend_(toSiAddend),
      toSiMultiplier_(toSiMultiplier),
      fromSiAddend_(-toSiAddend / toSiMultiplier),
      fromSiMultiplier_(1.0 / toSiMultiplier),
      needSiAddend_(!(toSiAddend == 0.0)),
      needSiMultiplier_(!(toSiMultiplier == 1.0)) {
  UnitRegistry::AddUnit(this);
}

Unit::Unit(const char* name, const char* abbreviation, BinaryDataType defaultDataType,
           Registration registration)
    : name_(name),
      abbreviation_(abbreviation),
      abbreviationLength_(abbreviation != nullptr ? std::strlen(abbreviation) : 0),
      baseUnit_(*this),
      defaultDataType_(defaultDataType == NO_TYPE ? FLOAT3 : defaultDataType),
      toSiAddend_(0.0),
      toSiMultiplier_(1.0),
      fromSiAddend_(0.0),
      fromSiMultiplier_(1.0),
      needSiAddend_(false),
      needSiMultiplier_(false) {
  if (registration == REGISTERED) UnitRegistry::AddUnit(this);
}

Unit::~Unit() {}

void Unit::toSI(double& value) const {
  if (needSiMultiplier_) value *= toSiMultiplier_;
  if (needSiAddend_) value += toSiAddend_;
}

void Unit::toSI(float& value) const {
  if (needSiMultiplier_) value = static_cast<float>(static_cast<double>(value) * toSiMultiplier_);
  if (needSiAddend_) value = static_cast<float>(static_cast<double>(value) + toSiAddend_);
}

// Truncation makes round trips lossy: with multiplier 0.5 and addend 10, 7 gives 13.5, stored as
// 13, which toScaled turns into 6.
void Unit::toSI(int& value) const {
  double converted = value;
  toSI(converted);
  value = TruncateToInt(converted);
}

double Unit::getSI(const double& value) const {
  double converted = value;
  toSI(converted);
  return converted;
}

float Unit::getSI(const float& value) const {
  float converted = value;
  toSI(converted);
  return converted;
}

int Unit::getSI(int value) const {
  toSI(value);
  return value;
}

// Multiplying first is right here too, because fromSiAddend_ is already divided by the multiplier.
void Unit::toScaled(double& value) const {
  if (needSiMultiplier_) value *= fromSiMultiplier_;
  if (needSiAddend_) value += fromSiAddend_;
}

void Unit::toScaled(float& value) const {
  if (needSiMultiplier_) value = static_cast<float>(static_cast<double>(value) * fromSiMultiplier_);
  if (needSiAddend_) value = static_cast<float>(static_cast<double>(value) + fromSiAddend_);
}

void Unit::toScaled(int& value) const {
  double converted = value;
  toScaled(converted);
  value = TruncateToInt(converted);
}

double Unit::getScaled(const double& value) const {
  double converted = value;
  toScaled(converted);
  return converted;
}

float Unit::getScaled(const float& value) const {
  float converted = value;
  toScaled(converted);
  return converted;
}

int Unit::getScaled(int value) const {
  toScaled(value);
  return value;
}

// Coefficients are compared exactly, so a difference in the last bit makes units unequal.
bool Unit::operator==(const Unit& other) const {
  return &baseUnit_ == &other.baseUnit_ && toSiAddend_ == other.toSiAddend_ &&
         toSiMultiplier_ == other.toSiMultiplier_;
}
