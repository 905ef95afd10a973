#include "writers/TableLogWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "format/SyslogEntry.h"
#include "units/UnitRegistry.h"
#include "utils/AuvMath.h"
#include "utils/Mutex.h"
#include "utils/Str.h"

namespace {

// One look-up slot per possible element code.
constexpr unsigned CODE_SLOTS = ElementURI::NO_CODE;
// Pending rows: a renderer keeps whatever the log needs, a forwarder a bounded number.
constexpr unsigned RENDERER_MAX_ROWS = 2147483647u;
constexpr unsigned FORWARDER_MAX_ROWS = 16384u;
// Columns that can be marked as reader columns.
constexpr int MAX_READER_COLUMNS = 16384;

int Slots(int count) { return count > 0 ? count : 1; }

int LookupAt(const int* lookup, unsigned short code) {
  return code < CODE_SLOTS ? lookup[code] : -1;
}

}  // namespace

TableLogWriter::TableLogWriter(int varCount, char** varList, char** unitList, bool interpolate)
    : TableLogWriter(nullptr, varCount, varList, unitList, interpolate) {}

TableLogWriter::TableLogWriter(LogWriter* outputTo, int varCount, char** varList,
                               char** unitList, bool interpolate)
    : outputTo_(outputTo), varCount_(varCount > 0 ? varCount : 0), varList_(varList),
      unitList_(unitList), units_(new const Unit*[Slots(varCount_)]),
      uriCodes_(new unsigned short[Slots(varCount_)]), isUniversal_(new bool[Slots(varCount_)]),
      codeLookup_(new int[CODE_SLOTS]), interpolate_(interpolate),
      lastTime_(Timestamp::NOT_SET_TIME), initializedTableLogWriter_(false),
      slateElementURICount_(0), rowsAtCycleStarts_(false),
      maxPendingRows_(outputTo != nullptr ? FORWARDER_MAX_ROWS : RENDERER_MAX_ROWS),
      readerColumn_(static_cast<size_t>(varCount_), 0),
      pendingCells_(static_cast<size_t>(varCount_), 0) {
  if (outputTo_ != nullptr) outputTo_->addParent();
  TableLogWriter::resetInputs();
}

TableLogWriter::~TableLogWriter() {
  for (Row* row : interpBuffer_) recycle(row);
  interpBuffer_.clear();
  for (Row* row : spareRows_) delete row;
  delete[] units_;
  delete[] uriCodes_;
  delete[] isUniversal_;
  delete[] codeLookup_;
  if (outputTo_ != nullptr) {
    outputTo_->writeFooter();
    LogWriter::Release(outputTo_);
  }
}

unsigned TableLogWriter::writeHeader() {
  return outputTo_ != nullptr ? outputTo_->writeHeader() : 0;
}

unsigned TableLogWriter::write(const LogEntry* entry, const Unit*) {
  MutexLocker lock(writeMutex_);
  return dispatch(entry);
}

unsigned TableLogWriter::writeFooter() {
  unsigned bytes = writeAllInterpolated();
  if (outputTo_ != nullptr) bytes += outputTo_->writeFooter();
  return bytes;
}

void TableLogWriter::resetInputs() {
  writeAllInterpolated();
  if (outputTo_ != nullptr) outputTo_->resetInputs();
  clearLookup();
}

unsigned TableLogWriter::writeAllInterpolated() {
  if (!interpolate_) return 0;
  unsigned bytes = 0;
  while (!interpBuffer_.empty()) bytes += writeDataEntryRow();
  completeTimes_.clear();
  return bytes;
}

void TableLogWriter::clearRow() {}

unsigned TableLogWriter::writeRow() {
  if (outputTo_ == nullptr) return 0;
  EventEntry cycleStart(EventEntry::START_CYCLE);
  cycleStart.setTimestamp(lastTime_);
  return outputTo_->write(&cycleStart, nullptr);
}

unsigned TableLogWriter::writeSyslog(const SyslogEntry* syslog) {
  return outputTo_ != nullptr ? outputTo_->write(syslog, nullptr) : 0;
}

