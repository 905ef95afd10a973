/*
 * Defines the catalogue of units as constants with static lifetime, which enter UnitRegistry as
 * they are constructed. The first block holds base units, some with a storage type; the second
 * derives units from a base by a factor and an offset, the base value being value * factor +
 * offset. Initialization within one source file runs from top to bottom, so a base must stand
 * above the units that take it. The registry stores pointers to these objects and matches strings
 * exactly, so editing a name or abbreviation changes what lookups find.
 */
#include "units/Units.h"

// Construction order matters: bases first, and of two equal units sharing an abbreviation the
// first one registered keeps it.

const BaseUnit Units::AMPERE("ampere", "A");
const BaseUnit Units::CANDELA("candela", "cd");
const BaseUnit Units::KELVIN("kelvin", "K");
const BaseUnit Units::KILOGRAM("kilogram", "kg");
const BaseUnit Units::METER("meter", "m");
const BaseUnit Units::MOLE("mole", "mol");
const BaseUnit Units::SECOND("second", "s");
const BaseUnit Units::BECQUEREL("becquerel", "Bq");
const BaseUnit Units::COULOMB("coulomb", "C");
// Name and abbreviation are the same text, as for ohm, bool, count, enum and gallon, so the unit
// takes one registry key instead of two.
const BaseUnit Units::FARAD("farad", "farad");
const BaseUnit Units::GRAY("gray", "Gy");
const BaseUnit Units::HENRY("henry", "H");
const BaseUnit Units::HERTZ("hertz", "Hz");
const BaseUnit Units::JOULE("joule", "J");
const BaseUnit Units::KATAL("katal", "kat");
const BaseUnit Units::LUMEN("lumen", "lm");
const BaseUnit Units::LUX("lux", "lx");
const BaseUnit Units::NEWTON("newton", "N");
const BaseUnit Units::OHM("ohm", "ohm");
const BaseUnit Units::PASCAL("pascal", "Pa");
// The third argument gives the storage type; the definitions above leave it out and take what
// BaseUnit supplies.
const BaseUnit Units::RADIAN("radian", "rad", DOUBLE4);
// Some keys differ by case alone: S is siemens and s second, H henry and h hour, T tesla and t
// tonne, G gauss and g gram. Folding case in a lookup would merge them.
const BaseUnit Units::SIEMENS("siemens", "S");
const BaseUnit Units::SIEVERT("sievert", "Sv");
const BaseUnit Units::STERADIAN("steradian", "sr");
const BaseUnit Units::TESLA("tesla", "T");
const BaseUnit Units::VOLT("volt", "V");
const BaseUnit Units::WATT("watt", "W");
const BaseUnit Units::WEBER("weber", "Wb");
const BaseUnit Units::AMPERE_SECOND("ampere_second", "As");
const BaseUnit Units::AMPERE_SECOND_METER_SQUARED_PER_MOLE("ampere_second_meter_squared_per_mole",
    "Asm2/M");
const BaseUnit Units::AMPERE_PER_METER("ampere_per_meter", "A/m");
const BaseUnit Units::AMPERE_PER_SQUARE_METER("ampere_per_square_meter", "A/m2");
const BaseUnit Units::CANDELA_PER_SQUARE_METER("candela_per_square_meter", "cd/m2");
const BaseUnit Units::CUBIC_METER("cubic_meter", "m3");
const BaseUnit Units::CUBIC_METER_PER_KILOGRAM("cubic_meter_per_kilogram", "m3/kg");
const BaseUnit Units::CUBIC_METER_PER_SECOND("cubic_meter_per_second", "m3/s");
const BaseUnit Units::CUBIC_METER_SECOND("cubic_meter_second", "m3s");
const BaseUnit Units::KELVIN_PER_METER("kelvin_per_meter", "K/m");
// A hyphen marks a product, a slash a quotient and a trailing digit a power, though As and m3s
// join their symbols directly. The registry does not parse this: N-m is found as a whole string,
// and another spelling of the same product is not.
const BaseUnit Units::KILOGRAM_METER("kilogram_meter", "kg-m");
const BaseUnit Units::KILOGRAM_METER_SQUARED("kilogram_meter_squared", "kg-m2");
const BaseUnit Units::KILOGRAM_PER_CUBIC_METER("kilogram_per_cubic_meter", "kg/m3");
// A ratio of like quantities that is a base of its own, apart from RATIO. Mass fractions such as
// g/kg build on it, so they share no base with percent or ppm.
const BaseUnit Units::KILOGRAM_PER_KILOGRAM("kilogram_per_kilogram", "kg/kg");
const BaseUnit Units::KILOGRAM_PER_METER("kilogram_per_meter", "kg/m");
const BaseUnit Units::METER_PER_RADIAN("meter_per_radian", "m/rad");
const BaseUnit Units::METER_PER_SECOND("meter_per_second", "m/s");
const BaseUnit Units::METER_PER_SECOND_SQUARED("meter_per_second_squared", "m/s2");
const BaseUnit Units::MOLE_PER_CUBIC_METER("mole_per_cubic_meter", "mol/m3");
const BaseUnit Units::MOLE_PER_SECOND_PER_SQUARE_METER("mole_per_second_per_square_meter",
    "mol/s/m2");
