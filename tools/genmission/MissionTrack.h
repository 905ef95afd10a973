// MissionTrack: the motion of the simulated vehicle. Starting at a fixed origin at the surface it
// flies a lawn-mower survey (legs of legLength metres running east and west, stepping
// legSpacing metres north between them) while yo-yoing between minDepth and maxDepth, rises to
// the surface when told to, and drifts slowly while it is there. The motion is integrated in
// local east/north metres and reported as latitude and longitude in degrees. No randomness:
// sensor noise is the generator's business.
#pragma once

class MissionTrack {
public:
  enum Mode {
    DRIFT,   // at the surface (rises first when still submerged)
    SURVEY,  // follows the survey pattern, yo-yoing
    ASCEND,  // rises to the surface, holding course
  };

  static constexpr double ORIGIN_LATITUDE = 41.2;  // degrees
  static constexpr double ORIGIN_LONGITUDE = 2.4;  // degrees
  static constexpr double SURVEY_SPEED = 1.5;      // m/s through the water
  static constexpr double ASCENT_SPEED = 1.0;      // m/s horizontal while rising
  static constexpr double DRIFT_SPEED = 0.05;      // m/s at the surface
  static constexpr double VERTICAL_SPEED = 0.4;    // m/s up or down

  MissionTrack(double legLength, double legSpacing, double minDepth, double maxDepth);

  // Moves the vehicle on by `dt` seconds in `mode`.
  void step(double dt, Mode mode);

  double getLatitude() const;   // degrees north
  double getLongitude() const;  // degrees east
  double getDepth() const { return depth_; }     // metres, 0 at the surface
  double getHeading() const { return heading_; } // radians clockwise from north, 0 .. 2 pi
  double getPitch() const { return pitch_; }     // radians, nose up positive
  double getSpeed() const { return speed_; }     // m/s through the water
  // The number of survey legs completed so far.
  unsigned getLeg() const { return leg_; }
  bool atSurface() const { return depth_ <= 0.0; }
  // The rotation from the vehicle frame to the local north-east-down frame (no roll).
  void getOrientation(double matrix[3][3]) const;

private:
  // The survey's waypoint `index` in local metres; waypoint 0 is the origin.
  void waypoint(unsigned index, double& east, double& north) const;
  void survey(double dt);
  // Turns towards the point (no turn when already there).
  void headFor(double east, double north);
  void ascend(double dt, double horizontalSpeed);
  void moveAlongHeading(double dt);

  double legLength_;
  double legSpacing_;
  double minDepth_;
  double maxDepth_;
  double east_;      // metres east of the origin
  double north_;     // metres north of the origin
  double depth_;
  double heading_;
  double pitch_;
  double speed_;
  double diveDirection_;  // +1 descending, -1 climbing while surveying
  unsigned leg_;
};