unsigned TableLogWriter::writeToColumn(const DataEntry* entry, int) {
  return entry != nullptr && outputTo_ != nullptr ? outputTo_->write(entry, nullptr) : 0;
}

unsigned TableLogWriter::dispatch(const LogEntry* entry) {
  if (entry == nullptr) return 0;
  updateColumnLookup();
  switch (entry->getType()) {
    case LogEntry::DATA_LOG_ENTRY:
      return dispatchData(static_cast<const DataEntry*>(entry));
    case LogEntry::EVENT_LOG_ENTRY:
      return interpolate_ ? 0 : dispatchCycleStart(entry);
    case LogEntry::SYSLOG_LOG_ENTRY:
      return interpolate_ ? writeInterpolated(entry, -1)
                          : writeSyslog(static_cast<const SyslogEntry*>(entry));
    default:
      return 0;
  }
}

void TableLogWriter::updateColumnLookup() {
  if (!initializedTableLogWriter_ && Slate::GetElementURICount() != slateElementURICount_) {
    initializeTableLogWriter();
  }
}

void TableLogWriter::initializeTableLogWriter() {
  initializedTableLogWriter_ = true;
  for (int i = 0; i < varCount_; ++i) {
    if (uriCodes_[i] == ElementURI::NO_CODE) {
      const unsigned short code = varList_[i] != nullptr
                                      ? Slate::GetElementURICode(Str(varList_[i]))
                                      : ElementURI::NO_CODE;
      if (code < CODE_SLOTS) {
        uriCodes_[i] = code;
        const ElementURI* uri = Slate::GetElementURI(code);
        isUniversal_[i] = uri != nullptr && uri->isUniversal();
        codeLookup_[code] = i;
      } else if (!Slate::DirectoryRead_) {
        initializedTableLogWriter_ = false;  // the name may still be announced
      }
    }
    if (units_[i] == nullptr && unitList_ != nullptr && unitList_[i] != nullptr) {
      units_[i] = UnitRegistry::FindUnit(Str(unitList_[i]));
    }
  }
  slateElementURICount_ = Slate::GetElementURICount();
}

bool TableLogWriter::footerRowWanted() const {
  return lastTime_ != Timestamp::NOT_SET_TIME && (interpolate_ || !rowsAtCycleStarts_);
}

bool TableLogWriter::isReaderColumn(int column) const {
  return column >= 0 && column < varCount_ && readerColumn_[static_cast<size_t>(column)] != 0;
}

void TableLogWriter::clearLookup() {
  initializedTableLogWriter_ = false;
  slateElementURICount_ = 0;
  for (int i = 0; i < varCount_; ++i) {
    uriCodes_[i] = ElementURI::NO_CODE;
    isUniversal_[i] = false;
    units_[i] = nullptr;
  }
  std::fill(codeLookup_, codeLookup_ + CODE_SLOTS, -1);
}

unsigned TableLogWriter::dispatchData(const DataEntry* entry) {
  const DataAccess* access = entry->getDataAccess();
  if (access == nullptr) return 0;
  const unsigned short code = access->getElementCode();
  unsigned bytes = 0;
  const int column = LookupAt(codeLookup_, code);
  if (column >= 0) bytes += giveToColumn(entry, column);
  if (entry->isBest()) {
    // The best source of a universal feeds the universal's column too (an accessor of the
    // universal itself has its column already).
    const unsigned short universal = access->getUniversalCode();
    if (universal != ElementURI::SELF_CODE && universal != code) {
      const int universalColumn = LookupAt(codeLookup_, universal);
      if (universalColumn >= 0) bytes += giveToColumn(entry, universalColumn);
    }
  }
  return bytes;
}

unsigned TableLogWriter::giveToColumn(const DataEntry* entry, int column) {
  return interpolate_ ? writeInterpolated(entry, column) : writeToColumn(entry, column);
}

