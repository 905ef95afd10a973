/*
 * Keeps waiting rows in a time-ordered queue whose cells share reference-counted copies of
 * entries. findOrInsert gives a row index, the setters go through fill, which keeps the cell
 * counts and the times of complete rows in step, and entryAt builds derived entries on demand.
 * Removed rows and released sources go to spare lists for reuse. Row indices shift when a row is
 * inserted in front or the oldest is popped, so they must not be kept across those calls.
 */
#include "writers/PendingRows.h"

#include <algorithm>

#include "data/DataValue.h"
#include "format/SyslogEntry.h"

PendingRows::PendingRows(int columns, unsigned maxRows)
    : columns_(columns > 0 ? columns : 0), maxRows_(maxRows),
      cellsInColumn_(Slot(columns_), 0), readOuts_(Slot(columns_)) {}

PendingRows::~PendingRows() {
  // Moves the rows and their sources to the spare lists, so the two loops below free everything
  // owned.
  clear();
  for (Row* row : spareRows_) delete row;
  for (Source* source : spareSources_) delete source;
}

int PendingRows::findOrInsert(const Timestamp& t) {
  const size_t count = rows_.size();
  size_t index = count;
  // Entries arrive in time order, at the newest row or after it; others are searched for.
  if (count > 0 && !(rows_.back()->time < t)) {
    const auto later =
        std::lower_bound(rows_.begin(), rows_.end(), t,
                         [](const Row* row, const Timestamp& time) { return row->time < time; });
    index = static_cast<size_t>(later - rows_.begin());
    // The iterator is valid, since the newest row is not before `t`. With rows at 10, 20 and 30,
    // 20 gives index 1, while 25 gets a new row at index 2.
    if ((*later)->time == t) return static_cast<int>(index);
  }
  // Tested after the search, so an existing row is still found when the limit is reached.
  if (count >= maxRows_) return -1;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), newRow(t));
  return static_cast<int>(index);
}

void PendingRows::setEntry(int row, int column, const DataEntry* entry) {
  Source* source;
  if (spareSources_.empty()) {
    source = new Source;
  } else {
    source = spareSources_.back();
    spareSources_.pop_back();
  }
  source->entry.reset(new DataEntry(entry));
  // A reused object has the same address as before; the new generation tells entryAt that its copy
  // is out of date.
  ++source->generation;
  fill(at(row), column, ENTRY, source, 0);
}

void PendingRows::setValue(int row, int column, int sourceRow, double value) {
  // If the source cell is itself derived, its underlying source is taken, so copies do not chain.
  fill(at(row), column, VALUE, at(sourceRow).cells[Slot(column)].source, value);
}

void PendingRows::setStep(int row, int column, int sourceRow) {
  fill(at(row), column, STEP, at(sourceRow).cells[Slot(column)].source, 0);
}

const DataEntry* PendingRows::entryAt(int row, int column) {
  const Row& pending = at(row);
  const Cell& cell = pending.cells[Slot(column)];
  if (cell.kind == EMPTY) return nullptr;
  const Source* source = cell.source;
  if (cell.kind == ENTRY) return source->entry.get();
  // A copy of the source, made once for the cells of one source in a row of rows.
  ReadOut& readOut = readOuts_[Slot(column)];
  DataValue* value;
  if (readOut.source == source && readOut.generation == source->generation) {
    value = readOut.entry->getDataValue();
    // The last cell read may have put its own number into the copy; a STEP cell needs the source's
    // value back.
    if (value != nullptr) value->setFrom(*source->entry->getDataValue());
  } else {
    readOut.entry.reset(new DataEntry(source->entry.get()));
    readOut.source = source;
    readOut.generation = source->generation;
    value = readOut.entry->getDataValue();
  }
  readOut.entry->setTimestamp(pending.time);
  if (cell.kind == VALUE && value != nullptr) value->setFrom(value->getUnit(), cell.value);
  return readOut.entry.get();
}

void PendingRows::setSyslog(int row, const SyslogEntry& syslog) {
  at(row).syslog.reset(new SyslogEntry(syslog));
}

int PendingRows::newestCompleteRow(int limit) const {
  const Timestamp& last = at(limit).time;
  // Complete rows are few: the oldest row once rows were written, and rows that older entries
  // were placed in front of.
  for (auto time = completeTimes_.rbegin(); time != completeTimes_.rend(); ++time) {
    // With rows at 10, 20, 30 and 40, of which 10 and 30 are complete, limit 3 gives index 2.
    // Limit 1 skips 30 and reaches the oldest row, so it gives -1.
    if (last < *time) continue;
    if (!(rows_.front()->time < *time)) return -1;  // the oldest row alone
    const auto row =
        std::lower_bound(rows_.begin(), rows_.end(), *time,
                         [](const Row* pending, const Timestamp& t) { return pending->time < t; });
    return static_cast<int>(row - rows_.begin());
  }
  return -1;
}

void PendingRows::popOldest() {
  if (rows_.empty()) return;
  Row* oldest = rows_.front();
  rows_.pop_front();
  recycle(oldest);
  // Drops the popped row's time, if it was complete, to keep completeTimes_ matching the rows.
  while (!completeTimes_.empty() &&
         (rows_.empty() || completeTimes_.front() < rows_.front()->time)) {
    completeTimes_.pop_front();
  }
}

void PendingRows::clear() {
  for (Row* row : rows_) recycle(row);
  rows_.clear();
  completeTimes_.clear();
  // The read-outs point to sources that have just been released.
  for (ReadOut& readOut : readOuts_) readOut = ReadOut();
}

void PendingRows::fill(Row& row, int column, Kind kind, Source* source, double value) {
  Cell& cell = row.cells[Slot(column)];
  ++source->holders;  // first, since the cell may hold the same source already
  if (cell.kind != EMPTY) {
    release(cell);
  } else {
    ++row.present;
    ++cellsInColumn_[Slot(column)];
    // Reached once per row: a filled cell is replaced but not emptied while its row is queued.
    if (row.present == columns_) markComplete(row.time);
  }
  cell.kind = kind;
  cell.source = source;
  cell.value = value;
}

void PendingRows::release(Cell& cell) {
  Source* source = cell.source;
  cell.source = nullptr;
  cell.kind = EMPTY;
  // Other cells may still refer to the source; the last one to let go frees the entry.
  if (source == nullptr || --source->holders > 0) return;
  source->entry.reset();
  spareSources_.push_back(source);
}

void PendingRows::markComplete(const Timestamp& time) {
  // Searched from the back, as rows mostly complete near the newest time.
  auto at = completeTimes_.end();
  while (at != completeTimes_.begin() && time < *(at - 1)) --at;
  completeTimes_.insert(at, time);
}

PendingRows::Row* PendingRows::newRow(const Timestamp& t) {
  Row* row;
  if (spareRows_.empty()) {
    row = new Row;
    row->cells.resize(Slot(columns_));
  } else {
    row = spareRows_.back();
    spareRows_.pop_back();
  }
  row->time = t;
  return row;
}

void PendingRows::recycle(Row* row) {
  for (int column = 0; column < columns_; ++column) {
    Cell& cell = row->cells[Slot(column)];
    if (cell.kind == EMPTY) continue;
    release(cell);
    --cellsInColumn_[Slot(column)];
  }
  row->syslog.reset();
  // With its cells emptied as well, the row can be handed out by newRow without further clearing.
  row->present = 0;
  spareRows_.push_back(row);
}