const BaseUnit Units::MOLE_PER_SECOND_PER_SQUARE_METER_PER_AMPERE(
    "mole_per_second_per_square_meter_per_more", "mol/s/m2/A");
const BaseUnit Units::NEWTON_METER("newton_meter", "N-m");
const BaseUnit Units::PASCAL_PER_PASCAL("pascal_per_pascal", "Pa/Pa");
const BaseUnit Units::PASCAL_PER_VOLT("pascal_per_volt", "Pa/V");
const BaseUnit Units::RADIAN_PER_METER("radian_per_meter", "rad/m");
const BaseUnit Units::RADIAN_PER_SECOND("radian_per_second", "rad/s");
const BaseUnit Units::RADIAN_PER_SECOND_SQUARED("radian_per_second_squared", "rad/s2");
const BaseUnit Units::RADIAN_PER_SECOND_PER_METER("radian_per_second_per_meter", "rad/s/m");
const BaseUnit Units::RADIAN_SECOND_PER_METER("radian_second_per_meter", "rad-s/m");
const BaseUnit Units::RECIPROCAL_METER("reciprocal_meter", "1/m");
const BaseUnit Units::RECIPROCAL_METER_PER_STERADIAN("reciprocal_meter_per_steradian", "1/m/sr");
// Has the same dimension as hertz and becquerel, yet the three are separate bases, and no factor
// here links them.
const BaseUnit Units::RECIPROCAL_SECOND("reciprocal_second", "1/s");
const BaseUnit Units::SIEMENS_PER_METER("siemens_per_meter", "S/m");
const BaseUnit Units::SQUARE_METER("square_meter", "m2");
const BaseUnit Units::SQUARE_METER_PER_SECOND("square_meter_per_second", "m2/s");
// The byte is the base for data sizes, so a bit is a fraction of it: 8 b * 0.125 = 1 B.
const BaseUnit Units::BYTE("byte", "B", DOUBLE8);
const BaseUnit Units::BYTE_PER_SECOND("byte_per_second", "Bps", DOUBLE8);
const BaseUnit Units::DECIBEL("decibel", "dB");
// The none_ units differ in storage type, and the type is part of the abbreviation because a key
// can lead to one unit. With a plain n/a on each of them, a lookup would reach just the first one
// registered.
const BaseUnit Units::NONE_UCHAR("none_uchar", "n/a uint8", UCHAR1);
const BaseUnit Units::NONE_SHORT("none_short", "n/a int16", SHORT2);
const BaseUnit Units::NONE_USHORT("none_ushort", "n/a uint16", USHORT2);
const BaseUnit Units::NONE_INT("none_int", "n/a int32", INT4);
const BaseUnit Units::NONE_FLOAT("none_float", "n/a float", FLOAT4);
const BaseUnit Units::NONE_DOUBLE("none_double", "n/a double", DOUBLE8);
const BaseUnit Units::NONE("none", "n/a", DOUBLE8);
const BaseUnit Units::RATIO("ratio", "1");
const BaseUnit Units::BOOL("bool", "bool", UCHAR1);
const BaseUnit Units::COUNT("count", "count", INT4);
const BaseUnit Units::ENUM("enum", "enum", UCHAR1);
const BaseUnit Units::AMPERE_PER_COUNT("ampere_per_count", "A/count");
const BaseUnit Units::COUNT_PER_CUBIC_METER("count_per_cubic_meter", "count/m3");
const BaseUnit Units::COUNT_PER_KILOGRAM("count_per_kilogram", "count/Kg");
const BaseUnit Units::COUNT_PER_METER("count_per_meter", "count/m");
const BaseUnit Units::COUNT_PER_NEWTON("count_per_newton", "count/N");
const BaseUnit Units::COUNT_PER_RADIAN("count_per_radian", "count/rad");
const BaseUnit Units::COUNT_PER_SECOND("count_per_second", "count/s");
const BaseUnit Units::PER_COUNT("per_count", "1/count");
const BaseUnit Units::RECIPROCAL_METER_PER_STERADIAN_PER_COUNT(
    "reciprocal_meter_per_steradian_count", "1/m/sr/count");
