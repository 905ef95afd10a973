// DataEntry: one write (or read) of a slate element's value by one accessor, the bulk of every
// log. The accessor's DataAccess record (in the slate directory) gives owner, element, unit, value
// encoding and time precision; the entry adds the time, the value and whether the writer is the
// element's best source.
//
// Binary record:
//   tag              compact: access code << 3 | 4 when best | 2
//   timestamp field  in the accessor's precision; its flag bit says that a value follows
//   value            only with the flag: for STRVALUE a 2-byte little-endian length and that many
//                    bytes, for every other type exactly the accessor's typeSize_ bytes
// A record without a value repeats the element's last value: decoding keeps every decoded value
// in the element's slate data element, so the order of records matters.
//
// Entries come from the DataEntry pool and numeric values from the value pools; the entry owns
// its value. The access record belongs to the slate directory.
#pragma once

#include <cstddef>

#include "format/LogEntry.h"
#include "format/LogFormat.h"
#include "utils/Str.h"

class DataAccess;
class DataValue;
class InStream;
class OutStream;
class Unit;

class DataEntry : public LogEntry {
public:
  enum Best { NOT_BEST = 0, IS_BEST = LogFormat::DATA_BEST_MASK };
  // The tag bit that carries the best flag.
  static constexpr unsigned short BEST_MASK = LogFormat::DATA_BEST_MASK;

  // An entry for `dataAccess` (not owned) holding `dataValue` (owned from now on, may be null).
  // `changed` says that the record carried the value rather than repeating the element's.
  DataEntry(DataAccess* dataAccess, DataValue* dataValue, const Timestamp& when, bool best,
            bool changed);
  // A copy of `other`: same access record, time and best flag, a copy of its value (none when it
  // has none), and changed set.
  explicit DataEntry(const DataEntry* other);
  // Releases the value.
  ~DataEntry() override;
  DataEntry(const DataEntry&) = delete;
  DataEntry& operator=(const DataEntry&) = delete;

  // Decodes a data record whose tag has been read (called by LogEntry::Read). Returns a new entry
  // or null:
  //  - unknown access code: two ERROR messages, null, `error` set;
  //  - end of the data in the timestamp field or the value: an ERROR message, null, `error` left;
  //  - a value shorter than its encoding needs (a damaged accessor record): an ERROR message, the
  //    bytes skipped, null, `error` left;
  //  - unknown element: an ERROR message; the entry is still produced (without a value when the
  //    record carries none).
  // An accessor announced without type and size first takes them from a related record (see
  // DataEntry.cpp).
  static DataEntry* Read(Timestamp& timeBase, InStream& in, unsigned short tag, Logger& logger,
                         bool& error);

  // Writes the record against `timeBase` (which it does not move): tag, timestamp field and,
  // when changed, the value. An entry without a value (or without an access record) writes
  // nothing. Returns the number of bytes written.
  unsigned int write(Timestamp& timeBase, OutStream& out) const override;
  // The line of the text output: the time (5 decimals for micro precision, 3 for milli), ",",
  // the seconds since the epoch, a blank, the owner, an arrow ("<--" read, "-->" written, "==>"
  // written by the best source), the element's full name, "=" and getDataValueString(unit).
  Str toString(const Unit* unit) const override;
  // The value's text in `unit` (its own unit when null) followed, unless `hideUnit`, by a blank
  // and the unit's abbreviation; "NULL" without a value.
  virtual Str getDataValueString(const Unit* unit, bool hideUnit) const;
  // Appends toString(unit) to `line`, and getDataValueString(unit, hideUnit) with appendValue.
  void appendText(TextBuffer& line, const Unit* unit) const override;
  void appendValue(TextBuffer& line, const Unit* unit, bool hideUnit) const;

  DataAccess* getDataAccess() const { return dataAccess_; }
  void setDataAccess(DataAccess* dataAccess) { dataAccess_ = dataAccess; }
  // The value, owned by the entry; null when there is none.
  DataValue* getDataValue() const { return dataValue_; }
  bool isBest() const { return best_; }
  bool isChanged() const { return changed_; }
  // Whether the accessor is a writer (false without an access record).
  bool isDataWrite() const;

  static void* operator new(size_t size);
  static void operator delete(void* block);

private:
  // The time columns of the line ("<time text>,<epoch seconds>") through the general paths, for
  // the times Timestamp::columnsText leaves to them.
  void appendTimeColumns(TextBuffer& line, int decimals) const;
  // The names part of the line, "<owner><arrow><element>=", through the slate's lookups.
  void appendNames(TextBuffer& line) const;
  // The same from the text kept for the record's access code, made anew when the directory
  // changed; false (nothing appended) where it cannot be kept (other threads, no accessor, too
  // long a text).
  bool appendKeptNames(TextBuffer& line) const;
  // 0 for a read, 1 for a write, 2 for a best write.
  unsigned arrowKind() const;

  DataAccess* dataAccess_;  // not owned; may be null only for entries built by hand
  DataValue* dataValue_;    // owned, may be null
  bool best_;
  bool changed_;
};
