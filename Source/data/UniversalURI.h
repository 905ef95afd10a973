// Universals: slate elements with a standard, owner-less name (mostly standard names of the CF
// conventions, such as "sea_water_temperature"), so that tools and writers can refer to depth,
// latitude, longitude or time without knowing which component produced them. The system carries
// a fixed catalogue of them as static members (UniversalURIs.cpp); UniversalBlobURI is a
// universal whose value is an array.
//
// The name-only constructors register the universal with the slate directory, which gives it the
// code already known for its name, if any; since the slate attaches itself only once its
// registries exist (ElementURI::AttachDirectory), such universals are also kept in a list of
// their own, in order of construction, which the directory receives when it attaches and which
// FindURI searches until then. The constructors with a code register nothing.
#pragma once

#include <cstddef>

#include "data/ElementURI.h"

class UniversalBlobURI;

class UniversalURI : public ElementURI {
public:
  // "Universal".
  static const Str NAME;

  // A registering universal; keeps the directory's code for the name, if any (else NO_CODE).
  UniversalURI(const Str& name, const Unit& unit, BinaryDataType binaryType = NO_TYPE,
               BlobType blobType = NOT_BLOB, unsigned short dimension1 = 0,
               unsigned short dimension2 = 0, unsigned short dimension3 = 0);
  // A universal with the given code, not registered.
  UniversalURI(unsigned short code, const Str& name, const Unit& unit = UNSPECIFIED_UNIT,
               BinaryDataType binaryType = NO_TYPE, BlobType blobType = NOT_BLOB,
               unsigned short dimension1 = 0, unsigned short dimension2 = 0,
               unsigned short dimension3 = 0);
  // A copy is not registered, whatever the original was.
  UniversalURI(const UniversalURI& other) = default;
  UniversalURI& operator=(const UniversalURI& other) = default;
  // Leaves the list of registering universals and, for a registering one, the directory (through
  // the forget hook).
  ~UniversalURI() override;

  bool isUniversal() const override { return true; }

  // The universal registered in the slate directory under that name; null when there is none or
  // the identifier registered under the name is not universal.
  static UniversalURI* FindURI(const Str& name);
  static UniversalURI* FindURI(const char* name);

  // For ElementURI's directory hookup: hands every registering universal alive to `codify`, in
  // order of construction; finds one of them by name (null when none has it).
  static void CodifyRegistered(CodifyFunction codify);
  static UniversalURI* FindRegistered(const Str& name);

  // The catalogue.
  static constexpr size_t CATALOGUE_SIZE = 102;
  // Every catalogue universal, in order of construction (the slate may walk it; the objects are
  // constructed before main).
  static UniversalURI* const CATALOGUE[CATALOGUE_SIZE];

