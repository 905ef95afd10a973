// TableLogWriter: turns the stream of log entries into a table, one column per requested variable
// (element or universal name) and one row per time step. Without interpolation a row is one
// control cycle: cells arrive as the cycle's data entries and the next cycle start closes the row,
// stamped with the start of the cycle it closes. With interpolation a row is every distinct time at
// which a column (or a syslog message) was logged; a row is written once a later row is complete,
// and every cell without a value of its own is interpolated linearly in time between the column's
// neighbouring values (a step for elements marked no-interpolation, NaN for reader columns).
//
// Two forms:
//  - a renderer base (no output writer): derived writers override the row hooks (writeToColumn,
//    writeRow, writeSyslog, clearRow) and turn rows into a file (TextTableLogWriter, the NetCDF
//    table writer), or thin the data (LinearApproximationLogWriter);
//  - a forwarder (with an output writer): every finished row goes on as ordinary entries, its
//    cells' data entries, its syslog entry and a cycle start carrying the row time, without unit.
//
// Columns are resolved by name against the slate (the lookup is repeated while names are unknown
// and the directory keeps growing, and cleared by resetInputs, since codes belong to one input's
// directory). An entry of the best source of a universal also feeds the universal's column.
// The name and unit lists are not copied and must outlive the writer.
//
// Derived writers that take the write mutex themselves call dispatch() instead of write().
#pragma once

#include <vector>

#include "dispatch/LogWriter.h"
#include "utils/Timestamp.h"
#include "writers/PendingRows.h"

class DataEntry;
class SyslogEntry;
class Unit;

class TableLogWriter : public LogWriter {
public:
  // Renderer base: `varCount` columns named by `varList`, each in the unit named by `unitList`
  // (null, or a null item, keeps the value's own unit).
  TableLogWriter(int varCount, char** varList, char** unitList, bool interpolate);
  // Forwarder to `outputTo` (shared through its parent count).
  TableLogWriter(LogWriter* outputTo, int varCount, char** varList, char** unitList,
                 bool interpolate);
  // Releases the pending rows; the forwarder writes the output writer's footer and releases it.
  ~TableLogWriter() override;

  // The output writer's header; 0 without one.
  unsigned writeHeader() override;
  // Dispatches one entry under the write mutex (see dispatch); the unit is not used. The bytes
  // written downstream.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // The pending rows, then the output writer's footer.
  unsigned writeFooter() override;
  // The pending rows are written, the output writer's inputs reset, and the column lookup
  // cleared. The time of the last row, reader-column marks and cell texts survive, so that a
  // table over several inputs continues seamlessly.
  void resetInputs() override;

  // Row hooks, in the order renderers override them.
  // With interpolation, writes every pending row, oldest first; 0 otherwise.
  virtual unsigned writeAllInterpolated();
  // Called after each row closed by a cycle start; nothing here.
  virtual void clearRow();
  // Ends the row at lastTime_. Forwarder: a cycle start stamped lastTime_ to the output writer;
  // 0 without one.
  virtual unsigned writeRow();
  // A syslog entry of the row: forwarded; 0 without an output writer.
  virtual unsigned writeSyslog(const SyslogEntry* syslog);
  // A cell of `column`: forwarded when there is an entry and an output writer, 0 otherwise. Null
  // is an empty cell of a reader column (its value is not a number).
  virtual unsigned writeToColumn(const DataEntry* entry, int column);

  // For a per-cycle table fed by a writer that forwards its rows as cycle starts (the
  // approximation writer, whose cycle start comes after the row's cells and carries the row
  // time): each cycle start then writes its row at once, stamped with the time it carries, and
  // the footer adds no row of its own. No effect with interpolation.
  void setRowsAtCycleStarts(bool rowsAtCycleStarts) { rowsAtCycleStarts_ = rowsAtCycleStarts; }

  // The number of rows waiting for interpolation.
  unsigned pendingRowCount() const { return static_cast<unsigned>(interpBuffer_.size()); }

protected:
  // Dispatch without taking the write mutex: the lookup when due, then data entries to their
  // columns, cycle starts to row ends (without interpolation), syslog entries to their row.
  unsigned dispatch(const LogEntry* entry);
  // Runs the column lookup when it is incomplete and the slate has gained identifiers since.
  void updateColumnLookup();
  // Resolves the columns not resolved yet against the slate and their units; the lookup stays
  // incomplete while a name is unknown and the directory has not been read in full.
  void initializeTableLogWriter();
  // Whether the footer ends with a row of its own: a row has been started or written, and rows
  // are not written by the cycle starts (setRowsAtCycleStarts).
  bool footerRowWanted() const;
  // Whether `column` was marked as a reader column (logged by a reader: its in-between cells are
  // NaN, and its empty cells are written as null).
  bool isReaderColumn(int column) const;

private:
  void clearLookup();
  unsigned dispatchData(const DataEntry* entry);
  unsigned giveToColumn(const DataEntry* entry, int column);
  unsigned dispatchCycleStart(const LogEntry* event);
  // Files an entry (a data entry of `column`, or a syslog entry for column -1) into the pending
  // rows and writes the rows that can be written.
  unsigned writeInterpolated(const LogEntry* entry, int column);
  // Sets cell (`k`, `column`) to a copy of `entry` and fills the rows between the column's
  // previous cell and k.
  void fileCell(const DataEntry* entry, int k, int column);
  // Fills the cell (`m`, `column`) between the earlier cell of row `j` and the entry of row `k`.
  void fillBetween(int m, int j, int k, int column, const DataEntry* earlier,
                   const DataEntry* later);
  // Writes the oldest pending row and removes it.
  unsigned writeDataEntryRow();

protected:
  LogWriter* outputTo_;         // forwarding target, shared; null for renderers
  int varCount_;                // columns
  char** varList_;              // column names as given; not owned
  char** unitList_;             // requested unit names, may be null, as may its items; not owned
  const Unit** units_;          // per column the resolved unit, or null
  unsigned short* uriCodes_;    // per column the element code; NO_CODE while unresolved
  bool* isUniversal_;           // per column: the element is a universal
  int* codeLookup_;             // per element code the column, -1 for none
  bool interpolate_;            // interpolation mode
  Timestamp lastTime_;          // time of the current row; NOT_SET_TIME at first
  bool initializedTableLogWriter_;  // the column lookup is complete
  unsigned slateElementURICount_;   // the slate's count when the lookup last ran
  bool rowsAtCycleStarts_;      // cycle starts write their row at once (setRowsAtCycleStarts)

private:
  PendingRows interpBuffer_;       // the rows waiting for interpolation
  std::vector<char> readerColumn_;  // per column, set for reader columns (the first 16384 only)
};
