/*
 * Simulates one survey mission cycle by cycle and writes the log records it would leave behind.
 * run() divides the cycles among the output files and calls cycle(), which moves the track, fires
 * the scheduled events and then lets the sensor and component methods make their records. Those go
 * through data(), message() and the event writers, which take a time from nextTime(), hand an
 * entry to emit() and raise a counter in stats_. The methods share mode_, pumpStalled_,
 * lastValues_ and one random stream, so the order of calls, and of random draws, decides the bytes
 * written.
 */
#include "genmission/MissionGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/UniversalURI.h"
#include "io/FileOutStream.h"
#include "format/BinaryLogWriter.h"
#include "format/DataEntry.h"
#include "format/SyslogEntry.h"
#include "units/Units.h"
#include "io/CodedStr.h"
#include "utils/Timestamp.h"

namespace {

constexpr int64_t SECOND = 1000000;  // microseconds
constexpr double PI = 3.14159265358979323846;

// Spelled out again in the "Loaded mission" message of missionEvents(); change both together.
constexpr char SURVEY_NAME[] = "LawnMower Box A";
// Logged as configuration only. The sampling rate itself comes from every(SECOND) in cycle(), so
// changing this value alone would make the log contradict itself.
constexpr double CTD_INTERVAL = 1.0;   // seconds

// Times of the mission's events, in microseconds since its start.
struct Schedule {
  int64_t run;
  int64_t preempt;
  int64_t resume;
  int64_t stall;
  int64_t restart;
  int64_t stop;
};

// Places the events at fractions of the duration. A mission of 3600 s with 0.2 s cycles has them
// at 30, 1620, 1980, 2520, 2523 and 3240 s. With 1 s and 0.4 s cycles the last cycle is at 0.4 s,
// so the preemption and everything after it move there. The times never decrease from one field to
// the next, which is the order missionEvents() tests them in.
Schedule MakeSchedule(const MissionOptions& options) {
  const int64_t d = options.getDurationMicros();
  // Events beyond the last cycle happen in it, so that every mission has them all.
  const int64_t last =
      static_cast<int64_t>(options.getCycleCount() - 1) * options.getPeriodMicros();
  const auto at = [last](int64_t t) { return std::min(t, last); };
  const int64_t stall = d * 70 / 100;
  return Schedule{at(std::min(30 * SECOND, d / 10)), at(d * 45 / 100), at(d * 55 / 100),
                  at(stall),  at(stall + std::min(3 * SECOND, d / 50)), at(d * 90 / 100)};
}

// Needs a count that is not negative: a negative remainder would wrap when cast to unsigned.
Timestamp AtMicros(int64_t micros) {
  return Timestamp(static_cast<int>(micros / SECOND), static_cast<unsigned>(micros % SECOND));
}

int64_t MicrosOf(const Timestamp& time) {
  return static_cast<int64_t>(time.getTimeval().tv_sec) * SECOND + time.getTimeval().tv_usec;
}

}  // namespace

unsigned MissionStats::syslogRecords() const {
  unsigned total = 0;
  for (unsigned count : syslogBySeverity) total += count;
  return total;
}

// Each event written raises exactly one of these counters, so the sum counts none twice. A new
// kind of event needs its counter added here.
unsigned MissionStats::eventRecords() const {
  return cycles + accuracyEvents + stateEvents + loadEvents + runEvents + preemptEvents +
         stopEvents + failEvents;
}

// Element codes index lastValues_ directly, so its size must exceed the highest code in use.
// recordStep_ is 500 microseconds at a 0.2 s period and 100 at 0.01 s, so that a hundred records
// fit in the period. gpsAvailable_ starts false to make surfaceChanges() announce the GPS in the
// first cycle spent at the surface.
MissionGenerator::MissionGenerator(const MissionOptions& options)
    : options_(options), track_(LEG_LENGTH, LEG_SPACING, MIN_DEPTH, MAX_DEPTH), random_(SEED),
      fileBytes_(0), writeFailed_(false), cycleIndex_(0), cycleMicros_(0), cycleStart_(0),
      recordStep_(std::max<int64_t>(1, std::min<int64_t>(500, options.getPeriodMicros() / 100))),
      recordIndex_(0), mode_(MissionTrack::DRIFT), gpsAvailable_(false), pumpStalled_(false),
      gpsFailures_(0), lastFixMicros_(0), lastLeg_(0), ctdSamples_(0), satellites_(9),
      zeroOffset_(-42), lastValues_(UniversalURI::CATALOGUE_SIZE + Dir::ELEMENT_COUNT) {}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
