// KmlLogWriter: the vehicle's track as a KML document for map viewers: a "start" point, the
// trajectory as line strings, one point per syslog message styled by its severity, and an "end"
// point. The full form (-k) gives depth as altitude and time stamps, and its file is packed into
// a ".kmz" by the file writer's encoder; the simple form (-K) is two-dimensional, keeps fewer
// points and no time stamps.
//
// The driver puts an interpolating table or an approximation writer in front of it to thin the
// positions (with the variables, units and errors of GetKmlArgs, GetKmlUnits and GetKmlErrors),
// wraps it in a FileLogWriter and selects data, cycle starts and syslog messages with its rule.
// The writer itself reads only the best values of the universal latitude, longitude and depth,
// cycle starts (each may add a point where the position changed) and syslog messages (kept until
// 200 are pending, then written out as points). Its memory stays flat whatever the log's length.
#pragma once

#include "dispatch/LogWriter.h"
#include "dispatch/Syslog.h"
#include "data/Location.h"
#include "utils/FlexArray.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

class DataEntry;
class SyslogEntry;

class KmlLogWriter : public LogWriter {
public:
  // One pending message point: when, where (the point text of the position at the time), how
  // severe, and its text.
  class SyslogItem {
  public:
    SyslogItem(const Timestamp& timestamp, const char* coordinates, Syslog::Severity severity,
               const Str& message);

    Timestamp timestamp_;
    Str coordinates_;
    Syslog::Severity severity_;
    Str message_;
  };

  // The variables the driver thins in front of the writer, their units and approximation errors
  // (in the SI base units: metres and radians): depth, latitude, longitude.
  static char* KmlArgs_[3];
  static char* KmlUnits_[3];
  static float KmlErrors_[3];
  // The whole table, or for the simple form (no depth) the table from its second entry on.
  static char** GetKmlArgs(bool simple);
  static char** GetKmlUnits(bool simple);
  static float* GetKmlErrors(bool simple);
  // Latitude 0, longitude 0: positions within 100 m of it are no fix.
  static const Location ZERO_LOCATION;

  // `vehicleName` names the document; the driver passes `emitTimestamps` and `doDepth` both true
  // for the full form and both false for the simple one.
  KmlLogWriter(Str vehicleName, bool emitTimestamps, bool doDepth);
  ~KmlLogWriter() override;

  // The line colour, "aabbggrr" in hexadecimal; "ff0055ff" unless set. Not copied.
  void setColor(const char* color) { color_ = color; }

  // The document's opening and its styles, once; the bytes written.
  unsigned writeHeader() override;
  // Takes a position value, or emits a point for a cycle start or a message; the bytes written.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // The pending messages, the end point and the document's closing, once; the bytes written.
  unsigned writeFooter() override;
  // The next input's directory may number the universals anew.
  void resetInputs() override;
  // Closes the trajectory, writes the pending message points and, with `latestCoordinates`,
  // opens a new trajectory starting there; the bytes written.
  unsigned writeSyslogItems(const char* latestCoordinates);

private:
  // Files a best latitude, longitude or depth value.
  void takePosition(const DataEntry* entry);
  // The slate's codes of the universal latitude, longitude and depth, looked up again whenever
  // the directory has grown or the input changed.
  void lookUpUniversals();
  // The start or end placemark at the current position.
  unsigned writeEndPoint(const char* name, const char* style, const char* coordinates);
  unsigned openTrajectory();
  unsigned closeTrajectory();
  unsigned writeSyslogItem(const SyslogItem& item);
  // The point text of the current position into `buffer` (POINT_TEXT_SIZE bytes).
  void pointText(char* buffer) const;
  // The time text of `when` without decimals.
  static Str TimeText(const Timestamp& when);
  // Writes `text` (its whole length); the bytes written.
  unsigned put(const char* text);
  unsigned put(const Str& text);

  static constexpr int POINT_TEXT_SIZE = 256;

  Str vehicleName_;
  FlexArray<SyslogItem*> syslogItems_;  // pending message points, owned
  bool emitTimestamps_;                 // full form: time stamps on the points
  bool doDepth_;                        // full form: depth as altitude
  bool haveFirstLocation_;              // a position more than 100 m from 0, 0 was seen
  bool haveFirstDepth_;
  bool haveNewLatitude_;                // changed since the last point written
  bool haveNewLongitude_;
  bool haveNewDepth_;
  bool started_;                        // the start point and a trajectory are written
  Timestamp lastTimestamp_;
  Timestamp currentTimestamp_;          // time of the last position value
  unsigned lineCount_;                  // points and message items emitted
  Location location_;                   // the current position
  double lastLatitude_;                 // radians of the last accepted change
  double lastLongitude_;
  double depth_;                        // metres
  const char* color_;                   // the line colour, not owned
  unsigned short latitudeCode_;         // the universals' codes in the current directory
  unsigned short longitudeCode_;
  unsigned short depthCode_;
  bool universalsKnown_;                // the codes are those of the current directory
  unsigned slateElementURICount_;       // the slate's count when they were looked up
};