// Names no base, factor or offset, so it states no relation to another unit and does not depend on
// a base defined earlier.
const Unit Units::MICROGRAM_PER_LITER_PER_COUNT("microgram_per_liter_per_count", "ug/l/count",
    NO_TYPE);

// From here the numbers are factor, then offset. The factor is pi / 180, so 180 arcdeg gives
// 3.14159 rad; the arc minute divides it by 60 and the arc second by 3600.
const Unit Units::ANGULAR_DEGREE("angular_degree", "arcdeg", RADIAN, 0.017453292519943295, 0.0);
const Unit Units::ANGULAR_MINUTE("angular_minute", "arcmin", RADIAN, 0.0002908882086657216, 0.0);
const Unit Units::ANGULAR_SECOND("angular_second", "arcsec", RADIAN, 4.84813681109536e-06, 0.0);
// The offset is in the base unit and is added after scaling: 20 degC gives 20 * 1.0 + 273.15 =
// 293.15 K.
const Unit Units::CELSIUS("celsius", "degC", KELVIN, 1.0, 273.15);
const Unit Units::DAY("day", "d", SECOND, 86400.0, 0.0);
const Unit Units::HOUR("hour", "h", SECOND, 3600.0, 0.0);
const Unit Units::LITER("liter", "L", CUBIC_METER, 0.001, 0.0);
// Equal to LITER in all but name. LITER is registered first and keeps the key L, so this object is
// found as litre; swapping the two lines would swap which object L leads to.
const Unit Units::LITRE("litre", "L", CUBIC_METER, 0.001, 0.0);
const Unit Units::MINUTE("minute", "min", SECOND, 60.0, 0.0);
const Unit Units::HECTARE("hectare", "ha", SQUARE_METER, 10000.0, 0.0);
const Unit Units::TONNE("tonne", "t", KILOGRAM, 1000.0, 0.0);
// One ampere for 3600 seconds; the milliampere hour below is a thousandth of that, 3.6.
const Unit Units::AMPERE_HOUR("ampere_hour", "Ah", AMPERE_SECOND, 3600.0, 0.0);
const Unit Units::ANGULAR_DEGREE_PER_SECOND("angular_degree_per_second", "arcdeg/s",
    RADIAN_PER_SECOND, 0.017453292519943295, 0.0);
const Unit Units::ANGULAR_DEGREE_PER_SECOND_SQUARED("angular_degree_per_second_squared",
    "arcdeg/s2", RADIAN_PER_SECOND_SQUARED, 0.017453292519943295, 0.0);
const Unit Units::ANGULAR_MINUTE_PER_SECOND("angular_minute_per_second", "arcmin/s",
    RADIAN_PER_SECOND, 0.0002908882086657216, 0.0);
const Unit Units::CENTIMETER("centimeter", "cm", METER, 0.01, 0.0);
const Unit Units::CENTIMETER_PER_SECOND("centimeter_per_second", "cm/s", METER_PER_SECOND, 0.01,
    0.0);
const Unit Units::CUBIC_CENTIMETER("cubic_centimeter", "cc", CUBIC_METER, 1e-06, 0.0);
// Volume over length reduces to an area: 1e-06 m3 per meter is 1e-06 m2, hence the square meter
// base. The per-second form below reduces to m2/s in the same way.
const Unit Units::CUBIC_CENTIMETER_PER_METER("cubic_centimeter_per_meter", "cc/m", SQUARE_METER,
    1e-06, 0.0);