MissionGenerator::~MissionGenerator() = default;

Str MissionGenerator::PieceName(const Str& output, unsigned index) {
  char number[16];
  std::snprintf(number, sizeof number, "%04u", index);
  Str name(output);
  name += number;
  return name;
}

bool MissionGenerator::run(Str& error) {
  // The companion is closed with closeFile() and not closePiece(), which keeps its size out of
  // stats_.bytes.
  if (options_.writeDir_) {
    Str name(options_.output_);
    name += ".dir";
    if (!openFile(name, error) || !closeFile(error)) return false;
    stats_.dirBytes = fileBytes_;
  }
  const unsigned cycles = options_.getCycleCount();
  const unsigned pieces = options_.split_ == 0 ? 1 : options_.split_;
  unsigned piece = 0;  // the next file to open
  for (unsigned k = 0; k < cycles; ++k) {
    // Spreads the cycles evenly: 10 cycles in 3 files start files at cycles 0, 3 and 6. There must
    // be no more files than cycles, as MissionOptions::Parse ensures; otherwise two files would
    // share a starting cycle and the later one would never be opened. The product is 64-bit
    // because 9999 files times millions of cycles overflows 32 bits.
    if (piece < pieces && k == static_cast<uint64_t>(piece) * cycles / pieces) {
      if (piece > 0 && !closePiece(error)) return false;
      const Str name =
          options_.split_ == 0 ? options_.output_ : PieceName(options_.output_, piece);
      if (!openFile(name, error)) return false;
      ++stats_.files;
      ++stats_.versionRecords;
      ++piece;
    }
    cycle(k);
  }
  return closePiece(error);
}

bool MissionGenerator::openFile(const Str& name, Str& error) {
  fileName_ = name;
  stream_.reset(new FileOutStream(name.cStr()));
  if (!stream_->isWritable()) {
    stream_.reset();
    error = Str("Cannot create ") += name;
    return false;
  }
  writer_.reset(new BinaryLogWriter(*stream_, true));
  fileBytes_ = writer_->writeHeader();
  // A header of 0 bytes counts as a failed write. It is only remembered here and reported by
  // closeFile().
  writeFailed_ = fileBytes_ == 0;
  // Cleared for each file, so that a split series does not add up the directory copies.
  stats_.directory = MissionDirectory::Counts();
  // Each file stands alone: the first record of every element in it carries its value.
  for (auto& last : lastValues_) last.reset();
  fileBytes_ += directory_.write(*writer_, stats_.directory);
  return true;
}

bool MissionGenerator::closeFile(Str& error) {
  // Flushes before asking for the position, then compares it with the bytes the writers reported,
  // so a short file is noticed even if no single write returned 0. The stream is closed whatever
  // the outcome.
  const bool ok = !writeFailed_ && stream_->flush() && stream_->tell() == fileBytes_;
  stream_->close();
  // The writer was built on the stream, so it goes first.
  writer_.reset();
  stream_.reset();
  if (!ok) error = Str("Error writing ") += fileName_;
  return ok;
}

bool MissionGenerator::closePiece(Str& error) {
  if (!closeFile(error)) return false;
  stats_.bytes += fileBytes_;
  return true;
}

