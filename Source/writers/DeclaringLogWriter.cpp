/*
 * Forwards log entries to a wrapped writer and writes ahead of them the directory records and the
 * start of cycle they rely on. write() chooses by entry type what has to come first, and the
 * declare helpers write it and return byte counts that add up to write()'s result. Three tables
 * indexed by code hold the address of the object last declared under each code, so a code that now
 * stands for another object is declared again. write() and resetInputs() lock writeMutex_; the
 * private helpers take no lock and rely on write() holding it.
 */
#include "writers/DeclaringLogWriter.h"

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/SyslogEntry.h"
#include "io/CodedStr.h"

// Keeps a reference to the time base, not its value, so declareCycle() reads whatever cycle start
// is current when it runs. The addParent() here is paired with the Release() in the destructor.
DeclaringLogWriter::DeclaringLogWriter(LogWriter* output, const Timestamp& inputTimeBase)
    : output_(output), inputTimeBase_(inputTimeBase), timed_(false), declaredKnown_(false) {
  if (output_ != nullptr) output_->addParent();
}

DeclaringLogWriter::~DeclaringLogWriter() { LogWriter::Release(output_); }

unsigned DeclaringLogWriter::writeHeader() {
  return output_ != nullptr ? output_->writeHeader() : 0;
}

void DeclaringLogWriter::setOutStream(OutStream& stream) {
  LogWriter::setOutStream(stream);
  if (output_ != nullptr) output_->setOutStream(stream);
}

unsigned DeclaringLogWriter::write(const LogEntry* entry, const Unit* unit) {
  MutexLocker lock(writeMutex_);
  // The helpers below use output_ without testing it, so this early return has to stay ahead of
  // them.
  if (entry == nullptr || output_ == nullptr) return 0;
  unsigned bytes = 0;
  switch (entry->getType()) {
    case LogEntry::DIRECTORY_LOG_ENTRY:
      // Only noted here; the record itself goes out unaltered through the last line of the method.
      noteDeclared(static_cast<const DirectoryEntry&>(*entry));
      break;
    case LogEntry::DATA_LOG_ENTRY: {
      const DataEntry& data = static_cast<const DataEntry&>(*entry);
      // An entry without a value or access record writes nothing, and needs nothing.
      if (data.getDataValue() == nullptr || data.getDataAccess() == nullptr) break;
      // C++ does not fix which operand of + runs first, so the directory records may come before
      // or after the cycle start. Both are out before the data record, which is what counts.
      bytes += declareData(data) + declareCycle();
      const unsigned short element = data.getDataAccess()->getElementCode();
      // The call both tests and marks. With element 7 not yet valued, a first unchanged record
      // gets false and is written through the copy; a second one gets true and is forwarded as it
      // stands.
      if (!data.isChanged() && !valued(element, true)) {
        const DataEntry withValue(&data);
        return bytes + output_->write(&withValue, unit);
      }
      // A changed record brings its own value, so later repeats of it need no copy.
      if (data.isChanged()) valued(element, true);
      break;
    }
    case LogEntry::EVENT_LOG_ENTRY: {
      const EventEntry& event = static_cast<const EventEntry&>(*entry);
      if (event.getEventType() == EventEntry::START_CYCLE) {
        // The input supplies a cycle start itself, so declareCycle() has nothing to add from here
        // on.
        timed_ = true;
      } else {
        bytes += declareEvent(event) + declareCycle();
      }
      break;
    }
    case LogEntry::SYSLOG_LOG_ENTRY: {
      const SyslogEntry& syslog = static_cast<const SyslogEntry&>(*entry);
      if (syslog.getSeverity() == Syslog::NONE) break;  // writes nothing
      bytes += declareName(syslog.getLoggerFacility().getCode()) + declareCycle();
      break;
    }
    default:
      break;
  }
  return bytes + output_->write(entry, unit);
}

void DeclaringLogWriter::endCycle() {
  if (output_ != nullptr) output_->endCycle();
}

unsigned DeclaringLogWriter::writeFooter() {
  return output_ != nullptr ? output_->writeFooter() : 0;
}

// Codes belong to one input, so marks kept across inputs could suppress a declaration the next one
// needs.
void DeclaringLogWriter::resetInputs() {
  MutexLocker lock(writeMutex_);
  names_.clear();
  elements_.clear();
  accesses_.clear();
  valued_.clear();
  timed_ = false;
  declaredKnown_ = false;
  if (output_ != nullptr) output_->resetInputs();
}

namespace {

// Marks `object` as declared under `code`.
void Mark(std::vector<const void*>& declared, unsigned short code, const void* object) {
  // Code 5 on an empty table grows it to six slots; 0 to 4 stay null, which means not declared.
  if (declared.size() <= code) declared.resize(size_t(code) + 1, nullptr);
  declared[code] = object;
}

}  // namespace