const Unit Units::CUBIC_CENTIMETER_PER_METER_PER_SECOND("cubic_centimeter_per_meter_per_second",
    "cc/m/s", SQUARE_METER_PER_SECOND, 1e-06, 0.0);
const Unit Units::CUBIC_CENTIMETER_PER_SECOND("cubic_centimeter_per_second", "cc/s",
    CUBIC_METER_PER_SECOND, 1e-06, 0.0);
// Written with a small l, unlike the L of the liter itself. Matching is exact, so L/s finds
// nothing.
const Unit Units::LITER_PER_SECOND("liter_per_second", "l/s", CUBIC_METER_PER_SECOND, 0.001, 0.0);
const Unit Units::CUBIC_CENTIMETER_SECOND("cubic_centimeter_second", "ccs", CUBIC_METER_SECOND,
    1e-06, 0.0);
const Unit Units::CUBIC_CENTIMETER_SECOND_PER_METER("cubic_centimeter_second_per_meter", "ccs/m",
    CUBIC_METER_SECOND, 1e-06, 0.0);
// A second name for ANGULAR_DEGREE, which already holds arcdeg. A unit written out by this
// abbreviation and looked up again comes back as the other object, so comparing pointers would
// tell the two apart. DEGREE_PER_SECOND stands in the same relation to ANGULAR_DEGREE_PER_SECOND.
const Unit Units::DEGREE("degree", "arcdeg", RADIAN, 0.017453292519943295, 0.0);
const Unit Units::DEGREE_PER_SECOND("degree_per_second", "arcdeg/s", RADIAN_PER_SECOND,
    0.017453292519943295, 0.0);
// The key db differs from the decibel's dB by case alone. A reading of 250 decibar gives 2500000
// Pa.
const Unit Units::DECIBAR("decibar", "db", PASCAL, 10000.0, 0.0);
const Unit Units::GRAM("gram", "g", KILOGRAM, 0.001, 0.0);
const Unit Units::GRAM_PER_CUBIC_CENTIMETER("gram_per_cubic_centimeter", "g/cm3",
    KILOGRAM_PER_CUBIC_METER, 0.001, 0.0);
const Unit Units::GRAM_PER_KILOGRAM("gram_per_kilogram", "g/kg", KILOGRAM_PER_KILOGRAM, 0.001, 0.0);
const Unit Units::KILOJOULE("kilojoule", "kJ", JOULE, 1000.0, 0.0);
const Unit Units::KILOMETER("kilometer", "km", METER, 1000.0, 0.0);
const Unit Units::KILOPASCAL("kilopascal", "kPa", PASCAL, 1000.0, 0.0);
const Unit Units::KILOWATT("kilowatt", "kW", WATT, 1000.0, 0.0);
// Energy from power and time: 1000 W * 3600 s = 3600000 J. The smaller watt hours below follow
// suit, with 3.6 for mWh and 0.0036 for uWh.
const Unit Units::KILOWATT_HOUR("kilowatt_hour", "kWh", JOULE, 3600000.0, 0.0);
const Unit Units::MEGAJOULE("megajoule", "MJ", JOULE, 1000000.0, 0.0);
const Unit Units::MICROAMPERE("microampere", "uA", AMPERE, 1e-06, 0.0);
const Unit Units::MICROBAR("microbar", "ub", PASCAL, 0.1, 0.0);
const Unit Units::MICROGRAM("microgram", "ug", KILOGRAM, 1e-09, 0.0);
// Both parts of the quotient are scaled: 1e-09 kg over 0.001 m3 is 1e-06 kg/m3. By the same step
// mg/l gives 0.001, while mg/m3 keeps the bare 1e-06 of the milligram.
const Unit Units::MICROGRAM_PER_LITER("microgram_per_liter", "ug/l", KILOGRAM_PER_CUBIC_METER,
    1e-06, 0.0);
