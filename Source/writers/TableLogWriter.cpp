/*
 * Routes each log entry by type to a column, a row end or a syslog hook, and decides when a table
 * row is finished. Without interpolation, cells reach the hooks at once and a cycle start ends the
 * row. With interpolation, entries wait in interpBuffer_ until a later complete row lets the older
 * ones go out through the same hooks. Both ways share lastTime_, which must hold the row's time
 * before writeRow runs. The column lookup is refreshed ahead of every dispatched entry, because
 * names can become known while the log is being read.
 */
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

// Keeps the per-column arrays at one element or more when there are no columns.
int Slots(int count) { return count > 0 ? count : 1; }

// Codes from CODE_SLOTS upwards, NO_CODE among them, give -1 instead of reading past the table.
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
      interpBuffer_(varCount_, outputTo != nullptr ? FORWARDER_MAX_ROWS : RENDERER_MAX_ROWS),
      readerColumn_(static_cast<size_t>(varCount_), 0) {
  if (outputTo_ != nullptr) outputTo_->addParent();
  // The arrays allocated above hold no defined values until clearLookup fills them, so this call
  // must stay. It also resets the inputs of the output writer.
  TableLogWriter::resetInputs();
}

// Rows still pending are dropped here, not written, so writeFooter has to run first if they are
// wanted.
TableLogWriter::~TableLogWriter() {
  delete[] units_;
  delete[] uriCodes_;
  delete[] isUniversal_;
  delete[] codeLookup_;
  if (outputTo_ != nullptr) {
    // After an earlier writeFooter this is a second footer call on the output writer, which must
    // accept it, as TextTableLogWriter does by returning 0.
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
  // Pending rows go out first, while the units and column codes they were filed under are still in
  // place.
  writeAllInterpolated();
  if (outputTo_ != nullptr) outputTo_->resetInputs();
  clearLookup();
}

// Ends because writeDataEntryRow removes one row on each pass.
unsigned TableLogWriter::writeAllInterpolated() {
  if (!interpolate_) return 0;
  unsigned bytes = 0;
  while (!interpBuffer_.empty()) bytes += writeDataEntryRow();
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
      // Interpolated rows come from the times of the entries, so cycle starts have no part in
      // them.
      return interpolate_ ? 0 : dispatchCycleStart(entry);
    case LogEntry::SYSLOG_LOG_ENTRY:
      return interpolate_ ? writeInterpolated(entry, -1)
                          : writeSyslog(static_cast<const SyslogEntry*>(entry));
    default:
      return 0;
  }
}

// Comparing counts avoids a search per entry: after a lookup at 40 identifiers, unresolved names
// are tried again only when the count is no longer 40.
void TableLogWriter::updateColumnLookup() {
  if (!initializedTableLogWriter_ && Slate::GetElementURICount() != slateElementURICount_) {
    initializeTableLogWriter();
  }
}

void TableLogWriter::initializeTableLogWriter() {
  // Set first and taken back below by a column that is still unresolved while the directory is
  // incomplete.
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
        // A code leads to one column; if two columns resolve to the same code, the later one holds
        // the slot.
        codeLookup_[code] = i;
      } else if (!Slate::DirectoryRead_) {
        initializedTableLogWriter_ = false;  // the name may still be announced
      }
    }
    // An unknown unit does not keep the lookup open. It is tried again only when a missing name
    // causes another pass.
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

// One entry can fill two columns: with element code 12 and universal code 7, a best entry goes to
// the column of 12 and to the column of 7, where these exist. An entry without an accessor is
// dropped.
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
  // Must follow writeRow, which stamps the closed row with the old time.
  lastTime_ = time;
  return bytes;
}

