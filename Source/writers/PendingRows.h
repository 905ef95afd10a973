// PendingRows: the rows of an interpolated table that cannot be written yet (TableLogWriter),
// oldest first, each at its own time (strictly ascending), with one cell per column and at most
// one syslog entry.
//
// Cells are compact, since rows may wait long for a column's next value: a cell refers to a shared
// copy of the data entry it comes from (its source) and stands either for that entry itself, or
// for a copy of it at the row's time whose value is set from a number (an interpolated or a NaN
// cell) or kept (a step). That copy is made only when the cell is read. Rows that hold a cell in
// every column are noted, so that the newest complete row up to a given one is found at once.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "format/DataEntry.h"
#include "utils/Timestamp.h"

class SyslogEntry;

class PendingRows {
public:
  // `columns` cells per row; at most `maxRows` rows.
  PendingRows(int columns, unsigned maxRows);
  ~PendingRows();
  PendingRows(const PendingRows&) = delete;
  PendingRows& operator=(const PendingRows&) = delete;

  unsigned size() const { return static_cast<unsigned>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  const Timestamp& time(int row) const { return at(row).time; }

  // The index of the row at time `t`, a new empty row inserted in time order when there is none;
  // -1 when a new row is needed and there are maxRows rows already.
  int findOrInsert(const Timestamp& t);

  bool hasCell(int row, int column) const { return at(row).cells[Slot(column)].kind != EMPTY; }
  // Cells of `column` in all rows.
  int cellsInColumn(int column) const { return cellsInColumn_[Slot(column)]; }
  // Makes the cell a copy of `entry`, replacing what it held.
  void setEntry(int row, int column, const DataEntry* entry);
  // Makes an empty cell a copy, at the row's time, of the entry cell (`sourceRow`, `column`)
  // comes from, its value set from `value` in the value's own unit.
  void setValue(int row, int column, int sourceRow, double value);
  // The same with the value kept as it is.
  void setStep(int row, int column, int sourceRow);
  // The entry the cell stands for, or null for an empty cell; valid until the next entryAt of
  // the column, or until the cell is changed or removed.
  const DataEntry* entryAt(int row, int column);

  // Makes the row's syslog entry a copy of `syslog`, replacing what it held.
  void setSyslog(int row, const SyslogEntry& syslog);
  const SyslogEntry* syslogAt(int row) const { return at(row).syslog.get(); }

  // The index of the newest complete row whose time is not after that of row `limit`, provided
  // it is not the oldest row; -1 otherwise.
  int newestCompleteRow(int limit) const;

  // Removes the oldest row.
  void popOldest();
  void clear();

private:
  enum Kind : unsigned char { EMPTY, ENTRY, VALUE, STEP };
  // A copy of an entry shared by the cells that come from it.
  struct Source {
    std::unique_ptr<DataEntry> entry;
    int holders = 0;
    unsigned generation = 0;  // counts the reuses of this object
  };
  // The last entry entryAt made for a column's derived cell, reused while the source is the same.
  struct ReadOut {
    std::unique_ptr<DataEntry> entry;
    const Source* source = nullptr;
    unsigned generation = 0;
  };
  struct Cell {
    double value = 0;         // VALUE cells: the number, in the source value's own unit
    Source* source = nullptr;
    Kind kind = EMPTY;
  };
  struct Row {
    Timestamp time;
    std::vector<Cell> cells;
    std::unique_ptr<SyslogEntry> syslog;
    int present = 0;  // cells that are not empty
  };

  static size_t Slot(int index) { return static_cast<size_t>(index); }
  const Row& at(int row) const { return *rows_[Slot(row)]; }
  Row& at(int row) { return *rows_[Slot(row)]; }
  // Puts `source` (taken) into an empty or filled cell of `row`.
  void fill(Row& row, int column, Kind kind, Source* source, double value);
  void release(Cell& cell);
  void markComplete(const Timestamp& time);
  Row* newRow(const Timestamp& t);
  void recycle(Row* row);

  int columns_;
  unsigned maxRows_;
  std::deque<Row*> rows_;                 // owned, oldest first
  std::vector<int> cellsInColumn_;        // per column, its cells in all rows
  std::deque<Timestamp> completeTimes_;   // the times of the complete rows, ascending
  std::vector<Row*> spareRows_;           // removed rows kept for reuse, owned
  std::vector<Source*> spareSources_;     // released sources kept for reuse, owned
  std::vector<ReadOut> readOuts_;         // per column, what entryAt made last
};
