// BinaryLogReader: the decoder of a binary slate log. Each read() decodes one record against the
// reader's time base and clock correction, rejects times that cannot be true (before 1970, more
// than a month ahead of the clock, or coded against no time base; the time base is then
// forgotten, so the timed records up to the next start of cycle are rejected too), and hands what
// lies inside the time window, and while the named component runs, to the write engine. Every
// entry is deleted before read() returns; the syslog engine, when given, is drained after each
// call so that diagnostics appear at once.
//
// The times and the component name are kept by reference and must outlive the reader. The reader
// remembers the times of the first and the last entry it passed on (directory entries, which carry
// the time of their decoding, not of the log, are left out of both).
#pragma once

#include "format/LogReader.h"
#include "utils/Str.h"
#include "utils/Timespan.h"
#include "utils/Timestamp.h"

class LogEngine;
class LogEntry;
class Logger;

class BinaryLogReader : public LogReader {
public:
  // A window bound of Timestamp::NOT_SET_TIME, or an empty name, sets no limit; both engines may
  // be null.
  BinaryLogReader(Logger& logger, const Timestamp& startTime, const Timestamp& endTime,
                  const Str& whileRunningName, LogEngine* writeEngine, LogEngine* syslogEngine);
  ~BinaryLogReader() override;

  // Decodes one record: 1 when an entry was decoded (whether passed on or not), 0 otherwise, with
  // hasError() telling whether the bytes did not frame as a record or gave an impossible time.
  unsigned read() override;

  const Timespan& getTimeAdjust() const { return timeAdjust_; }
  void setTimeAdjust(const Timespan& timeAdjust) { timeAdjust_ = timeAdjust; }
  // Times of the first and last entries passed to the write engine; NOT_SET_TIME before.
  const Timestamp& getFirstTime() const { return firstTime_; }
  const Timestamp& getLastTime() const { return lastTime_; }
  const Timestamp& getTimeBase() const { return timeBase_; }

  // Seconds a time may lie ahead of the clock.
  static constexpr double MAX_SECONDS_AHEAD = 2628000.0;

private:
  // Looks the watched component's code up until it is known.
  void resolveWhileRunningCode();
  // Reports an impossible entry time and forgets the time base; false when that was needed.
  bool checkPlausible(const LogEntry& entry);
  // Whether `entry` is a run event of the watched component; `stops` tells a stop.
  bool isWatchedRunEvent(const LogEntry& entry, bool& stops) const;
  // Whether `entry` lies in the window and, with a component name, while the component runs.
  bool passesFilters(const LogEntry& entry) const;
  // Records the first and last times and hands `entry` to the write engine.
  void pass(LogEntry* entry);

  Timestamp timeBase_;
  Timespan timeAdjust_;
  Logger& sysLogger_;
  const Timestamp& startTime_;
  const Timestamp& endTime_;
  const Str& whileRunningName_;
  LogEngine* writeEngine_;   // not owned
  LogEngine* syslogEngine_;  // not owned
  Timestamp firstTime_;
  Timestamp lastTime_;
  unsigned short whileRunningCode_;
  bool running_;
};