const Unit Units::MICROJOULE("microjoule", "uJ", JOULE, 1e-06, 0.0);
const Unit Units::MICROMOLE("micromole", "umol", MOLE, 1e-06, 0.0);
const Unit Units::MICROMOLE_PER_CUBIC_METER("micromole_per_cubic_meter", "umol/m3",
    MOLE_PER_CUBIC_METER, 1e-06, 0.0);
const Unit Units::MICROMOLE_PER_SECOND_PER_SQUARE_METER("micromole_per_second_per_square_meter",
    "umol/s/m2", MOLE_PER_SECOND_PER_SQUARE_METER, 1e-06, 0.0);
// The micro prefixes above and below the line cancel, 1e-06 / 1e-06, which leaves a factor of 1.
const Unit Units::MICROMOLE_PER_SECOND_PER_SQUARE_METER_PER_MICROAMPERE(
    "micromole_per_second_per_square_meter_per_microampere", "umol/s/m2/uA",
    MOLE_PER_SECOND_PER_SQUARE_METER_PER_AMPERE, 1.0, 0.0);
// 1e-06 mol over 0.001 m3 gives 0.001 mol/m3.
const Unit Units::MICROMOLE_PER_LITER("micromole_per_liter", "umol/l", MOLE_PER_CUBIC_METER, 0.001,
    0.0);
const Unit Units::MICROPASCAL("micropascal", "uPa", PASCAL, 1e-06, 0.0);
const Unit Units::MICROSECOND("microsecond", "us", SECOND, 1e-06, 0.0);
const Unit Units::MICROTESLA("microtesla", "uT", TESLA, 1e-06, 0.0);
const Unit Units::MICROVOLT("microvolt", "uV", VOLT, 1e-06, 0.0);
const Unit Units::MICROWATT("microwatt", "uW", WATT, 1e-06, 0.0);
const Unit Units::MICROWATT_HOUR("microwatt_hour", "uWh", JOULE, 0.0036, 0.0);
const Unit Units::MILLIAMPERE("milliampere", "mA", AMPERE, 0.001, 0.0);
const Unit Units::MILLIAMPERE_HOUR("milliampere_hour", "mAh", AMPERE_SECOND, 3.6, 0.0);
const Unit Units::MILLIGRAM("milligram", "mg", KILOGRAM, 1e-06, 0.0);
const Unit Units::MILLIGRAM_PER_CUBIC_METER("milligram_per_cubic_meter", "mg/m3",
    KILOGRAM_PER_CUBIC_METER, 1e-06, 0.0);
const Unit Units::MILLIGRAM_PER_LITER("milligram_per_liter", "mg/l", KILOGRAM_PER_CUBIC_METER,
    0.001, 0.0);
const Unit Units::MILLIJOULE("millijoule", "mJ", JOULE, 0.001, 0.0);
const Unit Units::MILLILITER("milliliter", "ml", CUBIC_METER, 1e-06, 0.0);
const Unit Units::MILLIMETER("millimeter", "mm", METER, 0.001, 0.0);
const Unit Units::MILLIMETER_PER_SECOND("millimeter_per_second", "mm/s", METER_PER_SECOND, 0.001,
    0.0);
// A mho is a siemens, so the factor is 0.001 S over 0.01 m: 42 mmho/cm gives 4.2 S/m.
const Unit Units::MILLIMHO_PER_CENTIMETER("millimho_per_centimeter", "mmho/cm", SIEMENS_PER_METER,
    0.1, 0.0);
