// The universal catalogue against its tables: every constant with its name, unit, encoding, blob
// type and dimensions, the count of 102, the order within each unit, and lookup by name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/UniversalURI.h"
#include "support/MemoryStreams.h"
#include "units/Units.h"

namespace {

using U = UniversalURI;

// Also called with catalogue objects, which pass as a Str and yield their name.
std::string Text(const Str& s) { return std::string(s.data(), s.length()); }

// Pairs the address of a catalogue constant with the name it must carry. The address matters,
// since the tests below look for the constant itself and not for an equal copy.
struct Entry {
  UniversalURI* uri;
  const char* name;
};

// Universals with an explicit encoding.
struct Encoded {
  UniversalURI* uri;
  // Written out in full because it cannot be derived from the constant:
  // ACOUSTIC_CONTACT_DIRECTION_VF is named "acoustic_contact_direction_vehicle_frame".
  const char* name;
  const Unit* unit;
  BinaryDataType binaryType;
  // NOT_BLOB for the single-valued rows; the array rows pair a blob type with MULTIVALUE.
  BlobType blobType;
  // Zero means the dimension is not used: 3, 0 is a vector of three and 3, 3 a matrix. A third
  // dimension has no column because the test expects 0 for every row.
  unsigned short dimension1, dimension2;
  // Whether the object must be a UniversalBlobURI, which the test finds out with a dynamic_cast.
  bool array;
};

// Thirteen rows: eight single values, then five arrays. Their order is not checked against the
// catalogue. A universal belongs either here or in Groups, not in both, or the total of 102
// distinct objects would no longer come out.
const Encoded ENCODED[] = {
    {&U::GRID_LATITUDE, "grid_latitude", &Units::METER, DOUBLE6, NOT_BLOB, 0, 0, false},
    {&U::GRID_LONGITUDE, "grid_longitude", &Units::METER, DOUBLE6, NOT_BLOB, 0, 0, false},
    {&U::LATITUDE, "latitude", &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0, false},
    {&U::LATITUDE_FIX, "latitude_fix", &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0, false},
    {&U::LONGITUDE, "longitude", &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0, false},
    {&U::LONGITUDE_FIX, "longitude_fix", &Units::DEGREE, DOUBLE6, NOT_BLOB, 0, 0, false},
    {&U::TIME, "time", &Units::SECOND, DOUBLE8, NOT_BLOB, 0, 0, false},
    {&U::TIME_FIX, "time_fix", &Units::SECOND, DOUBLE8, NOT_BLOB, 0, 0, false},
    {&U::ACOUSTIC_CONTACT_DIRECTION_VF, "acoustic_contact_direction_vehicle_frame", &Units::NONE,
     MULTIVALUE, BLOB_FLOAT64LE, 3, 0, true},
    {&U::LOCATION_FIX, "location_fix", &Units::DEGREE, MULTIVALUE, BLOB_FLOAT64LE, 2, 0, true},
    {&U::PLATFORM_ORIENTATION_MATRIX, "platform_orientation_matrix", &Units::NONE, MULTIVALUE,
     BLOB_FLOAT64LE, 3, 3, true},
    {&U::PLATFORM_VELOCITY_WRT_GROUND, "platform_velocity_wrt_ground", &Units::METER_PER_SECOND,
     MULTIVALUE, BLOB_FLOAT64LE, 3, 0, true},
    {&U::PLATFORM_VELOCITY_WRT_SEA_WATER, "platform_velocity_wrt_sea_water",
     &Units::METER_PER_SECOND, MULTIVALUE, BLOB_FLOAT64LE, 3, 0, true},
};

// All other universals, by unit, in catalogue order within each unit.
struct UnitGroup {
  // The expected unit of all entries in the group, compared by address.
  const Unit* unit;
  // The order counts: CatalogueKeepsTheOrderWithinEachUnit compares each entry with the one before
  // it.
  std::vector<Entry> entries;
};

// The list is built on the first call and then shared, so the three tests that walk it see the
// same entries. It holds addresses of the constants, not copies.
const std::vector<UnitGroup>& Groups() {
  // A new universal without an explicit encoding goes into the group of its unit, at the place it
  // has in the catalogue, and the expected count of 102 has to rise with it. A few names differ
  // from their constants, as with ACOUSTIC_CONTACT_RANGE_READING and "acoustic_contact_range". The
  // last group collects the universals that state no unit.
  static const std::vector<UnitGroup> groups = {
      {&Units::EPOCH_SECOND,
       {{&U::ACOUSTIC_RECEIVE_TIME, "acoustic_receive_time"},
        {&U::ACOUSTIC_TRANSMIT_TIME, "acoustic_transmit_time"}}},
      {&Units::ENUM,
       {{&U::ACOUSTIC_CONTACT_ADDRESS_READING, "acoustic_contact_address"},
        {&U::PLATFORM_FAULT, "platform_fault"},
        {&U::PLATFORM_FAULT_LEAK, "platform_fault_leak"}}},
      {&Units::METER,
       {{&U::ACOUSTIC_CONTACT_RANGE_READING, "acoustic_contact_range"},
        {&U::DEPTH, "depth"},
        {&U::DISTANCE_FROM_SHORE, "distance_from_shore"},
        {&U::FIX_DISTANCE_MADE_GOOD, "fix_distance_made_good"},
        {&U::FIX_HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX,
         "fix_horizontal_path_length_since_last_fix"},
        {&U::FIX_RESIDUAL_DISTANCE, "fix_residual_distance"},
        {&U::HEIGHT_ABOVE_SEA_FLOOR, "height_above_sea_floor"},
        {&U::HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX, "horizontal_path_length_since_last_fix"},
        {&U::PLATFORM_DISTANCE_WRT_GROUND, "platform_distance_wrt_ground"},
        {&U::PLATFORM_DISTANCE_WRT_SEA_WATER, "platform_distance_wrt_sea_water"},
        {&U::PLATFORM_MASS_POSITION, "platform_mass_position"},
        {&U::SEA_FLOOR_DEPTH_BELOW_GEOID, "sea_floor_depth_below_geoid"}}},
      {&Units::PART_PER_BILLION,
       {{&U::CONCENTRATION_OF_CHROMOPHORIC_DISSOLVED_ORGANIC_MATTER_IN_SEA_WATER,
         "concentration_of_chromophoric_dissolved_organic_matter_in_sea_water"},
        {&U::SEA_WATER_RHODAMINE, "sea_water_rhodamine"}}},
      {&Units::METER_PER_SECOND,
       {{&U::DEPTH_RATE, "depth_rate"},
        {&U::DOWNWARD_SEA_WATER_VELOCITY, "downward_sea_water_velocity"},
        {&U::EASTWARD_SEA_WATER_VELOCITY, "eastward_sea_water_velocity"},
        {&U::NORTHWARD_SEA_WATER_VELOCITY, "northward_sea_water_velocity"},
        {&U::PLATFORM_SPEED_WRT_GROUND, "platform_speed_wrt_ground"},
        {&U::PLATFORM_SPEED_WRT_SEA_WATER, "platform_speed_wrt_sea_water"},
        {&U::PLATFORM_X_SEA_WATER_VELOCITY, "platform_x_sea_water_velocity"},
        {&U::PLATFORM_X_VELOCITY_WRT_GROUND, "platform_x_velocity_wrt_ground"},
        {&U::PLATFORM_X_VELOCITY_WRT_SEA_WATER, "platform_x_velocity_wrt_sea_water"},
        {&U::PLATFORM_X_VELOCITY_CURRENT, "platform_x_velocity_current"},
        {&U::PLATFORM_Y_SEA_WATER_VELOCITY, "platform_y_sea_water_velocity"},
        {&U::PLATFORM_Y_VELOCITY_WRT_GROUND, "platform_y_velocity_wrt_ground"},
        {&U::PLATFORM_Y_VELOCITY_WRT_SEA_WATER, "platform_y_velocity_wrt_sea_water"},
        {&U::PLATFORM_Y_VELOCITY_CURRENT, "platform_y_velocity_current"},
        {&U::PLATFORM_Z_SEA_WATER_VELOCITY, "platform_z_sea_water_velocity"},
        {&U::PLATFORM_Z_VELOCITY_WRT_GROUND, "platform_z_velocity_wrt_ground"},
        {&U::PLATFORM_Z_VELOCITY_WRT_SEA_WATER, "platform_z_velocity_wrt_sea_water"},
        {&U::PLATFORM_Z_VELOCITY_CURRENT, "platform_z_velocity_current"},
        {&U::SPEED_OF_SOUND_IN_SEA_WATER, "speed_of_sound_in_sea_water"},
        {&U::SURFACE_EASTWARD_SEA_WATER_VELOCITY, "surface_eastward_sea_water_velocity"},
        {&U::SURFACE_NORTHWARD_SEA_WATER_VELOCITY, "surface_northward_sea_water_velocity"}}},
      {&Units::RADIAN,
       {{&U::DIRECTION_OF_SEA_WATER_VELOCITY, "direction_of_sea_water_velocity"},
        {&U::FIX_RESIDUAL_BEARING, "fix_residual_bearing"},
        {&U::PLATFORM_ELEVATOR_ANGLE, "platform_elevator_angle"},
        {&U::PLATFORM_MAGNETIC_ORIENTATION, "platform_magnetic_orientation"},
        {&U::PLATFORM_ORIENTATION, "platform_orientation"},
        {&U::PLATFORM_PITCH_ANGLE, "platform_pitch_angle"},
        {&U::PLATFORM_ROLL_ANGLE, "platform_roll_angle"},
        {&U::PLATFORM_RUDDER_ANGLE, "platform_rudder_angle"},
        {&U::PLATFORM_YAW_ANGLE, "platform_yaw_angle"}}},
      {&Units::RADIAN_PER_SECOND,
       {{&U::PLATFORM_PITCH_RATE, "platform_pitch_rate"},
        {&U::PLATFORM_PROPELLER_ROTATION_RATE, "platform_propeller_rotation_rate"},
        {&U::PLATFORM_ROLL_RATE, "platform_roll_rate"},
        {&U::PLATFORM_YAW_RATE, "platform_yaw_rate"}}},
      {&Units::MICROMOLE_PER_SECOND_PER_SQUARE_METER,
       {{&U::DOWNWELLING_PHOTOSYNTHETIC_PHOTON_FLUX_IN_SEA_WATER,
         "downwelling_photosynthetic_photon_flux_in_sea_water"}}},
      {&Units::PERCENT,
       {{&U::FIX_RESIDUAL_PERCENT_DISTANCE_TRAVELED, "fix_residual_percent_distance_traveled"}}},
      {&Units::COUNT, {{&U::MISSION_STARTED, "mission_started"}}},
      {&Units::MICROGRAM_PER_LITER,
       {{&U::MASS_CONCENTRATION_OF_CHLOROPHYLL_IN_SEA_WATER,
         "mass_concentration_of_chlorophyll_in_sea_water"},
        {&U::MASS_CONCENTRATION_OF_OXYGEN_IN_SEA_WATER,
         "mass_concentration_of_oxygen_in_sea_water"}}},
      {&Units::KILOGRAM_PER_CUBIC_METER,
       {{&U::MASS_CONCENTRATION_OF_PETROLEUM_HYDROCARBONS_IN_SEA_WATER,
         "mass_concentration_of_petroleum_hydrocarbons_in_sea_water"},
        {&U::SEA_WATER_DENSITY, "sea_water_density"}}},
      {&Units::MICROMOLE_PER_LITER,
       {{&U::MOLE_CONCENTRATION_OF_NITRATE_IN_SEA_WATER,
         "mole_concentration_of_nitrate_in_sea_water"}}},
      {&Units::MILLIAMPERE, {{&U::PLATFORM_AVERAGE_CURRENT, "platform_average_current"}}},
      {&Units::AMPERE_HOUR, {{&U::PLATFORM_BATTERY_CHARGE, "platform_battery_charge"}}},
      {&Units::VOLT, {{&U::PLATFORM_BATTERY_VOLTAGE, "platform_battery_voltage"}}},
      {&Units::BOOL,
       {{&U::PLATFORM_BATTERY_FULLY_CHARGED, "platform_battery_fully_charged"},
        {&U::PLATFORM_BATTERY_DISCHARGING, "platform_battery_discharging"},
        {&U::PLATFORM_COMMUNICATIONS, "platform_communications"},
        {&U::PLATFORM_CONVERSATION, "platform_conversation"}}},
      {&Units::CUBIC_CENTIMETER, {{&U::PLATFORM_BUOYANCY_POSITION, "platform_buoyancy_position"}}},
      {&Units::SIEMENS_PER_METER,
       {{&U::SEA_WATER_ELECTRICAL_CONDUCTIVITY, "sea_water_electrical_conductivity"}}},
      {&Units::DECIBAR, {{&U::SEA_WATER_PRESSURE, "sea_water_pressure"}}},
      {&Units::PRACTICAL_SALINITY_UNIT, {{&U::SEA_WATER_SALINITY, "sea_water_salinity"}}},
      {&Units::CELSIUS, {{&U::SEA_WATER_TEMPERATURE, "sea_water_temperature"}}},
      {&Units::CELSIUS_PER_METER,
       {{&U::UPWARD_DERIVATIVE_OF_SEA_WATER_TEMPERATURE,
         "upward_derivative_of_sea_water_temperature"}}},
      {&Units::RECIPROCAL_METER,
       {{&U::VOLUME_BACKWARDS_SCATTERING_COEFFICIENT_OF_RADIATIVE_FLUX_IN_SEA_WATER,
         "volume_backwards_scattering_coefficient_of_radiative_flux_in_sea_water"}}},
      {&ElementURI::UNSPECIFIED_UNIT,
       {{&U::PLATFORM_BATTERY_CHARGE_USAGE, "platform_battery_charge_usage"},
        {&U::PLATFORM_BATTERY_ENERGY_USAGE, "platform_battery_energy_usage"},
        {&U::PLATFORM_COURSE, "platform_course"},
        {&U::PLATFORM_PRESSURE, "platform_pressure"},
        {&U::PLATFORM_RELATIVE_HUMIDITY, "platform_relative_humidity"},
        {&U::PLATFORM_TEMPERATURE, "platform_temperature"},
        {&U::PROJECTION_X_COORDINATE, "projection_x_coordinate"},
        {&U::PROJECTION_Y_COORDINATE, "projection_y_coordinate"},
        {&U::PROJECTION_ZONE, "projection_zone"},
        {&U::SEA_WATER_POTENTIAL_DENSITY, "sea_water_potential_density"},
        {&U::SEA_WATER_POTENTIAL_TEMPERATURE, "sea_water_potential_temperature"},
        {&U::SEA_WATER_SIGMA_T, "sea_water_sigma_t"},
        {&U::SEA_WATER_SIGMA_THETA, "sea_water_sigma_theta"},
        {&U::SEA_WATER_SPEED, "sea_water_speed"}}},
  };
  return groups;
}

// (Codes are not checked: the slate gives catalogue objects the codes that logs name.)
void ExpectCommon(const UniversalURI& uri, const char* name) {
  // One side is a std::string, so the characters are compared and not the pointers.
  EXPECT_EQ(name, Text(uri));
  EXPECT_TRUE(uri.isUniversal());
  EXPECT_EQ(ElementURI::UNIVERSAL_ELEMENT, uri.getElementType());
}

TEST(UniversalCatalogueTest, UniversalsWithAnExplicitEncoding) {
  // Checks every column of the table against the object. The trace puts the universal's name into
  // each failure message, since the loop alone would not tell which row went wrong.
  for (const Encoded& e : ENCODED) {
    SCOPED_TRACE(e.name);
    ExpectCommon(*e.uri, e.name);
    // The same unit object is required, not merely one with an equal name.
    EXPECT_EQ(e.unit, &e.uri->getUnit());
    EXPECT_EQ(e.binaryType, e.uri->getBinaryType());
    EXPECT_EQ(e.blobType, e.uri->getBlobType());
    EXPECT_EQ(e.dimension1, e.uri->getDimension1());
    EXPECT_EQ(e.dimension2, e.uri->getDimension2());
    EXPECT_EQ(0, e.uri->getDimension3());
    // The cast gives null for an object that is not a UniversalBlobURI, so single values are
    // checked for not being arrays as well as arrays for being so.
    EXPECT_EQ(e.array, dynamic_cast<UniversalBlobURI*>(e.uri) != nullptr);
  }
}

TEST(UniversalCatalogueTest, AllOtherUniversalsByUnit) {
  // These universals state no encoding, so apart from name and unit the same answers are expected
  // of all of them: no binary type, no blob type, no dimensions and not the blob class.
  for (const UnitGroup& group : Groups()) {
    // The two traces nest: a failure shows first the unit of the group and then the universal.
    SCOPED_TRACE(group.unit->getName());
    for (const Entry& e : group.entries) {
      SCOPED_TRACE(e.name);
      ExpectCommon(*e.uri, e.name);
      EXPECT_EQ(group.unit, &e.uri->getUnit());
      EXPECT_EQ(NO_TYPE, e.uri->getBinaryType());
      EXPECT_EQ(NOT_BLOB, e.uri->getBlobType());
      EXPECT_EQ(0, e.uri->getDimension1());
      EXPECT_EQ(0, e.uri->getDimension2());
      EXPECT_EQ(0, e.uri->getDimension3());
      EXPECT_EQ(nullptr, dynamic_cast<UniversalBlobURI*>(e.uri));
    }
  }
}

// Finds the position by address with a linear search. An object that is not listed gives
// CATALOGUE_SIZE, one past the last index; whether all are listed is the concern of
// CatalogueHoldsExactlyTheTables.
size_t CatalogueIndex(const UniversalURI* uri) {
  for (size_t i = 0; i < UniversalURI::CATALOGUE_SIZE; ++i) {
    if (UniversalURI::CATALOGUE[i] == uri) return i;
  }
  return UniversalURI::CATALOGUE_SIZE;
}

TEST(UniversalCatalogueTest, CatalogueHoldsExactlyTheTables) {
  // Sets of addresses make the comparison independent of order, which has a test of its own.
  std::set<const UniversalURI*> expected;
  for (const Encoded& e : ENCODED) expected.insert(e.uri);
  for (const UnitGroup& group : Groups()) {
    for (const Entry& e : group.entries) expected.insert(e.uri);
  }
  // The 13 encoded universals and the 89 in the groups make 102. A set drops duplicates, so an
  // entry written twice in the tables in place of another would leave 101.
  EXPECT_EQ(102u, expected.size());
  // Fatal, since comparing the contents says little once the length is wrong.
  ASSERT_EQ(102u, UniversalURI::CATALOGUE_SIZE);
  // With the length known to be 102, an object listed twice would make this set smaller than the
  // expected one, so equality also proves that there are no repeats.
  std::set<const UniversalURI*> listed(UniversalURI::CATALOGUE,
                                       UniversalURI::CATALOGUE + UniversalURI::CATALOGUE_SIZE);
  EXPECT_EQ(expected, listed);
  // Different objects could still share a name, and a lookup by name could then return only one of
  // them. 102 distinct names rule that out.
  std::set<std::string> names;
  for (const UniversalURI* uri : UniversalURI::CATALOGUE) names.insert(Text(*uri));
  EXPECT_EQ(102u, names.size());
}

TEST(UniversalCatalogueTest, CatalogueKeepsTheOrderWithinEachUnit) {
  for (const UnitGroup& group : Groups()) {
    SCOPED_TRACE(group.unit->getName());
    // Starts at 1 to compare each entry with its predecessor; a group with a single entry has
    // nothing to compare.
    for (size_t i = 1; i < group.entries.size(); ++i) {
      SCOPED_TRACE(group.entries[i].name);
      // Only the relative order counts, so universals of other units may lie between two
      // neighbours. "depth", for example, must come somewhere after "acoustic_contact_range".
      EXPECT_LT(CatalogueIndex(group.entries[i - 1].uri), CatalogueIndex(group.entries[i].uri));
    }
  }
}

// Lookup by name before the slate attaches itself (or while it stands aside): the registering
// universals themselves are searched. The slate's saved functions are put back afterwards.
TEST(UniversalCatalogueTest, EveryUniversalIsFoundByName) {
  // Both functions are read before they are replaced, because RestoreDirectory below overwrites
  // the pair.
  const ElementURI::CodifyFunction savedCodify = ElementURI::GetCodifyFunction();
  const ElementURI::FindFunction savedFind = ElementURI::GetFindFunction();
  // With null for both, no directory function answers and the search falls to the universals
  // themselves.
  ElementURI::RestoreDirectory(nullptr, nullptr);
  for (const UniversalURI* uri : UniversalURI::CATALOGUE) {
    SCOPED_TRACE(Text(*uri));
    // The same object must come back from both entry points, the one taking the name object and
    // the one in ElementURI taking a C string.
    EXPECT_EQ(uri, UniversalURI::FindURI(*uri));
    EXPECT_EQ(uri, ElementURI::FindURI(uri->cStr()));
  }
  EXPECT_EQ(&UniversalURI::DEPTH, UniversalURI::FindURI("depth"));
  EXPECT_EQ(&UniversalURI::LATITUDE, UniversalURI::FindURI("latitude"));
  EXPECT_EQ(&UniversalURI::LONGITUDE, UniversalURI::FindURI("longitude"));
  // Names match in full and by case: neither "Depth" nor the beginning "dept" finds DEPTH, and an
  // empty name finds nothing.
  EXPECT_EQ(nullptr, UniversalURI::FindURI("Depth"));
  EXPECT_EQ(nullptr, UniversalURI::FindURI("dept"));
  EXPECT_EQ(nullptr, UniversalURI::FindURI(""));
  // Runs even after a failed check, because the test uses only EXPECT macros. An ASSERT above
  // would return early and leave later tests without the slate's functions.
  ElementURI::RestoreDirectory(savedCodify, savedFind);
}

TEST(UniversalCatalogueTest, CatalogueTextForms) {
  using testing_support::MemoryOutStream;
  // A copy, so that setCode does not change the shared constant that the other tests and the slate
  // use.
  UniversalURI depth(UniversalURI::DEPTH);
  depth.setCode(0x12);
  MemoryOutStream scalar;
  depth.write(scalar);
  // The code is written as four hexadecimal digits, so 0x12 becomes 0012. The leading space and
  // the final newline belong to the text. A single value has no blobType or fixedSize part.
  EXPECT_EQ(" code=0012 elementURI=\"depth\" type=04\n", scalar.bytes());
  // The array form adds the blob type and the sizes. The 3 by 3 matrix gives 0003,0003, and the
  // unused third dimension is not written. The letter in 003A shows that hexadecimal digits are in
  // upper case.
  UniversalURI matrix(UniversalURI::PLATFORM_ORIENTATION_MATRIX);
  matrix.setCode(0x3A);
  MemoryOutStream array;
  matrix.write(array);
  EXPECT_EQ(" code=003A elementURI=\"platform_orientation_matrix\" type=14 blobType=11"
            " fixedSize=0003,0003\n",
            array.bytes());
}

}  // namespace