unsigned TableLogWriter::dispatchCycleStart(const LogEntry* event) {
  if (static_cast<const EventEntry*>(event)->getEventType() != EventEntry::START_CYCLE) return 0;
  const Timestamp& time = event->getTimestamp();
  unsigned bytes = 0;
  if (rowsAtCycleStarts_) {
    // The cycle start follows its row's cells and carries the row time; one without a time
    // (a writer that never saw a cycle start) ends no row.
    if (time == Timestamp::NOT_SET_TIME) return 0;
    lastTime_ = time;
    bytes = writeRow();
    clearRow();
    return bytes;
  }
  if (lastTime_ != Timestamp::NOT_SET_TIME) {
    bytes = writeRow();
    clearRow();
  }
  lastTime_ = time;
  return bytes;
}

unsigned TableLogWriter::writeInterpolated(const LogEntry* entry, int column) {
  // An entry older than the last row written joins the time of that row.
  const Timestamp t = entry->getTimestamp() < lastTime_ ? lastTime_ : entry->getTimestamp();
  const int k = findRow(t);
  if (k < 0) return 0;
  Row& row = *interpBuffer_[static_cast<size_t>(k)];
  if (column >= 0) {
    fileCell(static_cast<const DataEntry*>(entry), k, column);
  } else {
    delete row.syslog;
    row.syslog = new SyslogEntry(*static_cast<const SyslogEntry*>(entry));
  }
  // The rows before the newest complete row up to row k are written.
  const int complete = newestCompleteRow(row.time);
  unsigned bytes = 0;
  for (int i = 0; i < complete; ++i) bytes += writeDataEntryRow();
  while (!completeTimes_.empty() && completeTimes_.front() < interpBuffer_.front()->time) {
    completeTimes_.pop_front();
  }
  return bytes;
}

int TableLogWriter::findRow(const Timestamp& t) {
  const size_t count = interpBuffer_.size();
  size_t index = count;
  // Entries arrive in time order, at the newest row or after it; others are searched for.
  if (count > 0 && !(interpBuffer_.back()->time < t)) {
    const auto later = std::lower_bound(
        interpBuffer_.begin(), interpBuffer_.end(), t,
        [](const Row* row, const Timestamp& time) { return row->time < time; });
    index = static_cast<size_t>(later - interpBuffer_.begin());
    if ((*later)->time == t) return static_cast<int>(index);
  }
  if (count >= maxPendingRows_) return -1;
  interpBuffer_.insert(interpBuffer_.begin() + static_cast<std::ptrdiff_t>(index), newRow(t));
  return static_cast<int>(index);
}

int TableLogWriter::newestCompleteRow(const Timestamp& limit) const {
  // Complete rows are few: the oldest row once rows were written, and rows that older entries
  // were placed in front of.
  for (auto time = completeTimes_.rbegin(); time != completeTimes_.rend(); ++time) {
    if (limit < *time) continue;
    if (!(interpBuffer_.front()->time < *time)) return -1;  // the oldest row alone
    const auto row = std::lower_bound(
        interpBuffer_.begin(), interpBuffer_.end(), *time,
        [](const Row* pending, const Timestamp& t) { return pending->time < t; });
    return static_cast<int>(row - interpBuffer_.begin());
  }
  return -1;
}

void TableLogWriter::fileCell(const DataEntry* entry, int k, int column) {
  Row& row = *interpBuffer_[static_cast<size_t>(k)];
  setCell(row, column, new DataEntry(entry));
  // A column without another pending cell has no earlier value to interpolate from.
  if (pendingCells_[static_cast<size_t>(column)] < 2) return;
  int j = k - 1;
  while (j >= 0 && interpBuffer_[static_cast<size_t>(j)]->cells[static_cast<size_t>(column)] ==
                       nullptr) {
    --j;
  }
  if (j < 0) return;
  const DataEntry* earlier = interpBuffer_[static_cast<size_t>(j)]->cells[static_cast<size_t>(column)];
  const bool written = entry->isDataWrite();
  for (int m = j + 1; m < k; ++m) {
    Row& between = *interpBuffer_[static_cast<size_t>(m)];
    DataEntry* cell;
    if (written) {
      cell = InterpolateDataEntry(between.time, earlier, entry);
    } else {
      if (column < MAX_READER_COLUMNS) readerColumn_[static_cast<size_t>(column)] = 1;
      cell = NanDataEntry(between.time, entry);
    }
    setCell(between, column, cell);
  }
}

