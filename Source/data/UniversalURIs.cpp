// The universal catalogue and the list of registering universals. Both live in this one source
// file so that any use of a universal links the whole catalogue into the program.
#include <cstring>

#include "data/UniversalURI.h"
#include "units/Units.h"

namespace {

// The registering universals alive, in order of construction. Plain zero-initialised storage,
// ready before any constructor runs, whichever source file's statics are built first; it holds as
// many universals as the slate directory can (one per element code).
const size_t REGISTERED_CAPACITY = ElementURI::NUM_CODES + 1;
// Holds addresses and owns nothing; a universal takes itself out when it is destroyed.
UniversalURI* Registered[REGISTERED_CAPACITY];
// The entries below this count are in use, without gaps. Being initialised to a constant, it is 0
// before the first constructor in any source file reads it.
size_t RegisteredCount = 0;

}  // namespace

// Appending at the end is what keeps the list in order of construction. With the array full the
// object is left out, and the write stays inside the array.
void UniversalURI::enterRegisteredList() {
  if (RegisteredCount < REGISTERED_CAPACITY) Registered[RegisteredCount++] = this;
}

// Undoes the registration, if there was one. A copy or a universal built with a code is not in the
// list, so the loop runs through and the forget hook is not called.
UniversalURI::~UniversalURI() {
  // Static objects are destroyed in reverse order of construction, so a search from the end finds
  // them quickly. The test lowers i after comparing it, which lets the unsigned index reach 0 and
  // stop there; an empty list skips the body.
  for (size_t i = RegisteredCount; i-- > 0;) {
    // The address is compared, not the name, so another universal of the same name keeps its
    // entry.
    if (Registered[i] != this) continue;
    // Closes the gap and keeps the order of the rest. With 5 entries and i = 2, the 5 - 2 - 1 = 2
    // pointers behind it move down one place; for the last entry nothing moves. The ranges
    // overlap, hence memmove and not memcpy.
    memmove(&Registered[i], &Registered[i + 1], (RegisteredCount - i - 1) * sizeof Registered[0]);
    --RegisteredCount;
    // Only self-registering universals were handed to the directory.
    if (Forget_ != nullptr) Forget_(this);
    // An object enters the list once, in its constructor, so there is no second entry to look for.
    return;
  }
}

// Catches up on the universals constructed while no directory was attached; those constructed
// later reach the hook from their own constructor.
void UniversalURI::CodifyRegistered(CodifyFunction codify) {
  if (codify == nullptr) return;
  for (size_t i = 0; i < RegisteredCount; ++i) codify(Registered[i]);
}

UniversalURI* UniversalURI::FindRegistered(const Str& name) {
  for (size_t i = 0; i < RegisteredCount; ++i) {
    // When two universals share a name, the one constructed first is returned.
    if (*Registered[i] == name) return Registered[i];
  }
  return nullptr;
}

// Statics of one source file are initialised in the order of their definitions, so this name is
// ready before the catalogue below is constructed.
const Str UniversalURI::NAME("Universal");

// The catalogue, in this order of construction (and registration).
UniversalURI UniversalURI::ACOUSTIC_CONTACT_ADDRESS_READING(
    "acoustic_contact_address", Units::ENUM);
// Three elements along the first dimension; the other two dimensions keep their default of 0. The
// binary type is not given here because UniversalBlobURI sets MULTIVALUE itself.
UniversalBlobURI UniversalURI::ACOUSTIC_CONTACT_DIRECTION_VF(
    "acoustic_contact_direction_vehicle_frame", Units::NONE, BLOB_FLOAT64LE, 3);
