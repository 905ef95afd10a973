/*
 * Builds a binary log in memory and captures entries handed to a writer. Each record method of
 * LogBuilder makes a temporary entry and passes it to add(), which has it write itself to the
 * shared stream against the shared time base, so the order of calls is the order of the bytes.
 * Data records look up an accessor kept from an earlier accessor() call. EntryCapture copies each
 * entry's type, time and text, and its queries filter those copies.
 */
#include "support/LogBuilder.h"

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/EventEntry.h"
#include "format/SyslogEntry.h"
#include "units/Units.h"
#include "io/CodedStr.h"

namespace testing_support {

LogBuilder::LogBuilder() : out_("log"), timeBase_(Timestamp::NOT_SET_TIME) {}

LogBuilder::~LogBuilder() = default;

LogBuilder& LogBuilder::version(unsigned short version) { return add(DirectoryEntry(version)); }

LogBuilder& LogBuilder::name(unsigned short code, const char* name) {
  CodedStr codedName(Str(name), code);
  return add(DirectoryEntry(&codedName));
}

LogBuilder& LogBuilder::element(unsigned short code, const char* owner, const char* name) {
  ElementURI uri(code, owner, name);
  return add(DirectoryEntry(&uri));
}

LogBuilder& LogBuilder::accessor(unsigned short code, unsigned short ownerCode,
                                 unsigned short elementCode,
                                 Logger::TimePrecisionType precision) {
  auto access = std::make_unique<DataAccess>(ownerCode, elementCode, ElementURI::NO_CODE,
                                             &Units::METER, DOUBLE8, 8, DataAccessor::DATA_WRITER,
                                             code, false, precision);
  // The record is written while `access` still owns the object, as the move below leaves it null.
  // The map then keeps the accessor alive for data() and same(); declaring a code again destroys
  // the former one.
  add(DirectoryEntry(access.get()));
  accessors_[code] = std::move(access);
  return *this;
}

LogBuilder& LogBuilder::cycle(const Timestamp& when) {
  return add(EventEntry(when, EventEntry::NO_CODE, EventEntry::NO_CODE, EventEntry::START_CYCLE,
                        0.0));
}

LogBuilder& LogBuilder::data(unsigned short accessCode, const Timestamp& when, double value) {
  // at() throws std::out_of_range for a code that accessor() has not declared.
  DataAccess* access = accessors_.at(accessCode).get();
  return add(DataEntry(access, Units::METER.dataValue(value, DOUBLE8), when, false, true));
}

LogBuilder& LogBuilder::same(unsigned short accessCode, const Timestamp& when) {
  DataAccess* access = accessors_.at(accessCode).get();
  // The 0.0 only fills the argument; the last flag, false here and true in data(), marks a record
  // without a value.
  return add(DataEntry(access, Units::METER.dataValue(0.0, DOUBLE8), when, false, false));
}

LogBuilder& LogBuilder::run(const Timestamp& when, unsigned short actorCode, int runLoop) {
  return add(EventEntry(when, actorCode, runLoop));
}

LogBuilder& LogBuilder::syslog(const Timestamp& when, unsigned short facilityCode,
                               Syslog::Severity severity, const char* message) {
  const CodedStr facility(Str("facility"), facilityCode);
  return add(SyslogEntry(Str(message), severity, facility, when));
}

LogBuilder& LogBuilder::raw(const std::string& bytes) {
  out_.write(bytes.data(), bytes.size());
  return *this;
}

LogBuilder& LogBuilder::add(const LogEntry& entry) {
  // The time base goes to every entry, so moving a cycle() call changes what the records after it
  // are written against.
  entry.write(timeBase_, out_);
  return *this;
}

unsigned EntryCapture::write(const LogEntry* entry, const Unit* unit) {
  // A null entry is not stored and counts as 0 written; any other counts as 1.
  if (entry == nullptr) return 0;
  const Str text = entry->toString(unit);
  // The text is copied by length, so a NUL inside it does not cut it short.
  entries.push_back(CapturedEntry{entry->getType(), entry->getTimestamp(),
                                  std::string(text.cStr(), text.length())});
  return 1;
}

std::vector<CapturedEntry> EntryCapture::ofType(LogEntry::Type type) const {
  std::vector<CapturedEntry> found;
  for (const CapturedEntry& entry : entries) {
    if (entry.type == type) found.push_back(entry);
  }
  return found;
}

std::vector<Timestamp> EntryCapture::timedTimes() const {
  std::vector<Timestamp> times;
  for (const CapturedEntry& entry : entries) {
    if (entry.type != LogEntry::DIRECTORY_LOG_ENTRY) times.push_back(entry.time);
  }
  return times;
}

}  // namespace testing_support
