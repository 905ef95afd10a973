// An SI base unit of the catalogue: its own base, with multiplier 1 and addend 0, so conversions
// through it leave values unchanged bit for bit. Derived units are defined against a BaseUnit.
#pragma once

#include "units/Unit.h"

class BaseUnit : public Unit {
public:
  // NO_TYPE as default data type means FLOAT3. Registers itself like every unit.
  BaseUnit(const char* name, const char* abbreviation, BinaryDataType defaultDataType = NO_TYPE);
};
