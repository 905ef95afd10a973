// MissionGenerator: writes a synthetic but realistic binary slate log of one survey mission, for
// trying out and testing the converter without a vehicle. Every record is made by the system's
// own entry classes and written by a BinaryLogWriter, so the bytes are those a vehicle writes.
//
// The mission (times as fractions of the duration D):
//   0            components loaded, configuration read, vehicle at the surface with GPS
//   min(30 s, D/10)  the Survey component runs (loop 1): lawn-mower legs, yo-yo 5 .. 90 m
//   0.45 D       Survey preempted: the vehicle rises for a GPS fix
//   0.55 D       Survey runs again (loop 2)
//   0.70 D       the CTD pump stalls (error, fault, failure event) and restarts a little later
//   0.90 D       Survey stopped: the vehicle rises and drifts at the surface
//   last cycle   Survey unloaded
// Every control cycle starts with a start-of-cycle event; navigation, depth and the Survey's
// reads are logged every cycle, the CTD and (at the surface) the GPS once a second, GPS fixes
// ("GPS fix at: ") every 5 s at the surface, position accuracy every 10 s. The vehicle clock is
// 0.25 s behind GPS time, which the fixes reveal. Values that did not change since the last
// record of their element are logged without a value.
//
// The output is deterministic: a fixed seed drives the noise and the cycle jitter, and the
// options fix the start time, so the same options give the same bytes. Split into a numbered
// series, each file starts with the version record and the whole directory and holds whole
// cycles; the optional ".dir" companion holds the version record and the directory only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "genmission/MissionDirectory.h"
#include "genmission/MissionOptions.h"
#include "genmission/MissionRandom.h"
#include "genmission/MissionTrack.h"
#include "format/EventEntry.h"
#include "format/FailureMode.h"
#include "dispatch/Syslog.h"
#include "utils/Str.h"

class BinaryLogWriter;
class DataValue;
class FileOutStream;
class LogEntry;
class Timestamp;

// What a generator run wrote.
struct MissionStats {
  unsigned files = 0;             // log files (the ".dir" companion not counted)
  size_t bytes = 0;               // bytes of the log files
  size_t dirBytes = 0;            // bytes of the ".dir" companion, 0 without one
  unsigned cycles = 0;            // start-of-cycle events
  unsigned versionRecords = 0;    // one per log file
  MissionDirectory::Counts directory;  // records of one copy of the directory
  unsigned dataRecords = 0;
  unsigned dataWithValue = 0;     // records that carry a value (the rest repeat the last one)
  unsigned dataBest = 0;          // records marked as the best source of their universal
  unsigned dataReads = 0;         // records of readers
  unsigned accuracyEvents = 0;
  unsigned stateEvents = 0;
  unsigned loadEvents = 0;        // loaded and unloaded
  unsigned runEvents = 0;         // run loops started
  unsigned preemptEvents = 0;
  unsigned stopEvents = 0;
  unsigned failEvents = 0;
  unsigned syslogBySeverity[6] = {};  // DEBUG, INFO, ERROR, IMPORTANT, CRITICAL, FAULT
  unsigned gpsFixes = 0;          // "GPS fix at: " messages, counted among the INFO ones

  unsigned syslogRecords() const;
  unsigned eventRecords() const;  // cycle starts included
};

class MissionGenerator {
public:
  // The vehicle clock's lag behind GPS time, in microseconds.
  static constexpr int64_t CLOCK_LAG_MICROS = 250000;
  static constexpr uint64_t SEED = 20240514;
  // The survey as the Survey component is configured: legs and depth band, in metres.
  static constexpr double LEG_LENGTH = 600.0;
  static constexpr double LEG_SPACING = 100.0;
  static constexpr double MIN_DEPTH = 5.0;
  static constexpr double MAX_DEPTH = 90.0;

  explicit MissionGenerator(const MissionOptions& options);
  ~MissionGenerator();
  MissionGenerator(const MissionGenerator&) = delete;
  MissionGenerator& operator=(const MissionGenerator&) = delete;

  // Writes the mission. False, with `error` set, when a file cannot be created or written; the
  // files written so far are left as they are. Runs once.
  bool run(Str& error);
  const MissionStats& getStats() const { return stats_; }

  // The name of file `index` of a numbered series: `output` followed by four digits.
  static Str PieceName(const Str& output, unsigned index);

private:
  using Dir = MissionDirectory;

  // Files: openFile creates one and writes the version record and the directory; closeFile
  // checks that every byte reached it; closePiece closes a log file and counts its bytes.
  bool openFile(const Str& name, Str& error);
  bool closeFile(Str& error);
  bool closePiece(Str& error);

  // One control cycle: its events, then its data and messages.
  void cycle(unsigned index);
  void missionEvents();
  void surfaceChanges();
  void navigation();
  void depthSensor();
  void survey();
  void ctd();
  void gps();

  // Schedule tests against the current cycle: whether the cycle is the first at or after
  // `micros` into the mission, and whether it is the first in a new multiple of `interval`.
  bool reached(int64_t micros) const;
  bool every(int64_t intervalMicros) const;
  // The time of the next record of the cycle.
  Timestamp nextTime();

  // Record writers; each counts what it wrote.
  void emit(const LogEntry& entry);
  void data(Dir::Accessor accessor, DataValue* value);
  void message(Dir::Component facility, Syslog::Severity severity, const char* text);
  void accuracy(Dir::Component actor, Dir::Element element, double value);
  void state(Dir::Component actor, unsigned short elementCode, EventEntry::DataStateChange change);
  void run(Dir::Component actor, int loop);
  void load(Dir::Component actor, bool loaded);
  void fail(Dir::Component actor, FailureMode::FailType mode, int count);

  const MissionOptions options_;
  MissionDirectory directory_;
  MissionTrack track_;
  MissionRandom random_;
  MissionStats stats_;

  // The file being written.
  std::unique_ptr<FileOutStream> stream_;
  std::unique_ptr<BinaryLogWriter> writer_;
  Str fileName_;
  size_t fileBytes_;
  bool writeFailed_;

  // The cycle being written.
  unsigned cycleIndex_;
  int64_t cycleMicros_;   // since the mission start, without jitter
  int64_t cycleStart_;    // absolute microseconds since the epoch
  int64_t recordStep_;    // microseconds between the records of a cycle
  unsigned recordIndex_;

  // Mission state.
  MissionTrack::Mode mode_;
  bool gpsAvailable_;
  bool pumpStalled_;
  int gpsFailures_;
  int64_t lastFixMicros_;
  unsigned lastLeg_;
  unsigned ctdSamples_;
  unsigned satellites_;
  int zeroOffset_;
  // The last value logged for each element code, to log unchanged values without a value.
  std::vector<std::unique_ptr<DataValue>> lastValues_;
};