const Unit Units::MILLISECOND("millisecond", "ms", SECOND, 0.001, 0.0);
const Unit Units::MILLIVOLT("millivolt", "mV", VOLT, 0.001, 0.0);
const Unit Units::MILLIWATT("milliwatt", "mW", WATT, 0.001, 0.0);
const Unit Units::MILLIWATT_HOUR("milliwatt_hour", "mWh", JOULE, 3.6, 0.0);
const Unit Units::WATT_HOUR("watt_hour", "Wh", JOULE, 3600.0, 0.0);
const Unit Units::ATMOSPHERE("atmosphere", "atm", PASCAL, 101325.0, 0.0);
// The factor is 5/9 and the offset is 0 degF in kelvin, 273.15 - 32 * 5/9, not the familiar 32.
// Check: 212 * 0.5556 + 255.3722 = 373.15 K, the boiling point of water.
const Unit Units::FAHRENHEIT("fahrenheit", "degF", KELVIN, 0.5555555555555556, 255.3722222222222);
// A gradient is a difference of temperatures, in which the 273.15 cancels, so the offset is 0
// here.
const Unit Units::CELSIUS_PER_METER("celsius_per_meter", "degC/m", KELVIN_PER_METER, 1.0, 0.0);
// Plain oz is the volume, 1/128 of the gallon below; the force is ozf and the mass ozm.
const Unit Units::FLUID_OUNCE("fluid_ounce", "oz", CUBIC_METER, 2.95735295625e-05, 0.0);
const Unit Units::FOOT("foot", "ft", METER, 0.3048, 0.0);
const Unit Units::FOOT_PER_SECOND("foot_per_second", "ft/s", METER_PER_SECOND, 0.3048, 0.0);
const Unit Units::GALLON("gallon", "gallon", CUBIC_METER, 0.003785411784, 0.0);
const Unit Units::GAUSS("gauss", "G", TESLA, 0.0001, 0.0);
const Unit Units::INCH("inch", "in", METER, 0.0254, 0.0);
const Unit Units::INCH_PER_SECOND("inch_per_second", "in/s", METER_PER_SECOND, 0.0254, 0.0);
const Unit Units::KILOGRAM_FORCE("kilogram_force", "kgf", NEWTON, 9.80665, 0.0);
// One nautical mile per hour, 1852 / 3600. The mile per hour is formed alike: 1609.344 / 3600 =
// 0.44704.
const Unit Units::KNOT("knot", "kt", METER_PER_SECOND, 0.5144444444444445, 0.0);
const Unit Units::MILE("mile", "mi", METER, 1609.344, 0.0);
const Unit Units::MILE_PER_HOUR("mile_per_hour", "mile/hr", METER_PER_SECOND, 0.44704, 0.0);
const Unit Units::MILLIGAUSS("milligauss", "mG", TESLA, 1e-07, 0.0);
const Unit Units::NAUTICAL_MILE("nautical_mile", "nmi", METER, 1852.0, 0.0);
// One sixteenth of the pound force, which is itself 0.45359237 kg * 9.80665 m/s2 = 4.4482216152605
// N.
const Unit Units::OUNCE_FORCE("ounce_force", "ozf", NEWTON, 0.2780138509537812, 0.0);
const Unit Units::OUNCE_MASS("ounce_mass", "ozm", KILOGRAM, 0.028349523125, 0.0);
const Unit Units::PARTIAL_PRESSURE_PERCENT("partial_pressure_percent", "%pp", PASCAL_PER_PASCAL,
    0.01, 0.0);
const Unit Units::POUND_FORCE("pound_force", "lbf", NEWTON, 4.4482216152605, 0.0);
const Unit Units::POUND_MASS("pound_mass", "lb", KILOGRAM, 0.45359237, 0.0);
const Unit Units::POUND_PER_SQUARE_INCH("pound_per_square_inch", "psi", PASCAL, 6894.75729, 0.0);
const Unit Units::POUND_PER_SQUARE_INCH_PER_VOLT("pound_per_square_inch_per_volt", "psi/V",
    PASCAL_PER_VOLT, 6894.75729, 0.0);
const Unit Units::PRACTICAL_SALINITY_UNIT("practical_salinity_unit", "psu", KILOGRAM_PER_KILOGRAM,
    0.001, 0.0);
// 2 * pi / 60, so 60 rpm gives 6.283 rad/s, the factor of one revolution per second.
const Unit Units::REVOLUTION_PER_MINUTE("revolution_per_minute", "rpm", RADIAN_PER_SECOND,
    0.10471975511965977, 0.0);
const Unit Units::REVOLUTION_PER_SECOND("revolution_per_second", "rps", RADIAN_PER_SECOND,
    6.283185307179586, 0.0);
