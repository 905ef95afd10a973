// The built-in catalogue against its reference tables: every unit's name, abbreviation, base unit,
// coefficients and default data type, the keys it gives the registry, and a start-up without
// messages. The tables below are transcribed from the unit reference, not taken from the code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "units/UnitRegistry.h"
#include "units/Units.h"

namespace {

// A base unit converts to itself, so its row needs no coefficients. The data type is given here
// because derived units take theirs from the base.
struct BaseRow {
  const Unit* unit;
  const char* name;
  // May repeat the name, as for "farad" and "ohm". Such a unit gives the registry one key instead
  // of two.
  const char* abbreviation;
  BinaryDataType defaultType;
};

// base = value * multiplier + addend; the default type is the base unit's.
struct DerivedRow {
  const Unit* unit;
  const char* name;
  const char* abbreviation;
  // Must match the name of a row in kBaseRows letter for letter, because FindBaseRow compares the
  // text. A misspelt name stops the derived-unit test at that row.
  const char* baseName;
  // Compared without tolerance, so the literals carry enough digits to give the very double that
  // the unit uses. Shortening one changes the expected results.
  double multiplier;
  // Zero except for celsius, fahrenheit, sigma_t and matlab_time. It is stated in the base unit
  // and added after the multiplication.
  double addend;
};

// Row order matters for abbreviations, because FirstWithAbbreviation takes the first match and
// searches this table before the derived one. Most rows are FLOAT3, and a type does not carry over
// to related base units: the radian is DOUBLE4, yet "radian_per_second" is FLOAT3 because it is a
// base unit in its own right. The names are registry keys and are compared as they stand, whatever
// the constant is called, so "mole_per_second_per_square_meter_per_more" must read the same in the
// derived row that refers to it.
const BaseRow kBaseRows[] = {
    {&Units::AMPERE, "ampere", "A", FLOAT3},
    {&Units::CANDELA, "candela", "cd", FLOAT3},
    {&Units::KELVIN, "kelvin", "K", FLOAT3},
    {&Units::KILOGRAM, "kilogram", "kg", FLOAT3},
    {&Units::METER, "meter", "m", FLOAT3},
    {&Units::MOLE, "mole", "mol", FLOAT3},
    {&Units::SECOND, "second", "s", FLOAT3},
    {&Units::BECQUEREL, "becquerel", "Bq", FLOAT3},
    {&Units::COULOMB, "coulomb", "C", FLOAT3},
    {&Units::FARAD, "farad", "farad", FLOAT3},
    {&Units::GRAY, "gray", "Gy", FLOAT3},
    {&Units::HENRY, "henry", "H", FLOAT3},
    {&Units::HERTZ, "hertz", "Hz", FLOAT3},
    {&Units::JOULE, "joule", "J", FLOAT3},
    {&Units::KATAL, "katal", "kat", FLOAT3},
    {&Units::LUMEN, "lumen", "lm", FLOAT3},
    {&Units::LUX, "lux", "lx", FLOAT3},
    {&Units::NEWTON, "newton", "N", FLOAT3},
    {&Units::OHM, "ohm", "ohm", FLOAT3},
    {&Units::PASCAL, "pascal", "Pa", FLOAT3},
    {&Units::RADIAN, "radian", "rad", DOUBLE4},
    {&Units::SIEMENS, "siemens", "S", FLOAT3},
    {&Units::SIEVERT, "sievert", "Sv", FLOAT3},
    {&Units::STERADIAN, "steradian", "sr", FLOAT3},
    {&Units::TESLA, "tesla", "T", FLOAT3},
    {&Units::VOLT, "volt", "V", FLOAT3},
    {&Units::WATT, "watt", "W", FLOAT3},
    {&Units::WEBER, "weber", "Wb", FLOAT3},
    {&Units::AMPERE_SECOND, "ampere_second", "As", FLOAT3},
    {&Units::AMPERE_SECOND_METER_SQUARED_PER_MOLE, "ampere_second_meter_squared_per_mole", "Asm2/M",
      FLOAT3},
    {&Units::AMPERE_PER_METER, "ampere_per_meter", "A/m", FLOAT3},
    {&Units::AMPERE_PER_SQUARE_METER, "ampere_per_square_meter", "A/m2", FLOAT3},
    {&Units::CANDELA_PER_SQUARE_METER, "candela_per_square_meter", "cd/m2", FLOAT3},
    {&Units::CUBIC_METER, "cubic_meter", "m3", FLOAT3},
    {&Units::CUBIC_METER_PER_KILOGRAM, "cubic_meter_per_kilogram", "m3/kg", FLOAT3},
    {&Units::CUBIC_METER_PER_SECOND, "cubic_meter_per_second", "m3/s", FLOAT3},
    {&Units::CUBIC_METER_SECOND, "cubic_meter_second", "m3s", FLOAT3},
    {&Units::KELVIN_PER_METER, "kelvin_per_meter", "K/m", FLOAT3},
    {&Units::KILOGRAM_METER, "kilogram_meter", "kg-m", FLOAT3},
    {&Units::KILOGRAM_METER_SQUARED, "kilogram_meter_squared", "kg-m2", FLOAT3},
    {&Units::KILOGRAM_PER_CUBIC_METER, "kilogram_per_cubic_meter", "kg/m3", FLOAT3},
    {&Units::KILOGRAM_PER_KILOGRAM, "kilogram_per_kilogram", "kg/kg", FLOAT3},
    {&Units::KILOGRAM_PER_METER, "kilogram_per_meter", "kg/m", FLOAT3},
    {&Units::METER_PER_RADIAN, "meter_per_radian", "m/rad", FLOAT3},
    {&Units::METER_PER_SECOND, "meter_per_second", "m/s", FLOAT3},
    {&Units::METER_PER_SECOND_SQUARED, "meter_per_second_squared", "m/s2", FLOAT3},
    {&Units::MOLE_PER_CUBIC_METER, "mole_per_cubic_meter", "mol/m3", FLOAT3},
    {&Units::MOLE_PER_SECOND_PER_SQUARE_METER, "mole_per_second_per_square_meter", "mol/s/m2",
      FLOAT3},
    {&Units::MOLE_PER_SECOND_PER_SQUARE_METER_PER_AMPERE,
      "mole_per_second_per_square_meter_per_more", "mol/s/m2/A", FLOAT3},
    {&Units::NEWTON_METER, "newton_meter", "N-m", FLOAT3},
    {&Units::PASCAL_PER_PASCAL, "pascal_per_pascal", "Pa/Pa", FLOAT3},
    {&Units::PASCAL_PER_VOLT, "pascal_per_volt", "Pa/V", FLOAT3},
    {&Units::RADIAN_PER_METER, "radian_per_meter", "rad/m", FLOAT3},
    {&Units::RADIAN_PER_SECOND, "radian_per_second", "rad/s", FLOAT3},
    {&Units::RADIAN_PER_SECOND_SQUARED, "radian_per_second_squared", "rad/s2", FLOAT3},
    {&Units::RADIAN_PER_SECOND_PER_METER, "radian_per_second_per_meter", "rad/s/m", FLOAT3},
    {&Units::RADIAN_SECOND_PER_METER, "radian_second_per_meter", "rad-s/m", FLOAT3},
    {&Units::RECIPROCAL_METER, "reciprocal_meter", "1/m", FLOAT3},
    {&Units::RECIPROCAL_METER_PER_STERADIAN, "reciprocal_meter_per_steradian", "1/m/sr", FLOAT3},
    {&Units::RECIPROCAL_SECOND, "reciprocal_second", "1/s", FLOAT3},
    {&Units::SIEMENS_PER_METER, "siemens_per_meter", "S/m", FLOAT3},
    {&Units::SQUARE_METER, "square_meter", "m2", FLOAT3},
    {&Units::SQUARE_METER_PER_SECOND, "square_meter_per_second", "m2/s", FLOAT3},
    {&Units::BYTE, "byte", "B", DOUBLE8},
    {&Units::BYTE_PER_SECOND, "byte_per_second", "Bps", DOUBLE8},
    {&Units::DECIBEL, "decibel", "dB", FLOAT3},
    {&Units::NONE_UCHAR, "none_uchar", "n/a uint8", UCHAR1},
    {&Units::NONE_SHORT, "none_short", "n/a int16", SHORT2},
    {&Units::NONE_USHORT, "none_ushort", "n/a uint16", USHORT2},
    {&Units::NONE_INT, "none_int", "n/a int32", INT4},
    {&Units::NONE_FLOAT, "none_float", "n/a float", FLOAT4},
    {&Units::NONE_DOUBLE, "none_double", "n/a double", DOUBLE8},
    {&Units::NONE, "none", "n/a", DOUBLE8},
    {&Units::RATIO, "ratio", "1", FLOAT3},
    {&Units::BOOL, "bool", "bool", UCHAR1},
    {&Units::COUNT, "count", "count", INT4},
    {&Units::ENUM, "enum", "enum", UCHAR1},
    {&Units::AMPERE_PER_COUNT, "ampere_per_count", "A/count", FLOAT3},
    {&Units::COUNT_PER_CUBIC_METER, "count_per_cubic_meter", "count/m3", FLOAT3},
    {&Units::COUNT_PER_KILOGRAM, "count_per_kilogram", "count/Kg", FLOAT3},
    {&Units::COUNT_PER_METER, "count_per_meter", "count/m", FLOAT3},
    {&Units::COUNT_PER_NEWTON, "count_per_newton", "count/N", FLOAT3},
    {&Units::COUNT_PER_RADIAN, "count_per_radian", "count/rad", FLOAT3},
    {&Units::COUNT_PER_SECOND, "count_per_second", "count/s", FLOAT3},
    {&Units::PER_COUNT, "per_count", "1/count", FLOAT3},
    {&Units::RECIPROCAL_METER_PER_STERADIAN_PER_COUNT, "reciprocal_meter_per_steradian_count",
      "1/m/sr/count", FLOAT3},
    {&Units::MICROGRAM_PER_LITER_PER_COUNT, "microgram_per_liter_per_count", "ug/l/count", FLOAT3},
};

// Keep the order of units that share an abbreviation: ANGULAR_DEGREE before DEGREE, LITER before
// LITRE, and ANGULAR_DEGREE_PER_SECOND before DEGREE_PER_SECOND. Swapping a pair changes which
// unit the tests expect to own the key. Multipliers combine prefix and unit: a kilowatt hour is
// 1000 * 3600 = 3600000 joules, and a kilobit per second is 1024 / 8 = 128 bytes per second. An
// addend is the base value at zero: for fahrenheit, 273.15 - 32 * 5/9 is about 255.3722.
const DerivedRow kDerivedRows[] = {
    {&Units::ANGULAR_DEGREE, "angular_degree", "arcdeg", "radian", 0.017453292519943295, 0.0},
    {&Units::ANGULAR_MINUTE, "angular_minute", "arcmin", "radian", 0.0002908882086657216, 0.0},
    {&Units::ANGULAR_SECOND, "angular_second", "arcsec", "radian", 4.84813681109536e-06, 0.0},
    {&Units::CELSIUS, "celsius", "degC", "kelvin", 1.0, 273.15},
    {&Units::DAY, "day", "d", "second", 86400.0, 0.0},
    {&Units::HOUR, "hour", "h", "second", 3600.0, 0.0},
    {&Units::LITER, "liter", "L", "cubic_meter", 0.001, 0.0},
    {&Units::LITRE, "litre", "L", "cubic_meter", 0.001, 0.0},
    {&Units::MINUTE, "minute", "min", "second", 60.0, 0.0},
    {&Units::HECTARE, "hectare", "ha", "square_meter", 10000.0, 0.0},
    {&Units::TONNE, "tonne", "t", "kilogram", 1000.0, 0.0},
    {&Units::AMPERE_HOUR, "ampere_hour", "Ah", "ampere_second", 3600.0, 0.0},
    {&Units::ANGULAR_DEGREE_PER_SECOND, "angular_degree_per_second", "arcdeg/s",
      "radian_per_second", 0.017453292519943295, 0.0},
    {&Units::ANGULAR_DEGREE_PER_SECOND_SQUARED, "angular_degree_per_second_squared", "arcdeg/s2",
      "radian_per_second_squared", 0.017453292519943295, 0.0},
    {&Units::ANGULAR_MINUTE_PER_SECOND, "angular_minute_per_second", "arcmin/s",
      "radian_per_second", 0.0002908882086657216, 0.0},
    {&Units::CENTIMETER, "centimeter", "cm", "meter", 0.01, 0.0},
    {&Units::CENTIMETER_PER_SECOND, "centimeter_per_second", "cm/s", "meter_per_second", 0.01, 0.0},
    {&Units::CUBIC_CENTIMETER, "cubic_centimeter", "cc", "cubic_meter", 1e-06, 0.0},
    {&Units::CUBIC_CENTIMETER_PER_METER, "cubic_centimeter_per_meter", "cc/m", "square_meter",
      1e-06, 0.0},
    {&Units::CUBIC_CENTIMETER_PER_METER_PER_SECOND, "cubic_centimeter_per_meter_per_second",
      "cc/m/s", "square_meter_per_second", 1e-06, 0.0},
    {&Units::CUBIC_CENTIMETER_PER_SECOND, "cubic_centimeter_per_second", "cc/s",
      "cubic_meter_per_second", 1e-06, 0.0},
    {&Units::LITER_PER_SECOND, "liter_per_second", "l/s", "cubic_meter_per_second", 0.001, 0.0},
    {&Units::CUBIC_CENTIMETER_SECOND, "cubic_centimeter_second", "ccs", "cubic_meter_second", 1e-06,
      0.0},
    {&Units::CUBIC_CENTIMETER_SECOND_PER_METER, "cubic_centimeter_second_per_meter", "ccs/m",
      "cubic_meter_second", 1e-06, 0.0},
    {&Units::DEGREE, "degree", "arcdeg", "radian", 0.017453292519943295, 0.0},
    {&Units::DEGREE_PER_SECOND, "degree_per_second", "arcdeg/s", "radian_per_second",
      0.017453292519943295, 0.0},
    {&Units::DECIBAR, "decibar", "db", "pascal", 10000.0, 0.0},
    {&Units::GRAM, "gram", "g", "kilogram", 0.001, 0.0},
    {&Units::GRAM_PER_CUBIC_CENTIMETER, "gram_per_cubic_centimeter", "g/cm3",
      "kilogram_per_cubic_meter", 0.001, 0.0},
    {&Units::GRAM_PER_KILOGRAM, "gram_per_kilogram", "g/kg", "kilogram_per_kilogram", 0.001, 0.0},
    {&Units::KILOJOULE, "kilojoule", "kJ", "joule", 1000.0, 0.0},
    {&Units::KILOMETER, "kilometer", "km", "meter", 1000.0, 0.0},
    {&Units::KILOPASCAL, "kilopascal", "kPa", "pascal", 1000.0, 0.0},
    {&Units::KILOWATT, "kilowatt", "kW", "watt", 1000.0, 0.0},
    {&Units::KILOWATT_HOUR, "kilowatt_hour", "kWh", "joule", 3600000.0, 0.0},
    {&Units::MEGAJOULE, "megajoule", "MJ", "joule", 1000000.0, 0.0},
    {&Units::MICROAMPERE, "microampere", "uA", "ampere", 1e-06, 0.0},
    {&Units::MICROBAR, "microbar", "ub", "pascal", 0.1, 0.0},
    {&Units::MICROGRAM, "microgram", "ug", "kilogram", 1e-09, 0.0},
    {&Units::MICROGRAM_PER_LITER, "microgram_per_liter", "ug/l", "kilogram_per_cubic_meter", 1e-06,
      0.0},
    {&Units::MICROJOULE, "microjoule", "uJ", "joule", 1e-06, 0.0},
    {&Units::MICROMOLE, "micromole", "umol", "mole", 1e-06, 0.0},
    {&Units::MICROMOLE_PER_CUBIC_METER, "micromole_per_cubic_meter", "umol/m3",
      "mole_per_cubic_meter", 1e-06, 0.0},
    {&Units::MICROMOLE_PER_SECOND_PER_SQUARE_METER, "micromole_per_second_per_square_meter",
      "umol/s/m2", "mole_per_second_per_square_meter", 1e-06, 0.0},
    {&Units::MICROMOLE_PER_SECOND_PER_SQUARE_METER_PER_MICROAMPERE,
      "micromole_per_second_per_square_meter_per_microampere", "umol/s/m2/uA",
      "mole_per_second_per_square_meter_per_more", 1.0, 0.0},
    {&Units::MICROMOLE_PER_LITER, "micromole_per_liter", "umol/l", "mole_per_cubic_meter", 0.001,
      0.0},
    {&Units::MICROPASCAL, "micropascal", "uPa", "pascal", 1e-06, 0.0},
    {&Units::MICROSECOND, "microsecond", "us", "second", 1e-06, 0.0},
    {&Units::MICROTESLA, "microtesla", "uT", "tesla", 1e-06, 0.0},
    {&Units::MICROVOLT, "microvolt", "uV", "volt", 1e-06, 0.0},
    {&Units::MICROWATT, "microwatt", "uW", "watt", 1e-06, 0.0},
    {&Units::MICROWATT_HOUR, "microwatt_hour", "uWh", "joule", 0.0036, 0.0},
    {&Units::MILLIAMPERE, "milliampere", "mA", "ampere", 0.001, 0.0},
    {&Units::MILLIAMPERE_HOUR, "milliampere_hour", "mAh", "ampere_second", 3.6, 0.0},
    {&Units::MILLIGRAM, "milligram", "mg", "kilogram", 1e-06, 0.0},
    {&Units::MILLIGRAM_PER_CUBIC_METER, "milligram_per_cubic_meter", "mg/m3",
      "kilogram_per_cubic_meter", 1e-06, 0.0},
    {&Units::MILLIGRAM_PER_LITER, "milligram_per_liter", "mg/l", "kilogram_per_cubic_meter", 0.001,
      0.0},
    {&Units::MILLIJOULE, "millijoule", "mJ", "joule", 0.001, 0.0},
    {&Units::MILLILITER, "milliliter", "ml", "cubic_meter", 1e-06, 0.0},
    {&Units::MILLIMETER, "millimeter", "mm", "meter", 0.001, 0.0},
    {&Units::MILLIMETER_PER_SECOND, "millimeter_per_second", "mm/s", "meter_per_second", 0.001,
      0.0},
    {&Units::MILLIMHO_PER_CENTIMETER, "millimho_per_centimeter", "mmho/cm", "siemens_per_meter",
      0.1, 0.0},
    {&Units::MILLISECOND, "millisecond", "ms", "second", 0.001, 0.0},
    {&Units::MILLIVOLT, "millivolt", "mV", "volt", 0.001, 0.0},
    {&Units::MILLIWATT, "milliwatt", "mW", "watt", 0.001, 0.0},
    {&Units::MILLIWATT_HOUR, "milliwatt_hour", "mWh", "joule", 3.6, 0.0},
    {&Units::WATT_HOUR, "watt_hour", "Wh", "joule", 3600.0, 0.0},
    {&Units::ATMOSPHERE, "atmosphere", "atm", "pascal", 101325.0, 0.0},
    {&Units::FAHRENHEIT, "fahrenheit", "degF", "kelvin", 0.5555555555555556, 255.3722222222222},
    {&Units::CELSIUS_PER_METER, "celsius_per_meter", "degC/m", "kelvin_per_meter", 1.0, 0.0},
    {&Units::FLUID_OUNCE, "fluid_ounce", "oz", "cubic_meter", 2.95735295625e-05, 0.0},
    {&Units::FOOT, "foot", "ft", "meter", 0.3048, 0.0},
    {&Units::FOOT_PER_SECOND, "foot_per_second", "ft/s", "meter_per_second", 0.3048, 0.0},
    {&Units::GALLON, "gallon", "gallon", "cubic_meter", 0.003785411784, 0.0},
    {&Units::GAUSS, "gauss", "G", "tesla", 0.0001, 0.0},
    {&Units::INCH, "inch", "in", "meter", 0.0254, 0.0},
    {&Units::INCH_PER_SECOND, "inch_per_second", "in/s", "meter_per_second", 0.0254, 0.0},
    {&Units::KILOGRAM_FORCE, "kilogram_force", "kgf", "newton", 9.80665, 0.0},
    {&Units::KNOT, "knot", "kt", "meter_per_second", 0.5144444444444445, 0.0},
    {&Units::MILE, "mile", "mi", "meter", 1609.344, 0.0},
    {&Units::MILE_PER_HOUR, "mile_per_hour", "mile/hr", "meter_per_second", 0.44704, 0.0},
    {&Units::MILLIGAUSS, "milligauss", "mG", "tesla", 1e-07, 0.0},
    {&Units::NAUTICAL_MILE, "nautical_mile", "nmi", "meter", 1852.0, 0.0},
    {&Units::OUNCE_FORCE, "ounce_force", "ozf", "newton", 0.2780138509537812, 0.0},
    {&Units::OUNCE_MASS, "ounce_mass", "ozm", "kilogram", 0.028349523125, 0.0},
    {&Units::PARTIAL_PRESSURE_PERCENT, "partial_pressure_percent", "%pp", "pascal_per_pascal", 0.01,
      0.0},
    {&Units::POUND_FORCE, "pound_force", "lbf", "newton", 4.4482216152605, 0.0},
    {&Units::POUND_MASS, "pound_mass", "lb", "kilogram", 0.45359237, 0.0},
    {&Units::POUND_PER_SQUARE_INCH, "pound_per_square_inch", "psi", "pascal", 6894.75729, 0.0},
    {&Units::POUND_PER_SQUARE_INCH_PER_VOLT, "pound_per_square_inch_per_volt", "psi/V",
      "pascal_per_volt", 6894.75729, 0.0},
    {&Units::PRACTICAL_SALINITY_UNIT, "practical_salinity_unit", "psu", "kilogram_per_kilogram",
      0.001, 0.0},
    {&Units::REVOLUTION_PER_MINUTE, "revolution_per_minute", "rpm", "radian_per_second",
      0.10471975511965977, 0.0},
    {&Units::REVOLUTION_PER_SECOND, "revolution_per_second", "rps", "radian_per_second",
      6.283185307179586, 0.0},
    {&Units::SIGMA_T, "sigma_t", "kg/m3-1000)", "kilogram_per_cubic_meter", 1.0, 1000.0},
    {&Units::BIT, "bit", "b", "byte", 0.125, 0.0},
    {&Units::BIT_PER_SECOND, "bit_per_second", "bps", "byte_per_second", 0.125, 0.0},
    {&Units::GIGABYTE, "gigabyte", "GB", "byte", 1073741824.0, 0.0},
    {&Units::KILOBIT_PER_SECOND, "kilobit_per_second", "kbps", "byte_per_second", 128.0, 0.0},
    {&Units::KILOBYTE, "kilobyte", "kB", "byte", 1024.0, 0.0},
    {&Units::KILOBYTE_PER_SECOND, "kilobyte_per_second", "kBps", "byte_per_second", 1024.0, 0.0},
    {&Units::MEGABIT_PER_SECOND, "megabit_per_second", "Mbps", "byte_per_second", 131072.0, 0.0},
    {&Units::MEGABYTE, "megabyte", "MB", "byte", 1048576.0, 0.0},
    {&Units::MEGABYTE_PER_SECOND, "megabyte_per_second", "MBps", "byte_per_second", 1048576.0, 0.0},
    {&Units::PART_PER_BILLION, "part_per_billion", "ppb", "ratio", 1e-09, 0.0},
    {&Units::PART_PER_MILLION, "part_per_million", "ppm", "ratio", 1e-06, 0.0},
    {&Units::PART_PER_THOUSAND, "part_per_thousand", "ppt", "ratio", 0.001, 0.0},
    {&Units::PERCENT, "percent", "%", "ratio", 0.01, 0.0},
    {&Units::COUNT_PER_ANGULAR_DEGREE, "count_per_angular_degree", "count/arcdeg",
      "count_per_radian", 57.29577951308232, 0.0},
    {&Units::COUNT_PER_CUBIC_CENTIMETER, "count_per_cubic_centimeter", "count/cc",
      "count_per_cubic_meter", 1e-06, 0.0},
    {&Units::COUNT_PER_GRAM, "count_per_gram", "count/g", "count_per_kilogram", 0.001, 0.0},
    {&Units::COUNT_PER_MILLIGRAM, "count_per_milligram", "count/mg", "count_per_kilogram", 1e-06,
      0.0},
    {&Units::COUNT_PER_MILLILITER, "count_per_milliliter", "count/ml", "count_per_cubic_meter",
      1e-06, 0.0},
    {&Units::COUNT_PER_MILLIMETER, "count_per_millimeter", "count/mm", "count_per_meter", 1000.0,
      0.0},
    {&Units::COUNT_PER_REVOLUTION, "count_per_revolution", "count/rev", "count_per_radian",
      0.15915494309189535, 0.0},
    {&Units::MICROAMPERE_PER_COUNT, "microampere_per_count", "uA/count", "ampere_per_count", 1e-06,
      0.0},
    {&Units::PART_PER_BILLION_PER_COUNT, "part_per_billion_per_count", "ppb/count", "per_count",
      1e-09, 0.0},
    {&Units::EPOCH_SECOND, "epoch_second", "second since 1970/01/01T00:00:00Z", "second", 1.0, 0.0},
    {&Units::MATLAB_TIME, "matlab_time", "day since -0001/12/31T00:00:00Z", "second", 86400.0,
      -62167305600.0},
};

// Computed from the arrays, so a new row changes these counts by itself. The literal totals in
// TablesHoldTheWholeCatalogue must then be raised by hand.
const size_t kBaseCount = sizeof(kBaseRows) / sizeof(kBaseRows[0]);
const size_t kDerivedCount = sizeof(kDerivedRows) / sizeof(kDerivedRows[0]);

// Searches the rows in order by exact text and returns null when no name matches. The caller must
// check for null before it reads the base unit's address and data type.
const BaseRow* FindBaseRow(const char* name) {
  for (const BaseRow& row : kBaseRows) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// The unit that must hold an abbreviation: the first one of the tables, in construction order.
const Unit* FirstWithAbbreviation(const char* abbreviation) {
  // Base rows come first, so a base unit wins over a derived unit with the same abbreviation.
  // Within a table the earlier row wins: "L" leads to the liter, not the litre.
  for (const BaseRow& row : kBaseRows) {
    if (std::strcmp(row.abbreviation, abbreviation) == 0) return row.unit;
  }
  for (const DerivedRow& row : kDerivedRows) {
    if (std::strcmp(row.abbreviation, abbreviation) == 0) return row.unit;
  }
  // Not reached for an abbreviation taken from one of the two tables, since the search then finds
  // at least the row it came from.
  return nullptr;
}

// Compares stored bytes because == is unfit for an identity check: it calls 0.0 and -0.0 equal and
// a NaN different from itself. It suits types without padding bytes, such as the float and double
// used here.
template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Values that an almost neutral conversion would alter. Adding a zero addend turns -0.0 into +0.0.
// A detour through float would lose digits of 0.1, turn 1e308 into infinity and the smallest
// denormal into zero. The two NaNs differ in their sign bit, which must survive as well.
const double kDoubleSamples[] = {0.0,
                                 -0.0,
                                 0.1,
                                 -1234.5,
                                 1e308,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::quiet_NaN()};
// Chosen like the double samples but for the float overloads: a signed zero, a value close to the
// largest float, the smallest denormal, an infinity and a NaN.
const float kFloatSamples[] = {0.0f,
                               -0.0f,
                               0.1f,
                               -1234.5f,
                               3.0e38f,
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
// Both ends of the int range are included: 2147483647 has no exact float, so an int conversion
// that went through float would not return it. The smallest value is written as a difference
// because 2147483648 alone does not fit an int.
const int kIntSamples[] = {0, 1, -1, 2147483647, -2147483647 - 1};

// A unit whose conversions must be the identity, bit for bit, in every form.
void ExpectIdentity(const Unit& unit) {
  // The type of x picks the overload, so this loop tests the double forms and the next ones the
  // float and int forms.
  for (double x : kDoubleSamples) {
    EXPECT_TRUE(SameBits(unit.getSI(x), x)) << x;
    EXPECT_TRUE(SameBits(unit.getScaled(x), x)) << x;
    // One variable goes through both in-place calls. The first must leave the bits of x untouched,
    // so the second starts from x again and is held to the same value.
    double inPlace = x;
    unit.toSI(inPlace);
    EXPECT_TRUE(SameBits(inPlace, x)) << x;
    unit.toScaled(inPlace);
    EXPECT_TRUE(SameBits(inPlace, x)) << x;
  }
  for (float x : kFloatSamples) {
    EXPECT_TRUE(SameBits(unit.getSI(x), x)) << x;
    EXPECT_TRUE(SameBits(unit.getScaled(x), x)) << x;
    float inPlace = x;
    unit.toSI(inPlace);
    EXPECT_TRUE(SameBits(inPlace, x)) << x;
    unit.toScaled(inPlace);
    EXPECT_TRUE(SameBits(inPlace, x)) << x;
  }
  // Plain equality is enough for ints, which have no signed zero or NaN that it could misjudge.
  for (int x : kIntSamples) {
    EXPECT_EQ(unit.getSI(x), x);
    EXPECT_EQ(unit.getScaled(x), x);
  }
}

// Pins the size of the catalogue: 87 base and 118 derived units make 205. The sets drop repeats,
// so a unit listed twice, or two rows with one name, would leave fewer than 205 entries even if
// the row counts were right. It compares the tables with fixed numbers, so a new unit needs both a
// row and new totals.
TEST(UnitsTest, TablesHoldTheWholeCatalogue) {
  EXPECT_EQ(kBaseCount, 87u);
  EXPECT_EQ(kDerivedCount, 118u);
  // Holds addresses, so two constants that merely compare equal, such as LITER and LITRE, still
  // count as two.
  std::set<const Unit*> objects;
  std::set<std::string> names;
  for (const BaseRow& row : kBaseRows) {
    objects.insert(row.unit);
    names.insert(row.name);
  }
  for (const DerivedRow& row : kDerivedRows) {
    objects.insert(row.unit);
    names.insert(row.name);
  }
  EXPECT_EQ(objects.size(), 205u);
  EXPECT_EQ(names.size(), 205u);
}

// Names and abbreviations are compared as text, but base units and lookup results by address,
// since units of equal value can be different objects.
TEST(UnitsTest, BaseUnitsMatchTheTable) {
  for (const BaseRow& row : kBaseRows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.unit->getName(), row.name);
    EXPECT_STREQ(row.unit->getAbbreviation(), row.abbreviation);
    // A base unit must refer to itself, not to an equal unit elsewhere, because unit equality
    // depends on the identity of the base object.
    EXPECT_EQ(&row.unit->getBaseUnit(), row.unit);
    EXPECT_EQ(row.unit->getDefaultDataType(), row.defaultType);
    // Just the name is looked up here. An abbreviation may belong to an earlier unit, so
    // AbbreviationsBelongToTheFirstUnitThatHasThem covers those.
    EXPECT_EQ(UnitRegistry::FindUnit(row.name), row.unit);
    ExpectIdentity(*row.unit);
  }
}

TEST(UnitsTest, DerivedUnitsMatchTheTable) {
  // At 0.0 the result is the addend alone, and at 1.0 it is the sum of both coefficients. The
  // value 719529.0 is the day number at which matlab_time gives 0 seconds.
  const double samples[] = {1.0, 0.0, 3.5, -1234.5, 1e6, 719529.0};
  for (const DerivedRow& row : kDerivedRows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.unit->getName(), row.name);
    EXPECT_STREQ(row.unit->getAbbreviation(), row.abbreviation);
    EXPECT_EQ(UnitRegistry::FindUnit(row.name), row.unit);
    const BaseRow* base = FindBaseRow(row.baseName);
    // An assertion, not an expectation: the next lines read through the pointer, so the test must
    // stop if the base name has no row.
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(&row.unit->getBaseUnit(), base->unit);
    // The table gives derived units no type of their own. For the kilobyte the expected type is
    // the byte's DOUBLE8, for the foot the meter's FLOAT3.
    EXPECT_EQ(row.unit->getDefaultDataType(), base->defaultType);
    for (double x : samples) {
      // The coefficients as written in the table, bit for bit.
      EXPECT_EQ(row.unit->getSI(x), x * row.multiplier + row.addend) << x;
      // The reverse pair is 1/m and -a/m, each rounded before use. Computing (x - a) / m instead
      // can differ in the last bits and would fail this exact comparison. For celsius at 0 the
      // result is -273.15.
      EXPECT_EQ(row.unit->getScaled(x), x * (1.0 / row.multiplier) + (-row.addend / row.multiplier))
          << x;
      // The round trip is not exact, so the bound grows with x: 1e-9 at 0 and about 1.2e-6 at
      // -1234.5. matlab_time needs the room: near 6.2e10 seconds neighbouring doubles lie about
      // 7.6e-6 apart, which is roughly 9e-11 of a day.
      EXPECT_NEAR(row.unit->getScaled(row.unit->getSI(x)), x, 1e-9 * (1.0 + std::abs(x))) << x;
    }
    // Applies to epoch_second, celsius_per_meter and the micromole unit per microampere, which are
    // derived units with neutral coefficients. Celsius itself has multiplier 1 but an addend, so
    // it is left out.
    if (row.multiplier == 1.0 && row.addend == 0.0) ExpectIdentity(*row.unit);
  }
}

// The expected owner is worked out from the tables, not from the row at hand. For the degree's
// "arcdeg" the lookup must return ANGULAR_DEGREE, although the row belongs to DEGREE.
TEST(UnitsTest, AbbreviationsBelongToTheFirstUnitThatHasThem) {
  for (const BaseRow& row : kBaseRows) {
    SCOPED_TRACE(row.abbreviation);
    EXPECT_EQ(UnitRegistry::FindUnit(row.abbreviation), FirstWithAbbreviation(row.abbreviation));
  }
  for (const DerivedRow& row : kDerivedRows) {
    SCOPED_TRACE(row.abbreviation);
    EXPECT_EQ(UnitRegistry::FindUnit(row.abbreviation), FirstWithAbbreviation(row.abbreviation));
  }
}

TEST(UnitsTest, RegistryHoldsExactlyTheNamesAndAbbreviationsInByteOrder) {
  // A set merges repeated texts just as the registry does. The 410 names and abbreviations shrink
  // by six that repeat their unit's own name and by three shared between two units, which leaves
  // 401.
  std::set<std::string> expected;
  for (const BaseRow& row : kBaseRows) {
    expected.insert(row.name);
    expected.insert(row.abbreviation);
  }
  for (const DerivedRow& row : kDerivedRows) {
    expected.insert(row.name);
    expected.insert(row.abbreviation);
  }
  ASSERT_EQ(expected.size(), 401u);
  // Both sizes are checked before the walk, so a wrong count stops the test here instead of
  // causing a long list of failures by key.
  ASSERT_EQ(UnitRegistry::Size(), 401u);

  std::set<std::string> actual;
  std::string previous;
  for (unsigned int i = 0; i < UnitRegistry::Size(); ++i) {
    const Str& key = UnitRegistry::GetIndexedKey(i);
    // Built from pointer and length, so a zero byte inside a key, or a wrong length, would show up
    // as a different text.
    std::string text(key.cStr(), key.length());
    SCOPED_TRACE(text);
    // The first key has no predecessor to compare with. From the second on, a strict increase
    // rules out repeated keys too. std::string compares characters as unsigned bytes, so capitals
    // come before small letters.
    if (i > 0) {
      EXPECT_LT(previous, text);
    }
    // Ties the two ways of access together: the unit at an index must be the one that a search for
    // its key returns.
    EXPECT_EQ(UnitRegistry::GetIndexedUnit(i), UnitRegistry::FindUnit(key));
    actual.insert(text);
    previous = text;
  }
  // The count and the order alone would not notice one key replaced by another, so the full
  // contents are compared as well.
  EXPECT_EQ(actual, expected);
  // The smallest text of the set is "%", which precedes "%pp" because a prefix sorts first.
  EXPECT_EQ(std::string(UnitRegistry::GetIndexedKey(0).cStr()), *expected.begin());
}

// The catalogue is built before main; run this program again to see what that start printed.
TEST(UnitsTest, StartUpPrintsNothingOnStandardError) {
  char self[4096];
  // The link is resolved here because inside the shell started below /proc/self would name the
  // shell. One byte is held back for the terminator, which readlink does not write.
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  // Covers a failed call as well, which returns -1 and would otherwise become the index of the
  // next statement.
  ASSERT_GT(length, 0);
  self[length] = 0;
  // Listing the tests starts the program, and with it the catalogue, but runs no test, so this one
  // does not start itself again. The order of the redirections counts: standard error is first
  // pointed at the pipe, then standard output is discarded. The other way round both would be
  // discarded and the check would pass on nothing. The quotes keep a path with spaces in one
  // piece.
  std::string command = std::string("'") + self + "' --gtest_list_tests 2>&1 >/dev/null";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buffer[256];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), child)) > 0) output.append(buffer, got);
  // pclose waits for the command and returns its status. Without this check, a program that failed
  // to start or crashed silently could pass as one that printed nothing.
  EXPECT_EQ(pclose(child), 0);
  EXPECT_EQ(output, "");
}

}  // namespace