void DeclaringLogWriter::noteDeclared(const DirectoryEntry& entry) {
  switch (entry.getDirectoryType()) {
    case DirectoryEntry::NAME:
      Mark(names_, entry.getName()->getCode(), entry.getName());
      break;
    case DirectoryEntry::ELEMENT:
      Mark(elements_, entry.getElementURI()->getCode(), entry.getElementURI());
      break;
    case DirectoryEntry::ACCESSOR:
      Mark(accesses_, entry.getDataAccess()->getCode(), entry.getDataAccess());
      break;
    default:
      break;
  }
}

// A known access record returns early, on the assumption that its name and elements went out with
// it or before it. Otherwise the names and identifiers are written before the access record that
// refers to them by code. The single calls still matter after declareKnown(), for objects the
// slate gained since that one sweep.
unsigned DeclaringLogWriter::declareData(const DataEntry& entry) {
  DataAccess* access = entry.getDataAccess();
  const unsigned short code = access->getCode();
  if (code < accesses_.size() && accesses_[code] == access) return 0;
  unsigned bytes = declareKnown();
  bytes += declareName(access->getOwnerCode());
  bytes += declareElement(access->getElementCode());
  bytes += declareElement(access->getUniversalCode());
  return bytes + declare(accesses_, code, access);
}

unsigned DeclaringLogWriter::declareEvent(const EventEntry& entry) {
  return declareName(entry.getActorCode()) + declareElement(entry.getDataElementCode());
}

unsigned DeclaringLogWriter::declareName(unsigned short code) {
  if (code == CodedStr::NO_CODE) return 0;
  CodedStr* name = Slate::GetName(code);
  if (name == nullptr || (code < names_.size() && names_[code] == name)) return 0;
  // Safe in either order of evaluation: whichever call writes the name marks it, and the other
  // then finds it marked and adds no bytes.
  return declareKnown() + declare(names_, code, name);
}

unsigned DeclaringLogWriter::declareElement(unsigned short code) {
  if (code == ElementURI::NO_CODE) return 0;
  ElementURI* uri = Slate::GetElementURI(code);
  if (uri == nullptr || (code < elements_.size() && elements_[code] == uri)) return 0;
  return declareKnown() + declare(elements_, code, uri);
}

// Skips a code that is marked with any object, even if the slate now holds another; the caller's
// own declare() compares addresses and handles that case. Codes with no object behind them add
// nothing, since declare() ignores null.
unsigned DeclaringLogWriter::declareKnown() {
  if (declaredKnown_) return 0;
  declaredKnown_ = true;
  unsigned bytes = 0;
  for (unsigned short code = 0; code < Slate::NextNameCode_; ++code) {
    if (!marked(names_, code)) bytes += declare(names_, code, Slate::GetName(code));
  }
  for (unsigned short code = 0; code < Slate::NextElementURICode_; ++code) {
    if (!marked(elements_, code)) bytes += declare(elements_, code, Slate::GetElementURI(code));
  }
  for (unsigned short code = 0; code < Slate::NextDataAccessCode_; ++code) {
    if (!marked(accesses_, code)) bytes += declare(accesses_, code, Slate::GetDataAccess(code));
  }
  return bytes;
}

bool DeclaringLogWriter::marked(const std::vector<const void*>& declared, unsigned short code) {
  return code < declared.size() && declared[code] != nullptr;
}

// With no time base set, timed_ stays false, so a later record tries again once the input has
// reached a cycle.
unsigned DeclaringLogWriter::declareCycle() {
  if (timed_ || inputTimeBase_ == Timestamp::NOT_SET_TIME) return 0;
  timed_ = true;
  const EventEntry cycle(inputTimeBase_, EventEntry::NO_CODE, EventEntry::NO_CODE,
                         EventEntry::START_CYCLE, 0);
  return output_->write(&cycle, nullptr);
}

template <typename T>
unsigned DeclaringLogWriter::declare(std::vector<const void*>& declared, unsigned short code,
                                     T* object) {
  if (object == nullptr || (code < declared.size() && declared[code] == object)) return 0;
  Mark(declared, code, object);
  const DirectoryEntry record(object);
  return output_->write(&record, nullptr);
}

// Returns the state from before the marking, which lets write() test and mark in one call.
bool DeclaringLogWriter::valued(unsigned short code, bool mark) {
  if (valued_.size() <= code) valued_.resize(size_t(code) + 1, false);
  const bool was = valued_[code];
  if (mark) valued_[code] = true;
  return was;
}
