// DeclaringLogWriter: makes a binary log that reads alone. In front of a binary writer it
// precedes each record with the directory records the record needs that the output has not
// declared yet: for a data record its owner's name, its element's and its universal's identifiers
// and its access record; for an event its actor's name and its element's identifier; for a
// syslog record its facility's name. Directory records that reach the writer are written as they
// come and count as declared, so a log copied whole keeps its bytes; an extract holds what its
// records use even when the input's directory came from a ".dir" companion or its directory
// records did not pass (a time window, -r). The first time a declaration is needed, everything
// the slate knows by then is declared at once (codes the output declared already left alone), as
// a log declares its directory at its start: readers that look names up once, ahead of the
// records (a variable filter), then find them all.
//
// Two more things let an extract read back as it was converted:
// - the first record of an element that repeats a value the output has not carried yet (the value
//   was set before the window) is written with that value;
// - a timed record that would come before any start of cycle in the output is preceded by the
//   start of the cycle it belongs to in the input (read from `inputTimeBase`), since readers
//   reject records that are coded against no cycle.
// resetInputs() (between inputs, whose directories differ) starts over.
#pragma once

#include <vector>

#include "dispatch/LogWriter.h"
#include "utils/Timestamp.h"

class DataEntry;
class EventEntry;
class SyslogEntry;
class DirectoryEntry;

class DeclaringLogWriter : public LogWriter {
public:
  // Writes through `output` (a binary writer), which it holds from now on. `inputTimeBase` is the
  // time of the start of the cycle the record being converted belongs to (NOT_SET_TIME when
  // there is none); it must outlive the writer.
  DeclaringLogWriter(LogWriter* output, const Timestamp& inputTimeBase);
  ~DeclaringLogWriter() override;

  unsigned writeHeader() override;
  void setOutStream(OutStream& stream) override;
  // The declarations the entry needs and the entry; the bytes written.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  void endCycle() override;
  unsigned writeFooter() override;
  // Forgets what was declared and forwards.
  void resetInputs() override;

private:
  // Notes what a directory record declares.
  void noteDeclared(const DirectoryEntry& entry);
  unsigned declareData(const DataEntry& entry);
  unsigned declareEvent(const EventEntry& entry);
  unsigned declareName(unsigned short code);
  unsigned declareElement(unsigned short code);
  // Once per input: every name, identifier and access record the slate holds under a code the
  // output has not declared.
  unsigned declareKnown();
  static bool marked(const std::vector<const void*>& declared, unsigned short code);
  // The start of the input's cycle, when the output has none yet.
  unsigned declareCycle();
  // Writes a directory record for `object` unless `declared` (by code) already holds it.
  template <typename T>
  unsigned declare(std::vector<const void*>& declared, unsigned short code, T* object);
  // Whether the element of `code` has had a value in the output; marks it with `mark`.
  bool valued(unsigned short code, bool mark);

  LogWriter* output_;                // held
  const Timestamp& inputTimeBase_;   // the run's, not owned
  std::vector<const void*> names_;     // by code: the name declared under it
  std::vector<const void*> elements_;  // by code: the identifier declared under it
  std::vector<const void*> accesses_;  // by code: the access record declared under it
  std::vector<bool> valued_;           // by element code: a value was written
  bool timed_;                         // a start of cycle was written
  bool declaredKnown_;                 // declareKnown() ran for this input
};