// The track moves with the mode left by the previous cycle, so an event fired now steers the
// vehicle from the next cycle on. depthSensor() has to run before survey(), which looks up the
// logged depth. Jitter is added to the nominal time of this cycle, so it does not build up, and
// the schedule tests use cycleMicros_, which has none.
void MissionGenerator::cycle(unsigned index) {
  cycleIndex_ = index;
  cycleMicros_ = static_cast<int64_t>(index) * options_.getPeriodMicros();
  const int64_t jitter = index == 0 ? 0 : static_cast<int64_t>(random_.below(1500));
  cycleStart_ = MicrosOf(options_.start_) + cycleMicros_ + jitter;
  recordIndex_ = 0;
  emit(EventEntry(AtMicros(cycleStart_), EventEntry::NO_CODE, EventEntry::NO_CODE,
                  EventEntry::START_CYCLE, 0.0));
  ++stats_.cycles;
  if (index > 0) track_.step(options_.getPeriodMicros() / 1e6, mode_);
  if (mode_ == MissionTrack::ASCEND && track_.atSurface()) mode_ = MissionTrack::DRIFT;
  missionEvents();
  surfaceChanges();
  navigation();
  depthSensor();
  survey();
  if (every(SECOND)) ctd();
  if (track_.atSurface()) gps();
}

// The blocks are not exclusive: a short mission fires several in one cycle, and a mission of one
// cycle fires all of them. They therefore stand in mission order, and the last one to set mode_
// decides how the vehicle moves next.
void MissionGenerator::missionEvents() {
  const Schedule schedule = MakeSchedule(options_);
  if (cycleIndex_ == 0) {
    const Dir::Component loaded[] = {Dir::NAVIGATION, Dir::DEPTH_SENSOR, Dir::CTD, Dir::GPS,
                                     Dir::SURVEY};
    for (Dir::Component component : loaded) load(component, true);
    message(Dir::SUPERVISOR, Syslog::INFO, "Loaded mission Survey (LawnMower Box A)");
    state(Dir::DEPTH_SENSOR, directory_.getElementCode(Dir::DEPTH_DEPTH),
          EventEntry::DATA_STATE_CHANGE_VALID);
    state(Dir::DEPTH_SENSOR, directory_.getElementCode(Dir::DEPTH_DEPTH),
          EventEntry::DATA_STATE_CHANGE_SET_BEST);
    state(Dir::NAVIGATION, directory_.getElementCode(Dir::NAV_LATITUDE),
          EventEntry::DATA_STATE_CHANGE_SET_BEST);
    state(Dir::NAVIGATION, directory_.getElementCode(Dir::NAV_LONGITUDE),
          EventEntry::DATA_STATE_CHANGE_SET_BEST);
    data(Dir::CTD_READS_INTERVAL, directory_.number(Dir::CTD_READS_INTERVAL, CTD_INTERVAL));
    data(Dir::CTD_READS_PUMP, directory_.number(Dir::CTD_READS_PUMP, 1.0));
    data(Dir::SURVEY_READS_LEG_LENGTH, directory_.number(Dir::SURVEY_READS_LEG_LENGTH, LEG_LENGTH));
    data(Dir::SURVEY_READS_LEG_SPACING,
         directory_.number(Dir::SURVEY_READS_LEG_SPACING, LEG_SPACING));
    data(Dir::SURVEY_READS_MAX_DEPTH, directory_.number(Dir::SURVEY_READS_MAX_DEPTH, MAX_DEPTH));
    data(Dir::SURVEY_READS_NAME, directory_.text(Dir::SURVEY_READS_NAME, SURVEY_NAME));
  }
  if (reached(schedule.run)) {
    run(Dir::SURVEY, 1);
    message(Dir::SUPERVISOR, Syslog::INFO, "Started mission Survey");
    mode_ = MissionTrack::SURVEY;
  }
  if (reached(schedule.preempt)) {
    run(Dir::SURVEY, EventEntry::RUN_LOOP_PREEMPTED);
    message(Dir::SUPERVISOR, Syslog::IMPORTANT, "Preempting Survey: surfacing for a GPS fix");
    mode_ = MissionTrack::ASCEND;
  }
  if (reached(schedule.resume)) {
    run(Dir::SURVEY, 2);
    message(Dir::SUPERVISOR, Syslog::INFO, "Resumed mission Survey");
    mode_ = MissionTrack::SURVEY;
  }
  // ctd() runs later in the same cycle and follows the flag. At 3600 s and 0.2 s cycles the
  // samples at 2520, 2521 and 2522 s show the stall, and the one at 2523 s is normal again. The 12
  // mA in the message is the current ctd() logs meanwhile.
  if (reached(schedule.stall)) {
    pumpStalled_ = true;
    message(Dir::CTD, Syslog::ERROR, "Pump current low: 12 mA");
    state(Dir::CTD, directory_.getElementCode(Dir::CTD_TEMPERATURE),
          EventEntry::DATA_STATE_CHANGE_INVALID);
    fail(Dir::CTD, FailureMode::HARDWARE, 1);
    message(Dir::CTD, Syslog::FAULT, "Pump stalled");
    message(Dir::SUPERVISOR, Syslog::CRITICAL, "CTD failed (Hardware Fault), restarting it");
  }
  if (reached(schedule.restart)) {
    pumpStalled_ = false;
    state(Dir::CTD, directory_.getElementCode(Dir::CTD_TEMPERATURE),
          EventEntry::DATA_STATE_CHANGE_VALID);
    message(Dir::CTD, Syslog::INFO, "Pump restarted");
  }
  if (reached(schedule.stop)) {
    run(Dir::SURVEY, EventEntry::RUN_LOOP_STOPPED);
    message(Dir::SUPERVISOR, Syslog::INFO, "Stopped mission Survey");
    mode_ = MissionTrack::ASCEND;
  }
  // Stands last so that the unload follows the stop even when both fall in this cycle.
  if (cycleIndex_ + 1 == options_.getCycleCount()) {
    load(Dir::SURVEY, false);
    message(Dir::SUPERVISOR, Syslog::INFO, "Mission complete");
  }
}

