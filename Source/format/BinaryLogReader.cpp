/*
 * Decodes a binary log one record per read() call, checks its time, applies the time window and
 * the optional "while running" condition, and hands what passes to the write engine. The time base
 * lives across calls: the decoder receives it for each record, and an implausible time unsets it.
 * The running state also carries over, switched by the run events of the watched name. The caller
 * repeats read() and must look at the error state as well as the result, since 0 is returned both
 * at the end and for a rejected record.
 */
#include "format/BinaryLogReader.h"

#include "data/Slate.h"
#include "io/InStream.h"
#include "format/EventEntry.h"
#include "dispatch/LogEngine.h"
#include "format/LogEntry.h"
#include "dispatch/Logger.h"
#include "io/CodedStr.h"

BinaryLogReader::BinaryLogReader(Logger& logger, const Timestamp& startTime,
                                 const Timestamp& endTime, const Str& whileRunningName,
                                 LogEngine* writeEngine, LogEngine* syslogEngine)
    : timeBase_(Timestamp::NOT_SET_TIME), timeAdjust_(Timespan::ZERO_TIMESPAN),
      sysLogger_(logger), startTime_(startTime), endTime_(endTime),
      whileRunningName_(whileRunningName), writeEngine_(writeEngine),
      syslogEngine_(syslogEngine), firstTime_(Timestamp::NOT_SET_TIME),
      lastTime_(Timestamp::NOT_SET_TIME), whileRunningCode_(EventEntry::NO_CODE),
      running_(false) {}

BinaryLogReader::~BinaryLogReader() = default;

unsigned BinaryLogReader::read() {
  setError(false);
  if (logStream_ == nullptr || logStream_->atEnd()) return 0;
  // Tried again on each call until the name is found, because the slate may not know it yet.
  if (whileRunningName_.length() > 0) resolveWhileRunningCode();

  bool error = false;
  LogEntry* entry = LogEntry::Read(timeBase_, timeAdjust_, *logStream_, sysLogger_, error);
  if (entry != nullptr && !checkPlausible(*entry)) error = true;

  unsigned result = 0;
  if (error) {
    delete entry;
    setError(true);
  } else if (entry != nullptr) {
    // A start is applied before the filter and a stop only after it, so that both events that
    // bound a run are themselves passed on.
    bool stops = false;
    if (whileRunningName_.length() > 0 && isWatchedRunEvent(*entry, stops) && !stops) {
      running_ = true;
    }
    if (writeEngine_ != nullptr && passesFilters(*entry)) pass(entry);
    delete entry;
    if (stops) running_ = false;
    // A record held back by the filters still counts as read.
    result = 1;
  }
  if (syslogEngine_ != nullptr) syslogEngine_->processQueue(Timespan::ZERO_TIMESPAN);
  return result;
}

void BinaryLogReader::resolveWhileRunningCode() {
  if (whileRunningCode_ != EventEntry::NO_CODE) return;
  if (const CodedStr* name = Slate::FindCodedName(whileRunningName_)) {
    whileRunningCode_ = name->getCode();
  }
}

bool BinaryLogReader::checkPlausible(const LogEntry& entry) {
  const Timestamp& time = entry.getTimestamp();
  // A timed record decoded while no time base is known has no time at all, whatever its field
  // says (one exactly at the unset base would even carry the current time).
  const bool timed = entry.getType() != LogEntry::DIRECTORY_LOG_ENTRY;
  // Directory entries are excused only from needing a time base; the range limits apply to them
  // too.
  if (!(timed && timeBase_ == Timestamp::NOT_SET_TIME) && !(time < Timestamp::EPOCH_START_TIME) &&
      !Timestamp::IsAheadOfNow(time.asFloat(), MAX_SECONDS_AHEAD)) {
    return true;
  }
  Str message("LogEntry timebase value of ");
  message += Str(timeBase_.asFloat(), 2);
  message += " is out of bounds.";
  sysLogger_.syslog(message, Syslog::ERROR);
  sysLogger_.syslog("inStream at 0x", logStream_->getTotalBytesRead(), Syslog::ERROR);
  // Reset only after the message has used the old value; timed records are now rejected until
  // decoding sets a new base.
  timeBase_ = Timestamp::NOT_SET_TIME;
  return false;
}

bool BinaryLogReader::isWatchedRunEvent(const LogEntry& entry, bool& stops) const {
  if (entry.getType() != LogEntry::EVENT_LOG_ENTRY) return false;
  const EventEntry& event = static_cast<const EventEntry&>(entry);
  if (event.getEventType() != EventEntry::COMPONENT_ACTION ||
      event.getComponentAction() != EventEntry::COMPONENT_MISSION_RUN ||
      whileRunningCode_ == EventEntry::NO_CODE || event.getActorCode() != whileRunningCode_) {
    return false;
  }
  // Written only for a matching event, so the caller must initialise it.
  stops = event.getRunLoop() == EventEntry::RUN_LOOP_STOPPED;
  return true;
}

bool BinaryLogReader::passesFilters(const LogEntry& entry) const {
  const Timestamp& time = entry.getTimestamp();
  // Both bounds are inclusive: with a window of 100 to 200, records at exactly 100 and 200 pass.
  if (startTime_ != Timestamp::NOT_SET_TIME && time < startTime_) return false;
  if (endTime_ != Timestamp::NOT_SET_TIME && time > endTime_) return false;
  return whileRunningName_.length() == 0 || running_;
}

void BinaryLogReader::pass(LogEntry* entry) {
  // Directory entries are stamped with the time of their decoding, which says nothing about the
  // log, and records before the first start of cycle have no valid time base.
  if (entry->getType() != LogEntry::DIRECTORY_LOG_ENTRY && timeBase_ != Timestamp::NOT_SET_TIME) {
    if (firstTime_ == Timestamp::NOT_SET_TIME) firstTime_ = entry->getTimestamp();
    // The last time passed, not the greatest: times 10, 30, 20 leave a span of 10 to 20.
    lastTime_ = entry->getTimestamp();
  }
  // read() deletes the entry right after this, so the engine must not keep the pointer.
  writeEngine_->processEntry(entry);
}