// Density counted from 1000 kg/m3: a value of 25 stands for 25 * 1.0 + 1000 = 1025 kg/m3.
const Unit Units::SIGMA_T("sigma_t", "kg/m3-1000)", KILOGRAM_PER_CUBIC_METER, 1.0, 1000.0);
const Unit Units::BIT("bit", "b", BYTE, 0.125, 0.0);
const Unit Units::BIT_PER_SECOND("bit_per_second", "bps", BYTE_PER_SECOND, 0.125, 0.0);
// The prefixes on bytes and bits are powers of 1024, not of 1000: this is 1024 * 1024 * 1024. Bit
// rates divide by 8 as well, so kbps is 1024 / 8 = 128 bytes per second and Mbps 1048576 / 8 =
// 131072.
const Unit Units::GIGABYTE("gigabyte", "GB", BYTE, 1073741824.0, 0.0);
const Unit Units::KILOBIT_PER_SECOND("kilobit_per_second", "kbps", BYTE_PER_SECOND, 128.0, 0.0);
const Unit Units::KILOBYTE("kilobyte", "kB", BYTE, 1024.0, 0.0);
const Unit Units::KILOBYTE_PER_SECOND("kilobyte_per_second", "kBps", BYTE_PER_SECOND, 1024.0, 0.0);
const Unit Units::MEGABIT_PER_SECOND("megabit_per_second", "Mbps", BYTE_PER_SECOND, 131072.0, 0.0);
const Unit Units::MEGABYTE("megabyte", "MB", BYTE, 1048576.0, 0.0);
const Unit Units::MEGABYTE_PER_SECOND("megabyte_per_second", "MBps", BYTE_PER_SECOND, 1048576.0,
    0.0);
const Unit Units::PART_PER_BILLION("part_per_billion", "ppb", RATIO, 1e-09, 0.0);
const Unit Units::PART_PER_MILLION("part_per_million", "ppm", RATIO, 1e-06, 0.0);
// Here ppt means per thousand, not per trillion: 35 ppt gives a ratio of 0.035.
const Unit Units::PART_PER_THOUSAND("part_per_thousand", "ppt", RATIO, 0.001, 0.0);
const Unit Units::PERCENT("percent", "%", RATIO, 0.01, 0.0);
// With the angle in the denominator the factor is the inverse of the degree's: 1 / 0.0174533 =
// 57.2958. Likewise count/rev uses 1 / (2 * pi).
const Unit Units::COUNT_PER_ANGULAR_DEGREE("count_per_angular_degree", "count/arcdeg",
    COUNT_PER_RADIAN, 57.29577951308232, 0.0);
const Unit Units::COUNT_PER_CUBIC_CENTIMETER("count_per_cubic_centimeter", "count/cc",
    COUNT_PER_CUBIC_METER, 1e-06, 0.0);
const Unit Units::COUNT_PER_GRAM("count_per_gram", "count/g", COUNT_PER_KILOGRAM, 0.001, 0.0);
const Unit Units::COUNT_PER_MILLIGRAM("count_per_milligram", "count/mg", COUNT_PER_KILOGRAM, 1e-06,
    0.0);
const Unit Units::COUNT_PER_MILLILITER("count_per_milliliter", "count/ml", COUNT_PER_CUBIC_METER,
    1e-06, 0.0);
const Unit Units::COUNT_PER_MILLIMETER("count_per_millimeter", "count/mm", COUNT_PER_METER, 1000.0,
    0.0);
const Unit Units::COUNT_PER_REVOLUTION("count_per_revolution", "count/rev", COUNT_PER_RADIAN,
    0.15915494309189535, 0.0);
const Unit Units::MICROAMPERE_PER_COUNT("microampere_per_count", "uA/count", AMPERE_PER_COUNT,
    1e-06, 0.0);
const Unit Units::PART_PER_BILLION_PER_COUNT("part_per_billion_per_count", "ppb/count", PER_COUNT,
    1e-09, 0.0);
// Converts to seconds unchanged; what sets it apart from SECOND is its name and an abbreviation
// that states the starting instant.
const Unit Units::EPOCH_SECOND("epoch_second", "second since 1970/01/01T00:00:00Z", SECOND, 1.0,
    0.0);
// Days are scaled to seconds and then moved to the 1970 epoch: day 719529 gives 719529 * 86400 -
// 62167305600 = 0, and day 719530.5 gives 129600.
const Unit Units::MATLAB_TIME("matlab_time", "day since -0001/12/31T00:00:00Z", SECOND, 86400.0,
    -62167305600.0);