// Logs only the transitions, by comparing the track with the state last reported. It runs before
// gps(), so the GPS is marked available ahead of its first position. Each loss raises the failure
// count passed on with the event.
void MissionGenerator::surfaceChanges() {
  if (track_.atSurface() == gpsAvailable_) return;
  gpsAvailable_ = track_.atSurface();
  const EventEntry::DataStateChange change = gpsAvailable_
                                                 ? EventEntry::DATA_STATE_CHANGE_AVAILABLE
                                                 : EventEntry::DATA_STATE_CHANGE_UNAVAILABLE;
  state(Dir::GPS, directory_.getElementCode(Dir::GPS_LATITUDE), change);
  state(Dir::GPS, directory_.getElementCode(Dir::GPS_LONGITUDE), change);
  if (!gpsAvailable_) {
    fail(Dir::GPS, FailureMode::COMMUNICATIONS, ++gpsFailures_);
    message(Dir::GPS, Syslog::DEBUG, "Lost GPS signal");
  }
}

void MissionGenerator::navigation() {
  // Near the surface the noise could make the depth negative, hence the floor at 0.
  const double depth = std::max(0.0, track_.getDepth() + random_.noise(0.05));
  data(Dir::NAV_WRITES_LATITUDE, directory_.number(Dir::NAV_WRITES_LATITUDE, track_.getLatitude()));
  data(Dir::NAV_WRITES_LONGITUDE,
       directory_.number(Dir::NAV_WRITES_LONGITUDE, track_.getLongitude()));
  data(Dir::NAV_WRITES_DEPTH, directory_.number(Dir::NAV_WRITES_DEPTH, depth));
  data(Dir::NAV_WRITES_HEADING, directory_.number(Dir::NAV_WRITES_HEADING, track_.getHeading()));
  data(Dir::NAV_WRITES_PITCH, directory_.number(Dir::NAV_WRITES_PITCH, track_.getPitch()));
  data(Dir::NAV_WRITES_SPEED, directory_.number(Dir::NAV_WRITES_SPEED, track_.getSpeed()));
  if (every(SECOND)) {
    double orientation[3][3];
    track_.getOrientation(orientation);
    data(Dir::NAV_WRITES_ORIENTATION, directory_.matrix(Dir::NAV_WRITES_ORIENTATION, orientation));
  }
  if (cycleIndex_ > 0 && every(10 * SECOND)) {
    // The error grows by 0.05 for each second since the last fix: 60 s without one gives 5.0.
    // gps() runs after this method, so a fix counts from the next cycle; at 10 s, with fixes every
    // 5 s, the last one is from 5 s and the error is 2.25.
    const double error = 2.0 + 0.05 * static_cast<double>(cycleMicros_ - lastFixMicros_) / SECOND;
    accuracy(Dir::NAVIGATION, Dir::NAV_LATITUDE, error);
    accuracy(Dir::NAVIGATION, Dir::NAV_LONGITUDE, error);
  }
  // Legs count from 0 and the text from 1. lastLeg_ starts at 0, so the first leg is not
  // announced.
  if (track_.getLeg() != lastLeg_) {
    lastLeg_ = track_.getLeg();
    char text[64];
    std::snprintf(text, sizeof text, "Leg %u started, heading %.1f deg", lastLeg_ + 1,
                  track_.getHeading() * 180.0 / PI);
    message(Dir::NAVIGATION, Syslog::INFO, text);
  }
}

