// LogEntry: one decoded record of a binary slate log, the common currency of the system. Readers
// produce entries, the dispatch engine routes them, rules test them and writers render them. This
// base class holds the record kind and time and owns the framing every record shares: the
// timestamp field coded against a time base (the time of the latest start-of-cycle event), and the
// dispatch from a record tag to the decoder of its kind. The byte layout is in LogFormat.h.
//
// Each concrete kind (DirectoryEntry, DataEntry, EventEntry, SyslogEntry) is allocated from a
// recycling pool of its own (EntryPool.h). An entry does not change after decoding except through
// its class's setters; whoever holds an entry owns it.
#pragma once

#include "format/LogFormat.h"
#include "dispatch/Logger.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

class InStream;
class OutStream;
class TextBuffer;
class Unit;

class LogEntry {
public:
  enum Type : int {
    NOT_LOG_ENTRY = -1,
    EVENT_LOG_ENTRY = LogFormat::EVENT_KIND,
    DIRECTORY_LOG_ENTRY = LogFormat::DIRECTORY_KIND,
    DATA_LOG_ENTRY = LogFormat::DATA_KIND,
    SYSLOG_LOG_ENTRY = LogFormat::SYSLOG_KIND,
  };
  // Selects the kind bits of a record tag.
  static constexpr unsigned short TYPE_MASK = LogFormat::KIND_MASK;
  // "Unknown": stands in for a name that cannot be found in text renderings.
  static const Str UNKNOWN;

  // An entry of kind `type` at `when`, or at the current time (Timestamp::Now()) when `when` is
  // Timestamp::NOT_SET_TIME.
  LogEntry(Type type, const Timestamp& when);
  virtual ~LogEntry();

  // Writes the whole record against the writer's time base; a start-of-cycle event replaces
  // `timeBase` with its own time. Returns the number of bytes written.
  virtual unsigned int write(Timestamp& timeBase, OutStream& out) const = 0;
  // The entry's one-line text rendering; `unit` matters only to data entries and may be null.
  virtual Str toString(const Unit* unit) const = 0;
  // Appends toString(unit) to `line`; data entries, the bulk of a log, render in place.
  virtual void appendText(TextBuffer& line, const Unit* unit) const;

  Type getType() const { return type_; }
  const Timestamp& getTimestamp() const { return timestamp_; }
  void setTimestamp(const Timestamp& timestamp) { timestamp_ = timestamp; }
  void setTimestamp(double seconds) { timestamp_ = Timestamp(seconds); }

  // Decodes the next record of `in`: a new entry owned by the caller, or null.
  //  - Null with `error` left false: nothing usable, but reading may go on from where decoding
  //    stopped (the end of the log exactly at a record boundary, reported by no message; the end
  //    of the log inside a record; a record its kind ignores).
  //  - Null or an entry with `error` set: the bytes did not frame as a record (an unknown code, an
  //    invalid tag, an impossible time); the caller discards the entry and resynchronises.
  // `timeBase` is the reader's time base, which start-of-cycle events (and GPS-fix messages)
  // move; `timeAdjust` the accumulated clock correction; diagnostics go to `logger`.
  static LogEntry* Read(Timestamp& timeBase, Timespan& timeAdjust, InStream& in, Logger& logger,
                        bool& error);

  // Reads one timestamp field. `time` comes in as (a copy of) the time base and goes out as the
  // record's time; `flag` receives the field's flag bit (true in logs of version 3 or lower, which
  // have none and are always in micro precision). At the end of the data: logs "End of Binary
  // File Reached while reading LogEntry Timestamp" at ERROR, sets `flag` to false, leaves `time`
  // unchanged and returns false.
  static bool ReadTimestamp(Timestamp& time, bool& flag, InStream& in, Logger& logger,
                            Logger::TimePrecisionType precision);

  // Writes this entry's time as a timestamp field against `timeBase`, with the flag bit `flag`.
  // Returns the number of bytes written (1 to 9; 0 when the stream is not writable).
  unsigned int writeTimestamp(const Timestamp& timeBase, bool flag, OutStream& out,
                              Logger::TimePrecisionType precision) const;

  // "NOT_LOG_ENTRY", "EVENT", "DIRECTORY", "DATA", "SYSLOG"; "(undefined)" for other values.
  static const char* TypeToString(Type type);

protected:
  LogEntry(const LogEntry& other) = default;
  LogEntry& operator=(const LogEntry& other) = default;

  Type type_;            // the record kind, fixed at construction
  Timestamp timestamp_;  // when the recorded event happened
};