  static UniversalURI ACOUSTIC_CONTACT_ADDRESS_READING;
  static UniversalBlobURI ACOUSTIC_CONTACT_DIRECTION_VF;
  static UniversalURI ACOUSTIC_CONTACT_RANGE_READING;
  static UniversalURI ACOUSTIC_RECEIVE_TIME;
  static UniversalURI ACOUSTIC_TRANSMIT_TIME;
  static UniversalURI CONCENTRATION_OF_CHROMOPHORIC_DISSOLVED_ORGANIC_MATTER_IN_SEA_WATER;
  static UniversalURI DEPTH;
  static UniversalURI DEPTH_RATE;
  static UniversalURI DIRECTION_OF_SEA_WATER_VELOCITY;
  static UniversalURI DISTANCE_FROM_SHORE;
  static UniversalURI DOWNWARD_SEA_WATER_VELOCITY;
  static UniversalURI DOWNWELLING_PHOTOSYNTHETIC_PHOTON_FLUX_IN_SEA_WATER;
  static UniversalURI EASTWARD_SEA_WATER_VELOCITY;
  static UniversalURI FIX_DISTANCE_MADE_GOOD;
  static UniversalURI FIX_HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX;
  static UniversalURI FIX_RESIDUAL_BEARING;
  static UniversalURI FIX_RESIDUAL_DISTANCE;
  static UniversalURI FIX_RESIDUAL_PERCENT_DISTANCE_TRAVELED;
  static UniversalURI GRID_LATITUDE;
  static UniversalURI GRID_LONGITUDE;
  static UniversalURI HEIGHT_ABOVE_SEA_FLOOR;
  static UniversalURI HORIZONTAL_PATH_LENGTH_SINCE_LAST_FIX;
  static UniversalURI LATITUDE;
  static UniversalURI LATITUDE_FIX;
  static UniversalBlobURI LOCATION_FIX;
  static UniversalURI LONGITUDE;
  static UniversalURI LONGITUDE_FIX;
  static UniversalURI MASS_CONCENTRATION_OF_CHLOROPHYLL_IN_SEA_WATER;
  static UniversalURI MASS_CONCENTRATION_OF_OXYGEN_IN_SEA_WATER;
  static UniversalURI MASS_CONCENTRATION_OF_PETROLEUM_HYDROCARBONS_IN_SEA_WATER;
  static UniversalURI MISSION_STARTED;
  static UniversalURI MOLE_CONCENTRATION_OF_NITRATE_IN_SEA_WATER;
  static UniversalURI NORTHWARD_SEA_WATER_VELOCITY;
  static UniversalURI PLATFORM_AVERAGE_CURRENT;
  static UniversalURI PLATFORM_BATTERY_CHARGE;
  static UniversalURI PLATFORM_BATTERY_CHARGE_USAGE;
  static UniversalURI PLATFORM_BATTERY_ENERGY_USAGE;
  static UniversalURI PLATFORM_BATTERY_FULLY_CHARGED;
  static UniversalURI PLATFORM_BATTERY_DISCHARGING;
  static UniversalURI PLATFORM_BATTERY_VOLTAGE;
  static UniversalURI PLATFORM_BUOYANCY_POSITION;
  static UniversalURI PLATFORM_COMMUNICATIONS;
  static UniversalURI PLATFORM_CONVERSATION;
  static UniversalURI PLATFORM_COURSE;
  static UniversalURI PLATFORM_DISTANCE_WRT_GROUND;
  static UniversalURI PLATFORM_DISTANCE_WRT_SEA_WATER;
  static UniversalURI PLATFORM_ELEVATOR_ANGLE;
  static UniversalURI PLATFORM_FAULT;
  static UniversalURI PLATFORM_FAULT_LEAK;
  static UniversalURI PLATFORM_MAGNETIC_ORIENTATION;
  static UniversalURI PLATFORM_MASS_POSITION;
  static UniversalURI PLATFORM_ORIENTATION;
  static UniversalBlobURI PLATFORM_ORIENTATION_MATRIX;
  static UniversalURI PLATFORM_PITCH_ANGLE;
  static UniversalURI PLATFORM_PITCH_RATE;
  static UniversalURI PLATFORM_PRESSURE;
  static UniversalURI PLATFORM_PROPELLER_ROTATION_RATE;
  static UniversalURI PLATFORM_RELATIVE_HUMIDITY;
  static UniversalURI PLATFORM_ROLL_ANGLE;
  static UniversalURI PLATFORM_ROLL_RATE;
  static UniversalURI PLATFORM_RUDDER_ANGLE;
  static UniversalURI PLATFORM_SPEED_WRT_GROUND;
  static UniversalURI PLATFORM_SPEED_WRT_SEA_WATER;
  static UniversalURI PLATFORM_TEMPERATURE;
  static UniversalBlobURI PLATFORM_VELOCITY_WRT_GROUND;
  static UniversalBlobURI PLATFORM_VELOCITY_WRT_SEA_WATER;
  static UniversalURI PLATFORM_X_SEA_WATER_VELOCITY;
  static UniversalURI PLATFORM_X_VELOCITY_WRT_GROUND;
  static UniversalURI PLATFORM_X_VELOCITY_WRT_SEA_WATER;
  static UniversalURI PLATFORM_X_VELOCITY_CURRENT;
  static UniversalURI PLATFORM_Y_SEA_WATER_VELOCITY;
  static UniversalURI PLATFORM_Y_VELOCITY_WRT_GROUND;
  static UniversalURI PLATFORM_Y_VELOCITY_WRT_SEA_WATER;
  static UniversalURI PLATFORM_Y_VELOCITY_CURRENT;
  static UniversalURI PLATFORM_YAW_ANGLE;
  static UniversalURI PLATFORM_YAW_RATE;
  static UniversalURI PLATFORM_Z_SEA_WATER_VELOCITY;
  static UniversalURI PLATFORM_Z_VELOCITY_WRT_GROUND;
  static UniversalURI PLATFORM_Z_VELOCITY_WRT_SEA_WATER;
  static UniversalURI PLATFORM_Z_VELOCITY_CURRENT;
  static UniversalURI PROJECTION_X_COORDINATE;
  static UniversalURI PROJECTION_Y_COORDINATE;
  static UniversalURI PROJECTION_ZONE;
  static UniversalURI SEA_FLOOR_DEPTH_BELOW_GEOID;
  static UniversalURI SEA_WATER_DENSITY;
  static UniversalURI SEA_WATER_ELECTRICAL_CONDUCTIVITY;
  static UniversalURI SEA_WATER_POTENTIAL_DENSITY;
  static UniversalURI SEA_WATER_POTENTIAL_TEMPERATURE;
  static UniversalURI SEA_WATER_PRESSURE;
  static UniversalURI SEA_WATER_RHODAMINE;
  static UniversalURI SEA_WATER_SALINITY;
  static UniversalURI SEA_WATER_SIGMA_T;
  static UniversalURI SEA_WATER_SIGMA_THETA;
  static UniversalURI SEA_WATER_SPEED;
  static UniversalURI SEA_WATER_TEMPERATURE;
  static UniversalURI SPEED_OF_SOUND_IN_SEA_WATER;
  static UniversalURI SURFACE_EASTWARD_SEA_WATER_VELOCITY;
  static UniversalURI SURFACE_NORTHWARD_SEA_WATER_VELOCITY;
  static UniversalURI TIME;
  static UniversalURI TIME_FIX;
  static UniversalURI UPWARD_DERIVATIVE_OF_SEA_WATER_TEMPERATURE;
  static UniversalURI VOLUME_BACKWARDS_SCATTERING_COEFFICIENT_OF_RADIATIVE_FLUX_IN_SEA_WATER;

private:
  void enterRegisteredList();
};

// A universal with an array value: binary type MULTIVALUE, a blob type and dimensions.
class UniversalBlobURI : public UniversalURI {
public:
  // Registering, as UniversalURI(name, ...).
  UniversalBlobURI(const Str& name, const Unit& unit, BlobType blobType,
                   unsigned short dimension1 = 0, unsigned short dimension2 = 0,
                   unsigned short dimension3 = 0);
  // With the given code, not registered.
  UniversalBlobURI(unsigned short code, const Str& name, const Unit& unit, BlobType blobType,
                   unsigned short dimension1 = 0, unsigned short dimension2 = 0,
                   unsigned short dimension3 = 0);
};