void MissionGenerator::depthSensor() {
  const double depth = std::max(0.0, track_.getDepth() + random_.noise(0.01));
  // Derived from the noisy depth above, so that the two records agree: 50 m gives 50.38 before the
  // pressure's own noise.
  const double pressure = std::max(0.0, depth * 1.0076 + random_.noise(0.005));
  data(Dir::DEPTH_WRITES_DEPTH, directory_.number(Dir::DEPTH_WRITES_DEPTH, depth));
  data(Dir::DEPTH_WRITES_PRESSURE, directory_.number(Dir::DEPTH_WRITES_PRESSURE, pressure));
  // The sensor's zero offset in A/D counts, re-estimated now and then.
  if (random_.below(500) == 0) zeroOffset_ += random_.below(2) == 0 ? -1 : 1;
  data(Dir::DEPTH_WRITES_ZERO_OFFSET,
       directory_.number(Dir::DEPTH_WRITES_ZERO_OFFSET, zeroOffset_));
}

void MissionGenerator::survey() {
  // The Survey reads the latitude Navigation wrote in this cycle and the depth universal, whose
  // best source is the depth sensor.
  data(Dir::SURVEY_READS_LATITUDE,
       directory_.number(Dir::SURVEY_READS_LATITUDE, track_.getLatitude()));
  // The track's depth stands in when this file has no logged value for the element yet. The number
  // is copied out before data() is called, since data() may replace the object the pointer refers
  // to.
  const DataValue* depth = lastValues_[directory_.getElementCode(Dir::DEPTH_DEPTH)].get();
  double metres = track_.getDepth();
  if (depth != nullptr) depth->copyTo(Units::METER, metres);
  data(Dir::SURVEY_READS_DEPTH, directory_.number(Dir::SURVEY_READS_DEPTH, metres));
  data(Dir::SURVEY_WRITES_LEG, directory_.number(Dir::SURVEY_WRITES_LEG, track_.getLeg()));
  if (every(SECOND)) {
    // runEvents serves as a "has run before" flag: until the first loop starts the state stays
    // "Waiting", and later any mode but SURVEY means rising or floating.
    const char* state = "Waiting";
    if (mode_ == MissionTrack::SURVEY) {
      state = "Surveying";
    } else if (stats_.runEvents > 0) {
      state = track_.atSurface() ? "AtSurface" : "Ascending";
    }
    data(Dir::SURVEY_WRITES_STATE, directory_.text(Dir::SURVEY_WRITES_STATE, state));
  }
}

