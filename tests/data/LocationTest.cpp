/*
 * Tests a latitude and longitude pair that is held in radians and converted from and to the
 * caller's unit. Distances are great-circle lengths in metres on a sphere of radius 6371000,
 * checked against known arcs in both directions. A missing coordinate is NaN and makes the
 * position, and distances computed from it, NaN as well. Element access reaches the same two
 * numbers by index, 0 for latitude and 1 for longitude.
 */
#include "data/Location.h"

#include <gtest/gtest.h>

#include <cmath>

#include "units/Units.h"

namespace {

const double PI = 3.141592653589793;
// The longest possible distance on the sphere, about 20015087 m.
const double HALF_CIRCUMFERENCE = PI * 6371000.0;

TEST(LocationTest, DefaultIsNaN) {
  Location location;
  EXPECT_TRUE(location.isNan());
  EXPECT_TRUE(std::isnan(location.getLat(Units::RADIAN)));
  EXPECT_TRUE(std::isnan(location.getLon(Units::RADIAN)));
}

TEST(LocationTest, HoldsRadiansAndConvertsOnTheWayOut) {
  Location scaled(Units::DEGREE, 36.8, -121.9, true);
  EXPECT_DOUBLE_EQ(36.8 * PI / 180, scaled.getLat(Units::RADIAN));
  EXPECT_DOUBLE_EQ(-121.9 * PI / 180, scaled.getLon(Units::RADIAN));
  EXPECT_DOUBLE_EQ(36.8, scaled.getLat(Units::DEGREE));
  EXPECT_DOUBLE_EQ(-121.9, scaled.getLon(Units::DEGREE));
  EXPECT_FALSE(scaled.isNan());

  // With false the numbers are taken as radians already, whatever unit is named.
  Location raw(Units::DEGREE, 0.5, 0.25, false);
  EXPECT_EQ(0.5, raw.getLat(Units::RADIAN));
  EXPECT_EQ(0.25, raw.getLon(Units::RADIAN));

  Location set;
  set.setLat(Units::DEGREE, 90.0);
  EXPECT_TRUE(set.isNan());  // the longitude is still NaN
  set.setLon(Units::DEGREE, 180.0);
  EXPECT_FALSE(set.isNan());
  EXPECT_DOUBLE_EQ(PI / 2, set.getLat(Units::RADIAN));
  EXPECT_DOUBLE_EQ(PI, set.getLon(Units::RADIAN));
}

TEST(LocationTest, Distances) {
  // One degree of arc is 6371000 * PI / 180 = 111194.93 m. The date line row has longitudes 359
  // degrees apart and still has to give the short way round.
  struct Row {
    const char* name;
    double lat1, lon1, lat2, lon2;  // degrees
    double meters;
    double tolerance;
  } rows[] = {
      {"one degree of longitude on the equator", 0, 0, 0, 1, 111194.9, 0.05},
      {"one degree of latitude", 10, 20, 11, 20, 111194.9, 0.05},
      {"same position", 36.8, -121.9, 36.8, -121.9, 0.0, 0.0},
      {"antipodes on the equator", 0, 0, 0, 180, HALF_CIRCUMFERENCE, 1e-6},
      {"pole to pole", 90, 0, -90, 0, HALF_CIRCUMFERENCE, 1e-6},
      {"across the date line", 0, 179.5, 0, -179.5, 111194.9, 0.05},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Location a(Units::DEGREE, row.lat1, row.lon1, true);
    Location b(Units::DEGREE, row.lat2, row.lon2, true);
    EXPECT_NEAR(row.meters, a.getDistance(b), row.tolerance);
    EXPECT_NEAR(row.meters, b.getDistance(a), row.tolerance);
    // This overload takes bare radians, hence the explicit unit on both getters.
    EXPECT_NEAR(row.meters, a.getDistance(b.getLat(Units::RADIAN), b.getLon(Units::RADIAN)),
                row.tolerance);
  }
}

TEST(LocationTest, NaNCoordinateGivesNaN) {
  Location fix(Units::DEGREE, 1.0, 2.0, true);
  Location unknown;
  EXPECT_TRUE(std::isnan(fix.getDistance(unknown)));
  EXPECT_TRUE(std::isnan(unknown.getDistance(fix)));
  // One NaN latitude is enough, even with a valid longitude.
  EXPECT_TRUE(std::isnan(fix.getDistance(std::nan(""), 0.0)));
}

// For nearly antipodal positions rounding can carry the haversine just past 1; the distance is
// then half the circumference, not NaN.
TEST(LocationTest, NearlyAntipodalPositionsGiveHalfTheCircumference) {
  // The latitudes are opposite and the longitudes differ by PI to within rounding, which is where
  // an inverse sine of slightly more than 1 would turn into NaN.
  double d = Location::GetDistance(-0.5808401390002622, 2.1510864381393553, 0.5808401390002622,
                                   5.292679091729148);
  EXPECT_FALSE(std::isnan(d));
  EXPECT_NEAR(HALF_CIRCUMFERENCE, d, 1e-3);
}

TEST(LocationTest, ConstantsAgree) {
  EXPECT_EQ(6371000.0, Location::EARTH_RADIUS);
  EXPECT_DOUBLE_EQ(1.0 / 6371000.0, Location::EARTH_RADIUS_INVERTED);
}

TEST(LocationTest, ElementAccess) {
  Location location(Units::RADIAN, 0.5, 1.5, false);
  I1D<double>& array = location;
  EXPECT_EQ(2u, array.size());
  double x = -1;
  EXPECT_TRUE(array.get(0, x));
  EXPECT_EQ(0.5, x);
  EXPECT_TRUE(array.get(1, x));
  EXPECT_EQ(1.5, x);
  EXPECT_FALSE(array.get(2, x));
  // An index past the end returns false and leaves the output as it was, here 1.5 from the call
  // before.
  EXPECT_EQ(1.5, x);
  EXPECT_TRUE(array.set(1, -0.25));
  EXPECT_EQ(-0.25, location.getLon(Units::RADIAN));
  EXPECT_FALSE(array.set(2, 9.0));
  EXPECT_EQ(0.5, location.getLat(Units::RADIAN));
}

TEST(LocationTest, CopiesKeepTheirOwnCoordinates) {
  Location original(Units::RADIAN, 0.1, 0.2, false);
  Location copy(original);
  Location assigned;
  assigned = original;
  original.setLat(Units::RADIAN, 0.9);
  EXPECT_EQ(0.1, copy.getLat(Units::RADIAN));
  EXPECT_EQ(0.1, assigned.getLat(Units::RADIAN));
  EXPECT_EQ(0.2, assigned.getLon(Units::RADIAN));
  copy.setLon(Units::RADIAN, 0.7);
  EXPECT_EQ(0.2, original.getLon(Units::RADIAN));
}

}  // namespace
