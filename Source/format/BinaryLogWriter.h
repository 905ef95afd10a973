// BinaryLogWriter: re-serialises entries in the binary log format the readers decode, so that a
// selection of a log can be written out as a smaller log. Each entry writes its own record; the
// writer keeps the time base against which timed records are coded: unset at first, moved by
// every start-of-cycle event. A debug form interleaves a text rendering of each entry.
#pragma once

#include "dispatch/LogWriter.h"
#include "utils/Timestamp.h"

class BinaryLogWriter : public LogWriter {
public:
  // Writes to `out`; with `withDirectory` the output begins with a version directory record.
  BinaryLogWriter(OutStream& out, bool withDirectory);
  // The stream is given later (normally by a file writer); `debug` adds the text renderings.
  BinaryLogWriter(bool withDirectory, bool debug);

  // The version record of the log version in effect with `withDirectory`, else nothing; the
  // bytes written (0 without a writable stream).
  unsigned writeHeader() override;
  // Writes the entry's record (and, in debug form, its text before it); the bytes of the record.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // Forgets the time base, so that the next record is coded as at the start of a log.
  virtual void resetTimeBase();

private:
  // A version record that a reader would take as a log without flag bits; it is written as the
  // version the written records follow (DirectoryEntry::WrittenLogVersion) instead.
  static bool isVersionWithoutFlag(const LogEntry* entry);
  // The debug text of one entry: its rendering and, for a data entry with a value, the access
  // record's and the value's binary types.
  void writeDebugText(const LogEntry* entry, const Unit* unit);

protected:
  Timestamp timeBase_;  // time of the last start of cycle written; NOT_SET_TIME at first
  bool withDirectory_;
  bool debug_;
};
