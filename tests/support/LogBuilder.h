// Test fixtures for log readers.
//
// LogBuilder composes the bytes of a binary slate log readably, record by record, with the
// entries' own write, keeping the time base as a writer does (a start of cycle moves it):
//
//   LogBuilder log;
//   log.version().name(1, "Nav").element(0, "Nav", "depth").accessor(1, 1, 0)
//      .cycle(T0).data(1, T0 + Timespan(0, 500000), 12.5).syslog(T0, 1, Syslog::INFO, "hello");
//   MemoryInStream in(log.bytes());
//
// Accessors are DOUBLE8 values in meters written by their owner, in micro precision unless told
// otherwise. Names used as syslog facilities or run-event actors need a name record first.
//
// EntryCapture is a writer that keeps a copy of what it was handed (kind, time, text line), since
// readers delete their entries as soon as the engine has offered them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "format/LogEntry.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "dispatch/Syslog.h"
#include "support/MemoryStreams.h"
#include "utils/Timestamp.h"

class DataAccess;

namespace testing_support {

class LogBuilder {
public:
  LogBuilder();
  ~LogBuilder();
  LogBuilder(const LogBuilder&) = delete;
  LogBuilder& operator=(const LogBuilder&) = delete;

  // A version record; 0 writes the log version in effect.
  LogBuilder& version(unsigned short version = 0);
  // Directory records for a name, an element identifier "<owner>.<name>" and an accessor.
  LogBuilder& name(unsigned short code, const char* name);
  LogBuilder& element(unsigned short code, const char* owner, const char* name);
  LogBuilder& accessor(unsigned short code, unsigned short ownerCode, unsigned short elementCode,
                       Logger::TimePrecisionType precision = Logger::TIME_PRECISION_MICROS);
  // A start of cycle at `when`, which becomes the time base.
  LogBuilder& cycle(const Timestamp& when);
  // A value written through accessor `accessCode` (declared with accessor() before).
  LogBuilder& data(unsigned short accessCode, const Timestamp& when, double value);
  // A record of accessor `accessCode` that carries no value: it repeats its element's.
  LogBuilder& same(unsigned short accessCode, const Timestamp& when);
  // A mission run event of component `actorCode`: a loop number, 0 stopped or -1 preempted.
  LogBuilder& run(const Timestamp& when, unsigned short actorCode, int runLoop);
  LogBuilder& syslog(const Timestamp& when, unsigned short facilityCode, Syslog::Severity severity,
                     const char* message);
  // Bytes as they are.
  LogBuilder& raw(const std::string& bytes);

  const std::string& bytes() const { return out_.bytes(); }
  size_t size() const { return out_.bytes().size(); }
  const Timestamp& timeBase() const { return timeBase_; }

private:
  LogBuilder& add(const LogEntry& entry);

  MemoryOutStream out_;
  Timestamp timeBase_;
  std::map<unsigned short, std::unique_ptr<DataAccess>> accessors_;
};

// What a writer was handed, copied out of the entry.
struct CapturedEntry {
  LogEntry::Type type;
  Timestamp time;
  std::string text;  // toString(null)
};

class EntryCapture : public LogWriter {
public:
  unsigned write(const LogEntry* entry, const Unit* unit) override;

  // Those of one kind, in order.
  std::vector<CapturedEntry> ofType(LogEntry::Type type) const;
  // The times of the entries that are not directory entries, in order.
  std::vector<Timestamp> timedTimes() const;

  std::vector<CapturedEntry> entries;
};

}  // namespace testing_support