// Entries without a binary type keep NO_TYPE. Passed to Unit::dataValue, that selects the unit's
// default encoding for a double, so changing a unit here can change the encoding as well.
UniversalURI UniversalURI::ACOUSTIC_CONTACT_RANGE_READING("acoustic_contact_range", Units::METER);
// The acoustic times use EPOCH_SECOND and leave the type open, while TIME and TIME_FIX use SECOND
// with DOUBLE8.
UniversalURI UniversalURI::ACOUSTIC_RECEIVE_TIME("acoustic_receive_time", Units::EPOCH_SECOND);
UniversalURI UniversalURI::ACOUSTIC_TRANSMIT_TIME("acoustic_transmit_time", Units::EPOCH_SECOND);
UniversalURI UniversalURI::CONCENTRATION_OF_CHROMOPHORIC_DISSOLVED_ORGANIC_MATTER_IN_SEA_WATER(
    "concentration_of_chromophoric_dissolved_organic_matter_in_sea_water", Units::PART_PER_BILLION);
// Depth grows downward from the surface, whereas height_above_sea_floor grows upward from the
// bottom. The two are separate elements, and neither is derived from the other here.
UniversalURI UniversalURI::DEPTH("depth", Units::METER);
UniversalURI UniversalURI::DEPTH_RATE("depth_rate", Units::METER_PER_SECOND);
// Directions and attitude angles are in radians, but latitude and longitude are in degrees: a
// quarter turn is about 1.571 here and 90 there.
UniversalURI UniversalURI::DIRECTION_OF_SEA_WATER_VELOCITY(
    "direction_of_sea_water_velocity", Units::RADIAN);
UniversalURI UniversalURI::DISTANCE_FROM_SHORE("distance_from_shore", Units::METER);
// The downward, eastward and northward components are three scalar universals, not one array.
UniversalURI UniversalURI::DOWNWARD_SEA_WATER_VELOCITY(
    "downward_sea_water_velocity", Units::METER_PER_SECOND);
UniversalURI UniversalURI::DOWNWELLING_PHOTOSYNTHETIC_PHOTON_FLUX_IN_SEA_WATER(
    "downwelling_photosynthetic_photon_flux_in_sea_water",
    Units::MICROMOLE_PER_SECOND_PER_SQUARE_METER);
UniversalURI UniversalURI::EASTWARD_SEA_WATER_VELOCITY(
    "eastward_sea_water_velocity", Units::METER_PER_SECOND);
UniversalURI UniversalURI::FIX_DISTANCE_MADE_GOOD("fix_distance_made_good", Units::METER);
UniversalURI UniversalURI::FIX_HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX(
    "fix_horizontal_path_length_since_last_fix", Units::METER);
UniversalURI UniversalURI::FIX_RESIDUAL_BEARING("fix_residual_bearing", Units::RADIAN);
UniversalURI UniversalURI::FIX_RESIDUAL_DISTANCE("fix_residual_distance", Units::METER);
// Expressed in percent, while the residual distance above is in metres.
UniversalURI UniversalURI::FIX_RESIDUAL_PERCENT_DISTANCE_TRAVELED(
    "fix_residual_percent_distance_traveled", Units::PERCENT);
// The grid coordinates are in metres despite their names, so they cannot stand in for LATITUDE and
// LONGITUDE, which are in degrees.
UniversalURI UniversalURI::GRID_LATITUDE("grid_latitude", Units::METER, DOUBLE6);
UniversalURI UniversalURI::GRID_LONGITUDE("grid_longitude", Units::METER, DOUBLE6);
UniversalURI UniversalURI::HEIGHT_ABOVE_SEA_FLOOR("height_above_sea_floor", Units::METER);
UniversalURI UniversalURI::HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX(
    "horizontal_path_length_since_last_fix", Units::METER);
