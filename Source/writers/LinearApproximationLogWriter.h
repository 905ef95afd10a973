// LinearApproximationLogWriter: thins the data of the requested variables before they reach an
// output writer. For every variable it keeps only the points at which a straight line from the
// last kept point can no longer follow the data within the variable's approximation error, so
// that the kept points, joined by straight lines, follow the dropped ones. The first point of a
// variable is always kept, as are the points around NaN values; a variable without an error (NaN)
// keeps only those and the flushed points.
//
// It is a forwarding TableLogWriter without interpolation (columns, lookup, cycle handling and the
// best/universal dispatch come from there) that replaces the row hooks:
//  - with `sendAtStartCycle` (tables, KML), every cycle in which something was kept ends with a
//    row: each variable's most recent point, then a cycle start stamped with the cycle's start;
//  - with `makeDirEntries` (a new binary log), the first kept point of a variable is preceded by
//    the directory entries describing it: its component's name (once per component), its element
//    and an accessor of the writer's own whose code is the column index; every later point of the
//    column is bound to that accessor.
// The footer flushes every variable's last point once (and ends a last row). Values that are not
// numbers (texts) are not thinned: each such point is forwarded as it is.
//
// Forwarded data entries are the writer's own records, reused for every point: a receiver that
// keeps one must copy it. Each point costs constant work and no allocation; nothing is buffered.
#pragma once

#include <vector>

#include "format/EventEntry.h"
#include "writers/TableLogWriter.h"

class DataAccess;
class DataEntry;
class Logger;

class LinearApproximationLogWriter : public TableLogWriter {
public:
  // Feeds `outputTo` (shared) with the thinned points of the `varCount` variables of `varList`;
  // `approxErrors` (one per variable, in the SI base unit of the variable's unit, NaN for none;
  // null for none at all) must outlive the writer, as must the name and unit lists.
  LinearApproximationLogWriter(LogWriter* outputTo, int varCount, char** varList, char** unitList,
                               float* approxErrors, bool sendAtStartCycle, bool makeDirEntries);
  // Writes the footer if it has not been written, releases the output writer, then the
  // approximation states and the writer's own accessors.
  ~LinearApproximationLogWriter() override;

  // Forwarded to the output writer.
  void endCycle() override;
  // Once: every variable's most recent point, then a row (see writeRow). The output writer's own
  // footer is written when this writer goes.
  unsigned writeFooter() override;
  // Forwarded to the output writer.
  void config(Logger& logger) override;
  // Ends the row of the input's last cycle while the input's directory still names its points
  // (see writeRow), then resets as a TableLogWriter. Approximation states and the writer's own
  // accessors survive.
  void resetInputs() override;
  // With sendAtStartCycle, when something was kept since the last row: every variable's most
  // recent point, then a cycle start stamped with the start of the cycle that ended.
  unsigned writeRow() override;
  // Examines a point of `column` and forwards what it keeps; null flushes the column's most
  // recent point. The bytes written downstream.
  unsigned writeToColumn(const DataEntry* entry, int column) override;

private:
  class VarData;

  // Forwards the column's record, preceded by its directory on its first output with
  // makeDirEntries.
  unsigned sendOutput(int column);
  // The directory entries of a column (name, element, the writer's own accessor).
  unsigned writeDirectory(int column, const DataEntry& record);
  unsigned forward(const LogEntry* entry);
  float approxError(int column) const;

  float* approxErrors_;                    // per column; not owned; may be null
  bool sendAtStartCycle_;                  // end every cycle with output by a row
  bool makeDirEntries_;                    // directory entries ahead of each variable's data
  std::vector<VarData*> varData_;          // per column, owned; null until its first entry
  std::vector<bool> nameWrites_;           // per name code, its directory entry was written
  std::vector<DataAccess*> dataAccesses_;  // per column the writer's own accessor, owned, or null
  bool recentOutput_;                      // a point was forwarded since the last row
  EventEntry cycleStartEntry_;             // the cycle start of every row
};
