/*
 * Lets through the data entries of chosen elements and, if asked, cycle starts, and drops the
 * rest. Listed names are resolved to element codes through the slate, and two tables indexed by
 * code then give the position in the variable or attribute list, or -1. write() resolves names
 * when needed and passes data entries to writeDataEntry(), which looks up the codes and hands
 * matches to writeData() or writeAtt(). resetInputs() forgets the codes, since they belong to one
 * input.
 */
#include "writers/FilterLogWriter.h"

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/EventEntry.h"
#include "units/UnitRegistry.h"
#include "utils/Mutex.h"

namespace {

// One look-up slot per possible element code.
constexpr unsigned CODE_SLOTS = ElementURI::NO_CODE;

// NO_CODE equals the table size, so the test also keeps an absent code from indexing past the end.
int LookupAt(const int* lookup, unsigned short code) {
  return code < CODE_SLOTS ? lookup[code] : -1;
}

}  // namespace

// Negative counts become 0, and each array gets at least one slot. The array sizes use varCount_
// and attCount_, so the class must declare those members ahead of the arrays: members are
// initialised in declaration order. The name and unit lists are read again at each resolving pass
// and must stay valid as long as the writer is in use.
FilterLogWriter::FilterLogWriter(LogWriter* outputTo, int varCount, char** varList,
                                 char** unitList, bool passCycleStarts, int attCount,
                                 char** attList)
    : outputTo_(outputTo), varCount_(varCount > 0 ? varCount : 0), varList_(varList),
      unitList_(unitList), units_(new const Unit*[varCount_ > 0 ? varCount_ : 1]),
      passCycleStarts_(passCycleStarts), attCount_(attCount > 0 ? attCount : 0),
      attList_(attList), uriCodes_(new unsigned short[varCount_ > 0 ? varCount_ : 1]),
      codeLookup_(new int[CODE_SLOTS]),
      attUriCodes_(new unsigned short[attCount_ > 0 ? attCount_ : 1]),
      attCodeLookup_(new int[CODE_SLOTS]), isUniversal_(new bool[varCount_ > 0 ? varCount_ : 1]),
      lastTime_(Timestamp::NOT_SET_TIME), initializedFilterLogWriter_(false),
      slateElementURICount_(0) {
  if (outputTo_ != nullptr) outputTo_->addParent();
  // Gives the new arrays their first values, as new leaves them unset; it also resets the wrapped
  // writer.
  resetInputs();
}

FilterLogWriter::~FilterLogWriter() {
  delete[] units_;
  delete[] uriCodes_;
  delete[] codeLookup_;
  delete[] attUriCodes_;
  delete[] attCodeLookup_;
  delete[] isUniversal_;
  LogWriter::Release(outputTo_);
}

unsigned FilterLogWriter::writeHeader() {
  return outputTo_ != nullptr ? outputTo_->writeHeader() : 0;
}

void FilterLogWriter::endCycle() {
  if (outputTo_ != nullptr) outputTo_->endCycle();
}

unsigned FilterLogWriter::writeFooter() {
  return outputTo_ != nullptr ? outputTo_->writeFooter() : 0;
}

void FilterLogWriter::config(Logger& logger) {
  if (outputTo_ != nullptr) outputTo_->config(logger);
}

void FilterLogWriter::resetInputs() {
  if (outputTo_ != nullptr) outputTo_->resetInputs();
  for (int i = 0; i < varCount_; ++i) {
    uriCodes_[i] = ElementURI::NO_CODE;
    units_[i] = nullptr;
    isUniversal_[i] = false;
  }
  for (int j = 0; j < attCount_; ++j) attUriCodes_[j] = ElementURI::NO_CODE;
  for (unsigned c = 0; c < CODE_SLOTS; ++c) {
    codeLookup_[c] = -1;
    attCodeLookup_[c] = -1;
  }
  initializedFilterLogWriter_ = false;
  // With the count at 0, the first write() after the slate holds an element starts a resolving
  // pass.
  slateElementURICount_ = 0;
}

// Folds an unknown or null name into NO_CODE, so callers have one value to test and any other
// result is a valid table index.
unsigned short FilterLogWriter::LookUp(const char* name, bool& isUniversal) {
  isUniversal = false;
  if (name == nullptr) return ElementURI::NO_CODE;
  const unsigned short code = Slate::GetElementURICode(Str(name));
  if (code >= CODE_SLOTS) return ElementURI::NO_CODE;
  const ElementURI* uri = Slate::GetElementURI(code);
  isUniversal = uri != nullptr && uri->isUniversal();
  return code;
}