// The encoding is named here so that it does not depend on the default of DEGREE. For scale, a
// four-byte float near 120 steps by about 0.0000076, which in degrees is close to a metre on the
// ground at the equator.
UniversalURI UniversalURI::LATITUDE("latitude", Units::DEGREE, DOUBLE6);
UniversalURI UniversalURI::LATITUDE_FIX("latitude_fix", Units::DEGREE, DOUBLE6);
// Two elements share the one unit, DEGREE. The declaration fixes their number but not which
// coordinate comes first, so writers and readers have to agree on the order.
UniversalBlobURI UniversalURI::LOCATION_FIX("location_fix", Units::DEGREE, BLOB_FLOAT64LE, 2);
UniversalURI UniversalURI::LONGITUDE("longitude", Units::DEGREE, DOUBLE6);
UniversalURI UniversalURI::LONGITUDE_FIX("longitude_fix", Units::DEGREE, DOUBLE6);
UniversalURI UniversalURI::MASS_CONCENTRATION_OF_CHLOROPHYLL_IN_SEA_WATER(
    "mass_concentration_of_chlorophyll_in_sea_water", Units::MICROGRAM_PER_LITER);
UniversalURI UniversalURI::MASS_CONCENTRATION_OF_OXYGEN_IN_SEA_WATER(
    "mass_concentration_of_oxygen_in_sea_water", Units::MICROGRAM_PER_LITER);
// The unit differs from the two mass concentrations above: 1 kilogram per cubic metre is 1,000,000
// micrograms per litre.
UniversalURI UniversalURI::MASS_CONCENTRATION_OF_PETROLEUM_HYDROCARBONS_IN_SEA_WATER(
    "mass_concentration_of_petroleum_hydrocarbons_in_sea_water", Units::KILOGRAM_PER_CUBIC_METER);
// A COUNT, not a BOOL like the platform state flags below.
UniversalURI UniversalURI::MISSION_STARTED("mission_started", Units::COUNT);
// An amount of substance per litre, so comparing it with the mass concentrations needs the molar
// mass.
UniversalURI UniversalURI::MOLE_CONCENTRATION_OF_NITRATE_IN_SEA_WATER(
    "mole_concentration_of_nitrate_in_sea_water", Units::MICROMOLE_PER_LITER);
UniversalURI UniversalURI::NORTHWARD_SEA_WATER_VELOCITY(
    "northward_sea_water_velocity", Units::METER_PER_SECOND);
