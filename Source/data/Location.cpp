/*
 * Keeps a coordinate pair in one two-element array that can be reached by index or through the
 * references lat_ and lon_, so a change made either way is seen by the other. Named access
 * converts through a Unit; get, set and the distance methods work on the stored numbers as they
 * are.
 */
#include "data/Location.h"

#include <cmath>
#include <limits>

#include "units/Unit.h"

namespace {

double Haversine(double angle) {
  const double half = std::sin(angle / 2);
  return half * half;
}

}  // namespace

constexpr double Location::EARTH_RADIUS;
constexpr double Location::EARTH_RADIUS_INVERTED;

Location::Location()
    : value_{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()},
      lat_(value_[0]),
      lon_(value_[1]) {}

Location::Location(const Unit& unit, const double& lat, const double& lon, bool scaleValue)
    : value_{scaleValue ? unit.getSI(lat) : lat, scaleValue ? unit.getSI(lon) : lon},
      lat_(value_[0]),
      lon_(value_[1]) {}

// The references must bind to this object's own array; a memberwise copy would leave them pointing
// into `other`.
Location::Location(const Location& other)
    : I1D<double>(other), value_{other.lat_, other.lon_}, lat_(value_[0]), lon_(value_[1]) {}

// References cannot be rebound, so assignment writes through them into value_.
Location& Location::operator=(const Location& other) {
  lat_ = other.lat_;
  lon_ = other.lon_;
  return *this;
}

bool Location::get(size_t index, double& out) const {
  if (index >= 2) return false;
  out = value_[index];
  return true;
}

bool Location::set(size_t index, const double& value) {
  if (index >= 2) return false;
  value_[index] = value;
  return true;
}

void Location::setLat(const Unit& unit, const double& lat) { lat_ = unit.getSI(lat); }

void Location::setLon(const Unit& unit, const double& lon) { lon_ = unit.getSI(lon); }

double Location::getLat(const Unit& unit) const { return unit.getScaled(lat_); }

double Location::getLon(const Unit& unit) const { return unit.getScaled(lon_); }

bool Location::isNan() const { return std::isnan(lat_) || std::isnan(lon_); }

double Location::getDistance(const Location& other) const {
  return GetDistance(lat_, lon_, other.lat_, other.lon_);
}

double Location::getDistance(const double& lat, const double& lon) const {
  return GetDistance(lat_, lon_, lat, lon);
}

double Location::GetDistance(double lat1, double lon1, double lat2, double lon2) {
  // For (0, 0) and (0, pi/2), `a` is 0.5, asin gives pi/4 and the result is about 10,007,543 m. A
  // NaN fails the comparison below and reaches the result.
  double a = Haversine(lat2 - lat1) + std::cos(lat1) * std::cos(lat2) * Haversine(lon2 - lon1);
  // Rounding can carry `a` just past 1 for nearly antipodal positions, where asin would give NaN.
  if (a > 1.0) a = 1.0;
  return std::asin(std::sqrt(a)) * (2 * EARTH_RADIUS);
}