void TableLogWriter::setCell(Row& row, int column, DataEntry* cell) {
  DataEntry*& slot = row.cells[static_cast<size_t>(column)];
  if (slot != nullptr) {
    delete slot;
  } else {
    ++row.present;
    ++pendingCells_[static_cast<size_t>(column)];
    if (isComplete(row)) markComplete(row.time);
  }
  slot = cell;
}

void TableLogWriter::markComplete(const Timestamp& time) {
  auto at = completeTimes_.end();
  while (at != completeTimes_.begin() && time < *(at - 1)) --at;
  completeTimes_.insert(at, time);
}

bool TableLogWriter::isComplete(const Row& row) const {
  return varCount_ > 0 && row.present == varCount_;
}

unsigned TableLogWriter::writeDataEntryRow() {
  Row* row = interpBuffer_.front();
  lastTime_ = row->time;
  unsigned bytes = 0;
  for (int column = 0; column < varCount_; ++column) {
    DataEntry*& cell = row->cells[static_cast<size_t>(column)];
    if (cell != nullptr) {
      bytes += writeToColumn(cell, column);
      delete cell;
      cell = nullptr;
      --row->present;
      --pendingCells_[static_cast<size_t>(column)];
    } else if (isReaderColumn(column)) {
      bytes += writeToColumn(nullptr, column);
    }
  }
  if (row->syslog != nullptr) {
    bytes += writeSyslog(row->syslog);
    delete row->syslog;
    row->syslog = nullptr;
  }
  bytes += writeRow();
  interpBuffer_.pop_front();
  recycle(row);
  return bytes;
}

TableLogWriter::Row* TableLogWriter::newRow(const Timestamp& t) {
  Row* row;
  if (spareRows_.empty()) {
    row = new Row;
    row->cells.assign(static_cast<size_t>(varCount_), nullptr);
  } else {
    row = spareRows_.back();
    spareRows_.pop_back();
  }
  row->time = t;
  return row;
}

void TableLogWriter::recycle(Row* row) {
  for (DataEntry*& cell : row->cells) {
    if (cell == nullptr) continue;
    delete cell;
    cell = nullptr;
  }
  delete row->syslog;
  row->syslog = nullptr;
  row->present = 0;
  spareRows_.push_back(row);
}

DataEntry* TableLogWriter::InterpolateDataEntry(const Timestamp& t, const DataEntry* earlier,
                                                const DataEntry* later) {
  DataEntry* cell = new DataEntry(later);
  cell->setTimestamp(t);
  DataValue* value = cell->getDataValue();
  const DataValue* earlierValue = earlier->getDataValue();
  if (value == nullptr || earlierValue == nullptr) return cell;
  const Unit& unit = later->getDataValue()->getUnit();
  double y0 = std::numeric_limits<double>::quiet_NaN();
  double y1 = y0;
  if (!earlierValue->copyTo(unit, y0) || !later->getDataValue()->copyTo(unit, y1)) {
    // A value that is no number (a text) cannot lie between two others: it steps, the earlier
    // value holding until the later one's own time.
    value->setFrom(*earlierValue);
    return cell;
  }
  const DataAccess* access = earlier->getDataAccess();
  double result;
  if (access != nullptr && access->getNoInterpFlag()) {
    result = t == later->getTimestamp() ? y1 : y0;
  } else {
    result = AuvMath::Interpolate1D(t.asDouble(), y0, y1, earlier->getTimestamp().asDouble(),
                                    later->getTimestamp().asDouble());
  }
  value->setFrom(unit, result);
  return cell;
}

DataEntry* TableLogWriter::NanDataEntry(const Timestamp& t, const DataEntry* entry) {
  DataEntry* cell = new DataEntry(entry);
  cell->setTimestamp(t);
  if (DataValue* value = cell->getDataValue()) {
    value->setFrom(value->getUnit(), std::numeric_limits<double>::quiet_NaN());
  }
  return cell;
}
