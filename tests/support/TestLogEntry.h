// TestLogEntry: a minimal concrete LogEntry for tests of code that holds, routes or deletes
// entries without caring about their payload (queues, engines, loggers). Its kind and time are
// chosen freely; every destruction is counted so that tests can check who deletes what.
// Allocated with the ordinary operators, not from a pool.
#pragma once

#include "io/OutStream.h"
#include "format/LogEntry.h"
#include "utils/Str.h"

namespace testing_support {

class TestLogEntry : public LogEntry {
public:
  explicit TestLogEntry(Type type = DATA_LOG_ENTRY,
                        const Timestamp& when = Timestamp(1600000000, 0), int id = 0)
      : LogEntry(type, when), id_(id) {}
  ~TestLogEntry() override { ++Destroyed_; }

  // Writes the id as one byte.
  unsigned int write(Timestamp&, OutStream& out) const override {
    out.writeChar(static_cast<signed char>(id_));
    return static_cast<unsigned int>(out.bytesWritten());
  }
  // "entry <id>".
  Str toString(const Unit*) const override { return Str("entry ") += id_; }

  int getId() const { return id_; }

  // Number of TestLogEntry objects destroyed so far; tests reset it.
  static int Destroyed_;

private:
  int id_;
};

inline int TestLogEntry::Destroyed_ = 0;

}  // namespace testing_support