// Current is in milliamperes but charge in ampere hours: 500 milliamperes drawn for 2 hours make 1
// ampere hour.
UniversalURI UniversalURI::PLATFORM_AVERAGE_CURRENT("platform_average_current", Units::MILLIAMPERE);
UniversalURI UniversalURI::PLATFORM_BATTERY_CHARGE("platform_battery_charge", Units::AMPERE_HOUR);
// UNSPECIFIED_UNIT means the catalogue fixes no unit for this name. Do not assume AMPERE_HOUR from
// the entry before it.
UniversalURI UniversalURI::PLATFORM_BATTERY_CHARGE_USAGE(
    "platform_battery_charge_usage", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::PLATFORM_BATTERY_ENERGY_USAGE(
    "platform_battery_energy_usage", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::PLATFORM_BATTERY_FULLY_CHARGED(
    "platform_battery_fully_charged", Units::BOOL);
UniversalURI UniversalURI::PLATFORM_BATTERY_DISCHARGING(
    "platform_battery_discharging", Units::BOOL);
UniversalURI UniversalURI::PLATFORM_BATTERY_VOLTAGE("platform_battery_voltage", Units::VOLT);
// A volume, unlike PLATFORM_MASS_POSITION, which is a length in metres.
UniversalURI UniversalURI::PLATFORM_BUOYANCY_POSITION(
    "platform_buoyancy_position", Units::CUBIC_CENTIMETER);
UniversalURI UniversalURI::PLATFORM_COMMUNICATIONS("platform_communications", Units::BOOL);
UniversalURI UniversalURI::PLATFORM_CONVERSATION("platform_conversation", Units::BOOL);
UniversalURI UniversalURI::PLATFORM_COURSE("platform_course", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::PLATFORM_DISTANCE_WRT_GROUND(
    "platform_distance_wrt_ground", Units::METER);
UniversalURI UniversalURI::PLATFORM_DISTANCE_WRT_SEA_WATER(
    "platform_distance_wrt_sea_water", Units::METER);
UniversalURI UniversalURI::PLATFORM_ELEVATOR_ANGLE("platform_elevator_angle", Units::RADIAN);
// The fault entries are ENUM values, so a reader should not treat them as yes/no flags like the
// BOOL entries.
UniversalURI UniversalURI::PLATFORM_FAULT("platform_fault", Units::ENUM);
UniversalURI UniversalURI::PLATFORM_FAULT_LEAK("platform_fault_leak", Units::ENUM);
UniversalURI UniversalURI::PLATFORM_MAGNETIC_ORIENTATION(
    "platform_magnetic_orientation", Units::RADIAN);
UniversalURI UniversalURI::PLATFORM_MASS_POSITION("platform_mass_position", Units::METER);
UniversalURI UniversalURI::PLATFORM_ORIENTATION("platform_orientation", Units::RADIAN);
// A 3 by 3 array, so nine elements, without a unit. PLATFORM_ORIENTATION is a separate scalar in
// radians.
UniversalBlobURI UniversalURI::PLATFORM_ORIENTATION_MATRIX(
    "platform_orientation_matrix", Units::NONE, BLOB_FLOAT64LE, 3, 3);
UniversalURI UniversalURI::PLATFORM_PITCH_ANGLE("platform_pitch_angle", Units::RADIAN);
UniversalURI UniversalURI::PLATFORM_PITCH_RATE("platform_pitch_rate", Units::RADIAN_PER_SECOND);
// No unit is fixed here, unlike SEA_WATER_PRESSURE, which is in decibars.
UniversalURI UniversalURI::PLATFORM_PRESSURE("platform_pressure", UNSPECIFIED_UNIT);
// Radians per second, not revolutions per minute: 300 revolutions per minute are about 31.4.
UniversalURI UniversalURI::PLATFORM_PROPELLER_ROTATION_RATE(
    "platform_propeller_rotation_rate", Units::RADIAN_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_RELATIVE_HUMIDITY(
    "platform_relative_humidity", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::PLATFORM_ROLL_ANGLE("platform_roll_angle", Units::RADIAN);
UniversalURI UniversalURI::PLATFORM_ROLL_RATE("platform_roll_rate", Units::RADIAN_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_RUDDER_ANGLE("platform_rudder_angle", Units::RADIAN);
// Speed, the velocity array and its x, y and z components are independent elements. Nothing in the
// catalogue keeps them consistent; that is up to whoever writes them.
UniversalURI UniversalURI::PLATFORM_SPEED_WRT_GROUND(
    "platform_speed_wrt_ground", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_SPEED_WRT_SEA_WATER(
    "platform_speed_wrt_sea_water", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_TEMPERATURE("platform_temperature", UNSPECIFIED_UNIT);
// One array of three elements for the whole vector; the unit applies to each of them.
UniversalBlobURI UniversalURI::PLATFORM_VELOCITY_WRT_GROUND(
    "platform_velocity_wrt_ground", Units::METER_PER_SECOND, BLOB_FLOAT64LE, 3);
UniversalBlobURI UniversalURI::PLATFORM_VELOCITY_WRT_SEA_WATER(
    "platform_velocity_wrt_sea_water", Units::METER_PER_SECOND, BLOB_FLOAT64LE, 3);
// Four x velocities follow that differ only in what they describe: the water, the platform over
// ground, the platform through the water, and the current. The y and z groups repeat the pattern,
// and since the units are equal, a mix-up would not show in the unit.
UniversalURI UniversalURI::PLATFORM_X_SEA_WATER_VELOCITY(
    "platform_x_sea_water_velocity", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_X_VELOCITY_WRT_GROUND(
    "platform_x_velocity_wrt_ground", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_X_VELOCITY_WRT_SEA_WATER(
    "platform_x_velocity_wrt_sea_water", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_X_VELOCITY_CURRENT(
    "platform_x_velocity_current", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Y_SEA_WATER_VELOCITY(
    "platform_y_sea_water_velocity", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Y_VELOCITY_WRT_GROUND(
    "platform_y_velocity_wrt_ground", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Y_VELOCITY_WRT_SEA_WATER(
    "platform_y_velocity_wrt_sea_water", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Y_VELOCITY_CURRENT(
    "platform_y_velocity_current", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_YAW_ANGLE("platform_yaw_angle", Units::RADIAN);
UniversalURI UniversalURI::PLATFORM_YAW_RATE("platform_yaw_rate", Units::RADIAN_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Z_SEA_WATER_VELOCITY(
    "platform_z_sea_water_velocity", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Z_VELOCITY_WRT_GROUND(
    "platform_z_velocity_wrt_ground", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Z_VELOCITY_WRT_SEA_WATER(
    "platform_z_velocity_wrt_sea_water", Units::METER_PER_SECOND);
UniversalURI UniversalURI::PLATFORM_Z_VELOCITY_CURRENT(
    "platform_z_velocity_current", Units::METER_PER_SECOND);
// The projection entries fix no unit, unlike the grid coordinates in metres.
UniversalURI UniversalURI::PROJECTION_X_COORDINATE("projection_x_coordinate", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::PROJECTION_Y_COORDINATE("projection_y_coordinate", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::PROJECTION_ZONE("projection_zone", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::SEA_FLOOR_DEPTH_BELOW_GEOID("sea_floor_depth_below_geoid", Units::METER);
UniversalURI UniversalURI::SEA_WATER_DENSITY("sea_water_density", Units::KILOGRAM_PER_CUBIC_METER);
UniversalURI UniversalURI::SEA_WATER_ELECTRICAL_CONDUCTIVITY(
    "sea_water_electrical_conductivity", Units::SIEMENS_PER_METER);
UniversalURI UniversalURI::SEA_WATER_POTENTIAL_DENSITY(
    "sea_water_potential_density", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::SEA_WATER_POTENTIAL_TEMPERATURE(
    "sea_water_potential_temperature", UNSPECIFIED_UNIT);
// One decibar is roughly the pressure of one metre of sea water, so the numbers look like depths,
// but they are not interchangeable with DEPTH.
UniversalURI UniversalURI::SEA_WATER_PRESSURE("sea_water_pressure", Units::DECIBAR);
UniversalURI UniversalURI::SEA_WATER_RHODAMINE("sea_water_rhodamine", Units::PART_PER_BILLION);
UniversalURI UniversalURI::SEA_WATER_SALINITY("sea_water_salinity", Units::PRACTICAL_SALINITY_UNIT);
// By convention sigma values are density less 1000 kilograms per cubic metre, so water of 1025 has
// a sigma of 25. Do not mix them with SEA_WATER_DENSITY.
UniversalURI UniversalURI::SEA_WATER_SIGMA_T("sea_water_sigma_t", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::SEA_WATER_SIGMA_THETA("sea_water_sigma_theta", UNSPECIFIED_UNIT);
// Fixes no unit, although the velocity entries are in metres per second.
UniversalURI UniversalURI::SEA_WATER_SPEED("sea_water_speed", UNSPECIFIED_UNIT);
UniversalURI UniversalURI::SEA_WATER_TEMPERATURE("sea_water_temperature", Units::CELSIUS);
UniversalURI UniversalURI::SPEED_OF_SOUND_IN_SEA_WATER(
    "speed_of_sound_in_sea_water", Units::METER_PER_SECOND);
UniversalURI UniversalURI::SURFACE_EASTWARD_SEA_WATER_VELOCITY(
    "surface_eastward_sea_water_velocity", Units::METER_PER_SECOND);
UniversalURI UniversalURI::SURFACE_NORTHWARD_SEA_WATER_VELOCITY(
    "surface_northward_sea_water_velocity", Units::METER_PER_SECOND);
// DOUBLE8 matters for large counts: near 1.7 billion seconds a four-byte float steps by 128
// seconds, an eight-byte double by less than a microsecond.
UniversalURI UniversalURI::TIME("time", Units::SECOND, DOUBLE8);
UniversalURI UniversalURI::TIME_FIX("time_fix", Units::SECOND, DOUBLE8);
// Positive when the water gets warmer towards the surface: 10 degrees at 20 metres depth and 12
// degrees at 10 metres give (12 - 10) / 10 = 0.2.
UniversalURI UniversalURI::UPWARD_DERIVATIVE_OF_SEA_WATER_TEMPERATURE(
    "upward_derivative_of_sea_water_temperature", Units::CELSIUS_PER_METER);
UniversalURI UniversalURI::VOLUME_BACKWARDS_SCATTERING_COEFFICIENT_OF_RADIATIVE_FLUX_IN_SEA_WATER(
    "volume_backwards_scattering_coefficient_of_radiative_flux_in_sea_water",
    Units::RECIPROCAL_METER);

// Follows the order of the definitions above by hand. To add a universal, declare it, define it,
// list it at the same position and raise CATALOGUE_SIZE: a surplus entry does not compile, but a
// missing one leaves a null pointer at the end. The array holds only addresses of statics, so it
// is filled before constructors run, though the objects it points to are usable only after their
// own construction.
UniversalURI* const UniversalURI::CATALOGUE[CATALOGUE_SIZE] = {
    &ACOUSTIC_CONTACT_ADDRESS_READING,
    &ACOUSTIC_CONTACT_DIRECTION_VF,
    &ACOUSTIC_CONTACT_RANGE_READING,
    &ACOUSTIC_RECEIVE_TIME,
    &ACOUSTIC_TRANSMIT_TIME,
    &CONCENTRATION_OF_CHROMOPHORIC_DISSOLVED_ORGANIC_MATTER_IN_SEA_WATER,
    &DEPTH,
    &DEPTH_RATE,
    &DIRECTION_OF_SEA_WATER_VELOCITY,
    &DISTANCE_FROM_SHORE,
    &DOWNWARD_SEA_WATER_VELOCITY,
    &DOWNWELLING_PHOTOSYNTHETIC_PHOTON_FLUX_IN_SEA_WATER,
    &EASTWARD_SEA_WATER_VELOCITY,
    &FIX_DISTANCE_MADE_GOOD,
    &FIX_HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX,
    &FIX_RESIDUAL_BEARING,
    &FIX_RESIDUAL_DISTANCE,
    &FIX_RESIDUAL_PERCENT_DISTANCE_TRAVELED,
    &GRID_LATITUDE,
    &GRID_LONGITUDE,
    &HEIGHT_ABOVE_SEA_FLOOR,
    &HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX,
    &LATITUDE,
    &LATITUDE_FIX,
    &LOCATION_FIX,
    &LONGITUDE,
    &LONGITUDE_FIX,
    &MASS_CONCENTRATION_OF_CHLOROPHYLL_IN_SEA_WATER,
    &MASS_CONCENTRATION_OF_OXYGEN_IN_SEA_WATER,
    &MASS_CONCENTRATION_OF_PETROLEUM_HYDROCARBONS_IN_SEA_WATER,
    &MISSION_STARTED,
    &MOLE_CONCENTRATION_OF_NITRATE_IN_SEA_WATER,
    &NORTHWARD_SEA_WATER_VELOCITY,
    &PLATFORM_AVERAGE_CURRENT,
    &PLATFORM_BATTERY_CHARGE,
    &PLATFORM_BATTERY_CHARGE_USAGE,
    &PLATFORM_BATTERY_ENERGY_USAGE,
    &PLATFORM_BATTERY_FULLY_CHARGED,
    &PLATFORM_BATTERY_DISCHARGING,
    &PLATFORM_BATTERY_VOLTAGE,
    &PLATFORM_BUOYANCY_POSITION,
    &PLATFORM_COMMUNICATIONS,
    &PLATFORM_CONVERSATION,
    &PLATFORM_COURSE,
    &PLATFORM_DISTANCE_WRT_GROUND,
    &PLATFORM_DISTANCE_WRT_SEA_WATER,
    &PLATFORM_ELEVATOR_ANGLE,
    &PLATFORM_FAULT,
    &PLATFORM_FAULT_LEAK,
    &PLATFORM_MAGNETIC_ORIENTATION,
    &PLATFORM_MASS_POSITION,
    &PLATFORM_ORIENTATION,
    &PLATFORM_ORIENTATION_MATRIX,
    &PLATFORM_PITCH_ANGLE,
    &PLATFORM_PITCH_RATE,
    &PLATFORM_PRESSURE,
    &PLATFORM_PROPELLER_ROTATION_RATE,
    &PLATFORM_RELATIVE_HUMIDITY,
    &PLATFORM_ROLL_ANGLE,
    &PLATFORM_ROLL_RATE,
    &PLATFORM_RUDDER_ANGLE,
    &PLATFORM_SPEED_WRT_GROUND,
    &PLATFORM_SPEED_WRT_SEA_WATER,
    &PLATFORM_TEMPERATURE,
    &PLATFORM_VELOCITY_WRT_GROUND,
    &PLATFORM_VELOCITY_WRT_SEA_WATER,
    &PLATFORM_X_SEA_WATER_VELOCITY,
    &PLATFORM_X_VELOCITY_WRT_GROUND,
    &PLATFORM_X_VELOCITY_WRT_SEA_WATER,
    &PLATFORM_X_VELOCITY_CURRENT,
    &PLATFORM_Y_SEA_WATER_VELOCITY,
    &PLATFORM_Y_VELOCITY_WRT_GROUND,
    &PLATFORM_Y_VELOCITY_WRT_SEA_WATER,
    &PLATFORM_Y_VELOCITY_CURRENT,
    &PLATFORM_YAW_ANGLE,
    &PLATFORM_YAW_RATE,
    &PLATFORM_Z_SEA_WATER_VELOCITY,
    &PLATFORM_Z_VELOCITY_WRT_GROUND,
    &PLATFORM_Z_VELOCITY_WRT_SEA_WATER,
    &PLATFORM_Z_VELOCITY_CURRENT,
    &PROJECTION_X_COORDINATE,
    &PROJECTION_Y_COORDINATE,
    &PROJECTION_ZONE,
    &SEA_FLOOR_DEPTH_BELOW_GEOID,
    &SEA_WATER_DENSITY,
    &SEA_WATER_ELECTRICAL_CONDUCTIVITY,
    &SEA_WATER_POTENTIAL_DENSITY,
    &SEA_WATER_POTENTIAL_TEMPERATURE,
    &SEA_WATER_PRESSURE,
    &SEA_WATER_RHODAMINE,
    &SEA_WATER_SALINITY,
    &SEA_WATER_SIGMA_T,
    &SEA_WATER_SIGMA_THETA,
    &SEA_WATER_SPEED,
    &SEA_WATER_TEMPERATURE,
    &SPEED_OF_SOUND_IN_SEA_WATER,
    &SURFACE_EASTWARD_SEA_WATER_VELOCITY,
    &SURFACE_NORTHWARD_SEA_WATER_VELOCITY,
    &TIME,
    &TIME_FIX,
    &UPWARD_DERIVATIVE_OF_SEA_WATER_TEMPERATURE,
    &VOLUME_BACKWARDS_SCATTERING_COEFFICIENT_OF_RADIATIVE_FLUX_IN_SEA_WATER,
};
