// FilterLogWriter: passes on only the data entries of chosen variables (element or universal
// names) and, optionally, cycle starts, to the writer it feeds. The names are resolved to element
// codes against the slate when the directory is known, so that dispatch is one table look-up per
// entry. An entry of the element that is currently the best source of a listed universal is passed
// on for that universal as well.
//
// Writers that need the variable index of each entry (JSON, HDF5, NetCDF groups) derive from this
// class and override writeCycleStart, writeData and writeAtt; they may have no output writer.
// The name lists are not copied and must outlive the writer.
#pragma once

#include "dispatch/LogWriter.h"
#include "utils/Timestamp.h"

class DataEntry;
class EventEntry;

class FilterLogWriter : public LogWriter {
public:
  // Feeds `outputTo` (may be null; shared through its parent count) with the data entries of the
  // `varCount` names of `varList`, each in the unit named by `unitList` (null, or a null item,
  // keeps the recorded unit), of the `attCount` attribute names of `attList`, and, with
  // `passCycleStarts`, every cycle start after the first.
  FilterLogWriter(LogWriter* outputTo, int varCount, char** varList, char** unitList,
                  bool passCycleStarts, int attCount = 0, char** attList = nullptr);
  // Releases the output writer.
  ~FilterLogWriter() override;

  // Forwarded to the output writer (0 or nothing without one).
  unsigned writeHeader() override;
  // Dispatches one entry (see the class comment); the bytes written downstream.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  void endCycle() override;
  unsigned writeFooter() override;
  void config(Logger& logger) override;
  // Forwarded; then every name is unresolved again, to be looked up afresh against the next
  // input's directory at the next entry.
  void resetInputs() override;

  // A cycle start to pass on: the output writer's write without a unit.
  virtual unsigned writeCycleStart(const EventEntry* entry);
  // A data entry of variable `index`, in `unit`: the output writer's write.
  virtual unsigned writeData(const DataEntry* entry, int index, const Unit* unit);
  // A data entry of attribute `index`: writeData with the same arguments.
  virtual unsigned writeAtt(const DataEntry* entry, int index, const Unit* unit);

protected:
  // Resolves the names not resolved yet against the slate; the filter stays unresolved while a
  // name is unknown and no directory has been read, so that the look-up is repeated later.
  void initializeFilterLogWriter();

private:
  // Resolves one name: its code (NO_CODE when unknown), and whether it is a universal.
  static unsigned short LookUp(const char* name, bool& isUniversal);
  unsigned writeDataEntry(const DataEntry* entry, const Unit* unit);

protected:
  LogWriter* outputTo_;     // shared; may be null
  int varCount_;
  char** varList_;          // not owned
  char** unitList_;         // not owned; may be null, as may its items
  const Unit** units_;      // per variable, null for the recorded unit
  bool passCycleStarts_;
  int attCount_;
  char** attList_;          // not owned
  unsigned short* uriCodes_;     // per variable, NO_CODE until known
  int* codeLookup_;              // per element code, the variable index or -1
  unsigned short* attUriCodes_;  // per attribute, NO_CODE until known
  int* attCodeLookup_;           // per element code, the attribute index or -1
  bool* isUniversal_;            // per variable, the name is a universal
  Timestamp lastTime_;           // time of the last cycle start seen
  bool initializedFilterLogWriter_;
  unsigned slateElementURICount_;  // the slate's count at the last look-up
};
