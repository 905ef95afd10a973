/*
 * Passes its arguments to the self-based, registering form of the Unit constructor.
 */
#include "units/BaseUnit.h"

BaseUnit::BaseUnit(const char* name, const char* abbreviation, BinaryDataType defaultDataType)
    : Unit(name, abbreviation, defaultDataType) {}