// May run several times per input: names already found are skipped and the others tried again. The
// flag is set first and withdrawn if a name is missing while the directory is still being read;
// once DirectoryRead_ is set, missing names are given up.
void FilterLogWriter::initializeFilterLogWriter() {
  slateElementURICount_ = Slate::GetElementURICount();
  initializedFilterLogWriter_ = true;
  for (int i = 0; i < varCount_; ++i) {
    if (uriCodes_[i] != ElementURI::NO_CODE) continue;
    bool universal = false;
    const unsigned short code = LookUp(varList_[i], universal);
    if (code != ElementURI::NO_CODE) {
      uriCodes_[i] = code;
      isUniversal_[i] = universal;
      // For a name listed twice the later position wins: with A, B, A the slot of A holds 2, so an
      // entry matches once and takes the third unit.
      codeLookup_[code] = i;
    } else if (!Slate::DirectoryRead_) {
      initializedFilterLogWriter_ = false;
    }
  }
  // The unit list may be null, as may single items in it; those variables keep a null unit.
  for (int i = 0; unitList_ != nullptr && i < varCount_; ++i) {
    if (units_[i] == nullptr && unitList_[i] != nullptr) {
      units_[i] = UnitRegistry::FindUnit(Str(unitList_[i]));
    }
  }
  for (int j = 0; j < attCount_; ++j) {
    if (attUriCodes_[j] != ElementURI::NO_CODE) continue;
    bool universal = false;
    const unsigned short code = LookUp(attList_[j], universal);
    if (code != ElementURI::NO_CODE) {
      attUriCodes_[j] = code;
      attCodeLookup_[code] = j;
    } else if (!Slate::DirectoryRead_) {
      initializedFilterLogWriter_ = false;
    }
  }
}

unsigned FilterLogWriter::write(const LogEntry* entry, const Unit* unit) {
  MutexLocker lock(writeMutex_);
  if (entry == nullptr) return 0;
  // Tries again only when the slate's element count has changed, which spares a full look-up for
  // every entry. Entries of a name not resolved yet find -1 and are dropped.
  if (!initializedFilterLogWriter_ && Slate::GetElementURICount() != slateElementURICount_) {
    initializeFilterLogWriter();
  }
  if (entry->getType() == LogEntry::DATA_LOG_ENTRY) {
    return writeDataEntry(static_cast<const DataEntry*>(entry), unit);
  }
  if (entry->getType() == LogEntry::EVENT_LOG_ENTRY && passCycleStarts_) {
    const EventEntry* event = static_cast<const EventEntry*>(entry);
    if (event->getEventType() != EventEntry::START_CYCLE) return 0;
    unsigned bytes = 0;
    // The first cycle start is only remembered; later ones are written. lastTime_ is updated
    // afterwards, so it still holds the previous start during writeCycleStart().
    if (lastTime_ != Timestamp::NOT_SET_TIME) bytes = writeCycleStart(event);
    lastTime_ = event->getTimestamp();
    return bytes;
  }
  return 0;
}

// One entry can be written more than once. If code 12 has universal 5 and both are listed, a best
// entry goes out for each, with the unit of each position unless the caller gave one. An entry
// that is not best counts only under its own code.
unsigned FilterLogWriter::writeDataEntry(const DataEntry* entry, const Unit* unit) {
  const DataAccess* access = entry->getDataAccess();
  if (access == nullptr) return 0;
  const unsigned short code = access->getElementCode();
  unsigned bytes = 0;
  const int i = LookupAt(codeLookup_, code);
  if (i >= 0) bytes += writeData(entry, i, unit != nullptr ? unit : units_[i]);
  const unsigned short universal = access->getUniversalCode();
  // The last test keeps an element that is its own universal from being written twice.
  if (entry->isBest() && universal < ElementURI::NO_CODE && universal != code) {
    const int k = LookupAt(codeLookup_, universal);
    if (k >= 0) bytes += writeData(entry, k, unit != nullptr ? unit : units_[k]);
  }
  const int j = LookupAt(attCodeLookup_, code);
  // Attributes have no unit list, so only the caller's unit applies; j is a position in the
  // attribute list, not the variable list.
  if (j >= 0) bytes += writeAtt(entry, j, unit);
  return bytes;
}

unsigned FilterLogWriter::writeCycleStart(const EventEntry* entry) {
  return outputTo_ != nullptr ? outputTo_->write(entry, nullptr) : 0;
}

// The list position is left unnamed because this version forwards the entry without using it.
unsigned FilterLogWriter::writeData(const DataEntry* entry, int, const Unit* unit) {
  return outputTo_ != nullptr ? outputTo_->write(entry, unit) : 0;
}

unsigned FilterLogWriter::writeAtt(const DataEntry* entry, int index, const Unit* unit) {
  return writeData(entry, index, unit);
}
