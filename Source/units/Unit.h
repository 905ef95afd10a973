// A unit of measure: its name and abbreviation, the SI base unit it is measured against, the
// default encoding of values in it and the affine conversion base = value * m + a to and from that
// base unit. Units are static objects of the catalogue (Units) that live for the whole run; each
// registers itself with the UnitRegistry when constructed. Values are held in base units and
// converted with getSI/getScaled; to go from unit A to unit B (same base unit) apply A.getSI and
// then B.getScaled.
#pragma once

#include <cstddef>

#include "units/BinaryDataType.h"

class BaseUnit;
class DataValue;

class Unit {
public:
  // A derived unit: base = value * toSiMultiplier + toSiAddend. Takes the base unit's default
  // data type. `name` and `abbreviation` are not copied and must outlive the unit.
  Unit(const char* name, const char* abbreviation, const BaseUnit& baseUnit, double toSiMultiplier,
       double toSiAddend);
  // Whether a unit enters the registry: catalogue units do; a unit kept for a single purpose
  // outside the catalogue (the unit of identifiers created without one) does not, so that names
  // read from logs never resolve to it.
  enum Registration { REGISTERED, UNREGISTERED };

  // A unit that is its own base; NO_TYPE as default data type means FLOAT3.
  Unit(const char* name, const char* abbreviation, BinaryDataType defaultDataType,
       Registration registration = REGISTERED);
  virtual ~Unit();

  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  const char* getName() const { return name_; }
  const char* getAbbreviation() const { return abbreviation_; }
  // strlen of the abbreviation (0 without one), which every text line of a value appends.
  size_t getAbbreviationLength() const { return abbreviationLength_; }
  const Unit& getBaseUnit() const { return baseUnit_; }
  BinaryDataType getDefaultDataType() const { return defaultDataType_; }

  // From this unit to the base unit, in place. The float form rounds to float after each step;
  // the int form converts through double and truncates toward zero.
  void toSI(double& value) const;
  void toSI(float& value) const;
  void toSI(int& value) const;
  double getSI(const double& value) const;
  float getSI(const float& value) const;
  int getSI(int value) const;

  // From the base unit to this unit, with the same rounding rules as toSI.
  void toScaled(double& value) const;
  void toScaled(float& value) const;
  void toScaled(int& value) const;
  double getScaled(const double& value) const;
  float getScaled(const float& value) const;
  int getScaled(int value) const;

  // Same base unit object and the same coefficients; the names play no part.
  bool operator==(const Unit& other) const;
  bool operator!=(const Unit& other) const { return !(*this == other); }

  // Value factory: a new value in this unit, owned by the caller, or null for a type that holds
  // no number. The value is given in this unit; NO_TYPE selects the default for the form.
  DataValue* dataValue(BinaryDataType dataType = NO_TYPE) const;
  DataValue* dataValue(const double& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* dataValue(const float& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* dataValue(const int& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* dataValue(const unsigned char& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* dataValue(const bool& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* operator()(BinaryDataType dataType = NO_TYPE) const;
  DataValue* operator()(const double& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* operator()(const float& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* operator()(const int& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* operator()(const unsigned char& assignFrom, BinaryDataType dataType = NO_TYPE) const;
  DataValue* operator()(const bool& assignFrom, BinaryDataType dataType = NO_TYPE) const;

private:
  const char* name_;
  const char* abbreviation_;
  size_t abbreviationLength_;
  const Unit& baseUnit_;
  BinaryDataType defaultDataType_;
  double toSiAddend_;
  double toSiMultiplier_;
  double fromSiAddend_;
  double fromSiMultiplier_;
  bool needSiAddend_;
  bool needSiMultiplier_;
};