void MissionGenerator::ctd() {
  const double depth = track_.getDepth();
  // Falls from 18 at the surface towards 13 in deep water; at 30 m it is about 14.84 before noise.
  const double temperature = 18.0 - 5.0 * (1.0 - std::exp(-depth / 30.0)) + random_.noise(0.01);
  const double salinity = 37.9 + 0.3 * depth / 100.0 + random_.noise(0.002);
  const double conductivity =
      4.2914 * (salinity / 35.0) * (1.0 + 0.021 * (temperature - 15.0)) + random_.noise(0.0005);
  // A stalled pump draws no noise, so the stall also shifts the random numbers of everything that
  // follows.
  const double current = pumpStalled_ ? 12.0 : 62.0 + random_.noise(0.8);
  ++ctdSamples_;
  data(Dir::CTD_WRITES_TEMPERATURE, directory_.number(Dir::CTD_WRITES_TEMPERATURE, temperature));
  data(Dir::CTD_WRITES_CONDUCTIVITY,
       directory_.number(Dir::CTD_WRITES_CONDUCTIVITY, conductivity));
  data(Dir::CTD_WRITES_SALINITY, directory_.number(Dir::CTD_WRITES_SALINITY, salinity));
  data(Dir::CTD_WRITES_SAMPLES, directory_.number(Dir::CTD_WRITES_SAMPLES, ctdSamples_));
  data(Dir::CTD_WRITES_PUMP_CURRENT, directory_.number(Dir::CTD_WRITES_PUMP_CURRENT, current));
  data(Dir::CTD_WRITES_STATUS,
       directory_.text(Dir::CTD_WRITES_STATUS, pumpStalled_ ? "PumpStalled" : "Sampling"));
  // Packs the readings as scaled whole numbers: temperature 14.84 becomes 21484, conductivity
  // 4.2914 becomes 34291, a depth of 30 m 3000 and a current of 12 mA 120.
  const double frame[4] = {std::round(20000.0 + temperature * 100.0),
                           std::round(30000.0 + conductivity * 1000.0),
                           std::round(depth * 100.0), std::round(current * 10.0)};
  data(Dir::CTD_WRITES_RAW_FRAME, directory_.array(Dir::CTD_WRITES_RAW_FRAME, frame, 4));
  // cycle() calls this method only at a new second, and a new multiple of 10 s is also a new
  // second, so no message is missed.
  if (every(10 * SECOND)) {
    char text[48];
    std::snprintf(text, sizeof text, "Stored sample %u", ctdSamples_);
    message(Dir::CTD, Syslog::DEBUG, text);
  }
}

void MissionGenerator::gps() {
  if (!every(SECOND)) return;
  // A fix within a couple of metres of the true position.
  const double metresPerDegree = 111195.0;
  const double latitude = track_.getLatitude() + random_.noise(1.5) / metresPerDegree;
  // A degree of longitude shrinks with the cosine of the latitude, so the same metres make more
  // degrees: twice as many at 60 degrees.
  const double longitude =
      track_.getLongitude() +
      random_.noise(1.5) / (metresPerDegree * std::cos(track_.getLatitude() * PI / 180.0));
  if (random_.below(10) == 0) satellites_ = 8 + static_cast<unsigned>(random_.below(4));
  // Takes a record slot for the fix itself, so the records below are stamped later than the time
  // they report. The lag turns vehicle time into GPS time: 10.000600 s becomes 10.250600 s and is
  // cut to 10250 ms.
  const Timestamp when = nextTime();
  const int64_t gpsMillis = (MicrosOf(when) + CLOCK_LAG_MICROS) / 1000;
  data(Dir::GPS_WRITES_LATITUDE, directory_.number(Dir::GPS_WRITES_LATITUDE, latitude));
  data(Dir::GPS_WRITES_LONGITUDE, directory_.number(Dir::GPS_WRITES_LONGITUDE, longitude));
  data(Dir::GPS_WRITES_TIME, directory_.number(Dir::GPS_WRITES_TIME, gpsMillis / 1000.0));
  data(Dir::GPS_WRITES_SATELLITES, directory_.number(Dir::GPS_WRITES_SATELLITES, satellites_));
  const double location[2] = {latitude, longitude};
  data(Dir::GPS_WRITES_LOCATION, directory_.array(Dir::GPS_WRITES_LOCATION, location, 2));
  if (cycleIndex_ > 0 && every(5 * SECOND)) {
    char text[64];
    // The milliseconds are padded to three digits; without that, 50 ms would read as .50 and not
    // .050.
    std::snprintf(text, sizeof text, "%s%lld.%03lld", SyslogEntry::GPS_FIX_PREFIX,
                  static_cast<long long>(gpsMillis / 1000),
                  static_cast<long long>(gpsMillis % 1000));
    message(Dir::GPS, Syslog::INFO, text);
    ++stats_.gpsFixes;
    lastFixMicros_ = cycleMicros_;
  }
}

// Tests the window from just after the previous cycle up to this one, so an event fires once: with
// 0.2 s cycles, 0.5 s is reached in the cycle at 0.6 s. Cycle 0 has no predecessor and takes only
// times up to 0.
bool MissionGenerator::reached(int64_t micros) const {
  if (cycleIndex_ == 0) return micros <= 0;
  return micros <= cycleMicros_ && micros > cycleMicros_ - options_.getPeriodMicros();
}

