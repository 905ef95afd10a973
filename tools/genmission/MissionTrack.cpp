/*
 * Integrates the vehicle's position, depth and attitude one time step at a time in flat local
 * metres, converting to degrees only when read. Each step picks surveying, rising or drifting, and
 * each of these sets the speed before moving along the heading, since the move reads both. The
 * heading changes only while surveying, so rising and drifting keep the last survey course.
 */
#include "genmission/MissionTrack.h"

#include <cmath>

namespace {

constexpr double EARTH_RADIUS = 6371000.0;  // metres
constexpr double PI = 3.14159265358979323846;
constexpr double DEGREES_PER_RADIAN = 180.0 / PI;

}  // namespace

MissionTrack::MissionTrack(double legLength, double legSpacing, double minDepth, double maxDepth)
    : legLength_(legLength), legSpacing_(legSpacing), minDepth_(minDepth), maxDepth_(maxDepth),
      east_(0.0), north_(0.0), depth_(0.0), heading_(PI / 2), pitch_(0.0), speed_(0.0),
      diveDirection_(1.0), leg_(0) {}

// DRIFT while still submerged takes the ascent branch, so drifting begins only once depth reaches
// 0.
void MissionTrack::step(double dt, Mode mode) {
  if (mode == SURVEY) {
    survey(dt);
  } else if (mode == ASCEND || !atSurface()) {
    ascend(dt, ASCENT_SPEED);
  } else {
    speed_ = DRIFT_SPEED;
    pitch_ = 0.0;
    diveDirection_ = 1.0;
    moveAlongHeading(dt);
  }
}

double MissionTrack::getLatitude() const {
  return ORIGIN_LATITUDE + north_ / EARTH_RADIUS * DEGREES_PER_RADIAN;
}

double MissionTrack::getLongitude() const {
  // Meridians converge away from the equator, so a degree of longitude is shorter by
  // cos(latitude). Using the origin's latitude keeps the scale constant.
  const double scale = EARTH_RADIUS * std::cos(ORIGIN_LATITUDE / DEGREES_PER_RADIAN);
  return ORIGIN_LONGITUDE + east_ / scale * DEGREES_PER_RADIAN;
}

void MissionTrack::getOrientation(double matrix[3][3]) const {
  // Yaw about down, then pitch about the vehicle's starboard axis.
  const double cy = std::cos(heading_), sy = std::sin(heading_);
  const double cp = std::cos(pitch_), sp = std::sin(pitch_);
  matrix[0][0] = cy * cp;
  matrix[0][1] = -sy;
  matrix[0][2] = cy * sp;
  matrix[1][0] = sy * cp;
  matrix[1][1] = cy;
  matrix[1][2] = sy * sp;
  matrix[2][0] = -sp;
  matrix[2][1] = 0.0;
  matrix[2][2] = cp;
}

void MissionTrack::waypoint(unsigned index, double& east, double& north) const {
  if (index == 0) {
    east = 0.0;
    north = 0.0;
  } else if (index % 2 == 1) {
    // The end of a leg along row (index - 1) / 2; even rows run east, odd rows west.
    const unsigned row = (index - 1) / 2;
    east = row % 2 == 0 ? legLength_ : 0.0;
    north = row * legSpacing_;
  } else {
    // The step north to the start of the next row.
    const unsigned row = index / 2;
    east = (row - 1) % 2 == 0 ? legLength_ : 0.0;
    north = row * legSpacing_;
  }
}

void MissionTrack::survey(double dt) {
  speed_ = SURVEY_SPEED;
  double east = 0.0, north = 0.0;
  // leg_ is the index of the last waypoint reached, so the target is the one after it.
  waypoint(leg_ + 1, east, north);
  headFor(east, north);
  const double de = east - east_, dn = north - north_;
  // Compares squared distances. Snapping to the waypoint prevents overshoot; the rest of the
  // step's travel is dropped.
  if (de * de + dn * dn <= speed_ * dt * speed_ * dt) {
    // The waypoint is reached within this step: turn for the next one.
    east_ = east;
    north_ = north;
    ++leg_;
    waypoint(leg_ + 1, east, north);
    headFor(east, north);
  } else {
    moveAlongHeading(dt);
  }
  depth_ += diveDirection_ * VERTICAL_SPEED * dt;
  if (depth_ >= maxDepth_) {
    depth_ = maxDepth_;
    // Reversed before the pitch is computed below, so the nose already points up on this step.
    diveDirection_ = -1.0;
  } else if (depth_ <= minDepth_ && diveDirection_ < 0.0) {
    // The direction test lets a dive from the surface pass through depths above minDepth_ without
    // jumping to it.
    depth_ = minDepth_;
    diveDirection_ = 1.0;
  }
  pitch_ = -std::atan2(diveDirection_ * VERTICAL_SPEED, speed_);
}

void MissionTrack::headFor(double east, double north) {
  const double de = east - east_, dn = north - north_;
  if (de == 0.0 && dn == 0.0) return;
  // East comes first so that angles run clockwise from north: due west gives -pi/2, stored as 3
  // pi/2.
  heading_ = std::atan2(de, dn);
  if (heading_ < 0.0) heading_ += 2 * PI;
}

void MissionTrack::ascend(double dt, double horizontalSpeed) {
  speed_ = horizontalSpeed;
  moveAlongHeading(dt);
  depth_ -= VERTICAL_SPEED * dt;
  if (depth_ <= 0.0) {
    depth_ = 0.0;
    pitch_ = 0.0;
  } else {
    pitch_ = std::atan2(VERTICAL_SPEED, speed_);
  }
  // The next survey step then starts by diving, even if the ascent interrupted a climb.
  diveDirection_ = 1.0;
}

void MissionTrack::moveAlongHeading(double dt) {
  east_ += std::sin(heading_) * speed_ * dt;
  north_ += std::cos(heading_) * speed_ * dt;
}