unsigned TableLogWriter::writeInterpolated(const LogEntry* entry, int column) {
  // An entry older than the last row written joins the time of that row.
  const Timestamp t = entry->getTimestamp() < lastTime_ ? lastTime_ : entry->getTimestamp();
  const int k = interpBuffer_.findOrInsert(t);
  // Without a row to go into, the entry is left out.
  if (k < 0) return 0;
  if (column >= 0) {
    fileCell(static_cast<const DataEntry*>(entry), k, column);
  } else {
    interpBuffer_.setSyslog(k, *static_cast<const SyslogEntry*>(entry));
  }
  // The rows before the newest complete row up to row k are written.
  const int complete = interpBuffer_.newestCompleteRow(k);
  unsigned bytes = 0;
  // Each call removes row 0, so the rest move up. With complete at 3, rows 0 to 2 are written and
  // row 3 stays as the new oldest.
  for (int i = 0; i < complete; ++i) bytes += writeDataEntryRow();
  return bytes;
}

void TableLogWriter::fileCell(const DataEntry* entry, int k, int column) {
  // Stored before the count below, which therefore includes this cell.
  interpBuffer_.setEntry(k, column, entry);
  // A column without another pending cell has no earlier value to interpolate from.
  if (interpBuffer_.cellsInColumn(column) < 2) return;
  int j = k - 1;
  while (j >= 0 && !interpBuffer_.hasCell(j, column)) --j;
  // Either the column's other cells lie in later rows, or the earlier one is in the adjacent row
  // and leaves no gap.
  if (j < 0 || j + 1 == k) return;
  const DataEntry* earlier = interpBuffer_.entryAt(j, column);
  // With cells in rows 2 and 5, rows 3 and 4 are filled.
  for (int m = j + 1; m < k; ++m) fillBetween(m, j, k, column, earlier, entry);
}

void TableLogWriter::fillBetween(int m, int j, int k, int column, const DataEntry* earlier,
                                 const DataEntry* later) {
  if (!later->isDataWrite()) {
    // A reader's values say nothing about the times between them.
    if (column < MAX_READER_COLUMNS) readerColumn_[static_cast<size_t>(column)] = 1;
    interpBuffer_.setValue(m, column, k, std::numeric_limits<double>::quiet_NaN());
    return;
  }
  const DataValue* laterValue = later->getDataValue();
  const DataValue* earlierValue = earlier->getDataValue();
  if (laterValue == nullptr || earlierValue == nullptr) {
    interpBuffer_.setStep(m, column, k);
    return;
  }
  // Both values are read in the later entry's unit, so that they can be combined as plain numbers.
  const Unit& unit = laterValue->getUnit();
  double y0 = std::numeric_limits<double>::quiet_NaN();
  double y1 = y0;
  if (!earlierValue->copyTo(unit, y0) || !laterValue->copyTo(unit, y1)) {
    // A value that is no number (a text) cannot lie between two others: it steps, the earlier
    // value holding until the later one's own time.
    interpBuffer_.setStep(m, column, j);
    return;
  }
  const Timestamp& t = interpBuffer_.time(m);
  const DataAccess* access = earlier->getDataAccess();
  double value;
  // A flagged element holds its earlier value: 5 at 10 s and 9 at 14 s give 5 at 12 s.
  if (access != nullptr && access->getNoInterpFlag()) {
    value = t == later->getTimestamp() ? y1 : y0;
  } else {
    // The same two values give 7 at 12 s, halfway between them.
    value = AuvMath::Interpolate1D(t.asDouble(), y0, y1, earlier->getTimestamp().asDouble(),
                                   later->getTimestamp().asDouble());
  }
  interpBuffer_.setValue(m, column, k, value);
}

// Needs at least one pending row. lastTime_ is set first because writeRow uses it as the stamp and
// later entries are held to it.
unsigned TableLogWriter::writeDataEntryRow() {
  lastTime_ = interpBuffer_.time(0);
  unsigned bytes = 0;
  for (int column = 0; column < varCount_; ++column) {
    if (const DataEntry* cell = interpBuffer_.entryAt(0, column)) {
      bytes += writeToColumn(cell, column);
    } else if (isReaderColumn(column)) {
      // The null cell makes a renderer that keeps old texts show an empty value instead of
      // repeating the last one.
      bytes += writeToColumn(nullptr, column);
    }
  }
  if (const SyslogEntry* syslog = interpBuffer_.syslogAt(0)) bytes += writeSyslog(syslog);
  bytes += writeRow();
  // Comes last, since the cells and the syslog entry handed to the hooks belong to this row.
  interpBuffer_.popOldest();
  return bytes;
}