// Compares how many whole intervals had passed at this cycle and at the previous one. With 0.3 s
// cycles and 1 s, it holds at 1.2 s, where the count goes from 0 to 1. Periods as long as the
// interval or longer make it true in each cycle.
bool MissionGenerator::every(int64_t intervalMicros) const {
  if (cycleIndex_ == 0) return true;
  const int64_t previous = cycleMicros_ - options_.getPeriodMicros();
  return cycleMicros_ / intervalMicros != previous / intervalMicros;
}

// Counts before it multiplies, so the first record comes one step after the start-of-cycle event,
// which uses cycleStart_ itself.
Timestamp MissionGenerator::nextTime() {
  ++recordIndex_;
  return AtMicros(cycleStart_ + static_cast<int64_t>(recordIndex_) * recordStep_);
}

// A failed write does not stop the mission; the flag makes closeFile() report it at the end of the
// file.
void MissionGenerator::emit(const LogEntry& entry) {
  const unsigned bytes = writer_->write(&entry, nullptr);
  if (bytes == 0) writeFailed_ = true;
  fileBytes_ += bytes;
}

void MissionGenerator::data(Dir::Accessor accessor, DataValue* value) {
  if (value == nullptr) return;  // a number asked of a text accessor: nothing to log
  DataAccess* access = directory_.getAccess(accessor);
  // The slot belongs to the element and not to the accessor, so a reader logging what a writer has
  // just logged counts as unchanged. It is updated only on a change, with a copy, since the value
  // itself goes to the entry.
  std::unique_ptr<DataValue>& last = lastValues_[access->getElementCode()];
  const bool changed = last == nullptr || !last->equals(*value);
  if (changed) last.reset(value->copy());
  const bool best = directory_.isBest(accessor);
  const DataEntry entry(access, value, nextTime(), best, changed);
  emit(entry);
  ++stats_.dataRecords;
  if (changed) ++stats_.dataWithValue;
  if (best) ++stats_.dataBest;
  if (access->getAccessorType() == DataAccessor::DATA_READER) ++stats_.dataReads;
}

void MissionGenerator::message(Dir::Component facility, Syslog::Severity severity,
                               const char* text) {
  emit(SyslogEntry(Str(text), severity, directory_.getName(facility), nextTime()));
  // Dividing by 4 maps the severity to one of six counters; a severity of 24 or more would write
  // past the array.
  ++stats_.syslogBySeverity[severity / 4];
}

void MissionGenerator::accuracy(Dir::Component actor, Dir::Element element, double value) {
  emit(EventEntry(nextTime(), directory_.getNameCode(actor), directory_.getElementCode(element),
                  EventEntry::SET_DATA_ACCURACY, value));
  ++stats_.accuracyEvents;
}

void MissionGenerator::state(Dir::Component actor, unsigned short elementCode,
                             EventEntry::DataStateChange change) {
  emit(EventEntry(nextTime(), directory_.getNameCode(actor), elementCode, change, 0.0));
  ++stats_.stateEvents;
}

// Two special loop values mark preemption and stop. Any other number is a started loop and raises
// runEvents, which survey() relies on.
void MissionGenerator::run(Dir::Component actor, int loop) {
  emit(EventEntry(nextTime(), directory_.getNameCode(actor), loop));
  if (loop == EventEntry::RUN_LOOP_PREEMPTED) {
    ++stats_.preemptEvents;
  } else if (loop == EventEntry::RUN_LOOP_STOPPED) {
    ++stats_.stopEvents;
  } else {
    ++stats_.runEvents;
  }
}

void MissionGenerator::load(Dir::Component actor, bool loaded) {
  // The bool sets this call apart from the one in run(), which passes an int in the same place;
  // keep the type.
  emit(EventEntry(nextTime(), directory_.getNameCode(actor), loaded));
  ++stats_.loadEvents;
}

void MissionGenerator::fail(Dir::Component actor, FailureMode::FailType mode, int count) {
  emit(EventEntry(nextTime(), directory_.getNameCode(actor), mode, count));
  ++stats_.failEvents;
}
