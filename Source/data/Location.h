// A geographic position: latitude and longitude held in radians (the base unit of angles) and
// converted on the way in and out through any angle unit. Gives the great-circle (haversine)
// distance between two positions on a spherical Earth, which the KML track uses to recognise its
// first valid fix. Element 0 is the latitude, element 1 the longitude.
#pragma once

#include "data/I1D.h"

class Unit;

class Location : public I1D<double> {
public:
  static constexpr double EARTH_RADIUS = 6371000.0;                       // meters
  static constexpr double EARTH_RADIUS_INVERTED = 1.5696123057604772e-07;  // 1 / EARTH_RADIUS

  // Both coordinates NaN.
  Location();
  // Holds unit.getSI of each coordinate when `scaleValue` (degrees become radians), else the
  // numbers as given.
  Location(const Unit& unit, const double& lat, const double& lon, bool scaleValue);
  Location(const Location& other);
  Location& operator=(const Location& other);
  ~Location() override = default;

  size_t size() const override { return 2; }
  bool get(size_t index, double& out) const override;
  bool set(size_t index, const double& value) override;

  // Store a coordinate given in `unit`.
  void setLat(const Unit& unit, const double& lat);
  void setLon(const Unit& unit, const double& lon);
  // A coordinate in `unit`.
  double getLat(const Unit& unit) const;
  double getLon(const Unit& unit) const;
  // Either coordinate is NaN.
  bool isNan() const;

  // Meters to `other`, or to the position (lat, lon) given in radians; NaN when a coordinate is
  // NaN.
  double getDistance(const Location& other) const;
  double getDistance(const double& lat, const double& lon) const;

  // Haversine great-circle distance in meters between two positions given in radians.
  static double GetDistance(double lat1, double lon1, double lat2, double lon2);

private:
  double value_[2];  // latitude, longitude in radians
  double& lat_;      // value_[0]
  double& lon_;      // value_[1]
};
