// RecordingLogWriter: a LogWriter for tests that records every call it receives (headers,
// entries with their units, cycle ends, footers, input resets) and counts its own destruction, so
// that tests of wrapping writers, engines and associations can check what reached the inner
// writer and who deleted it.
//
// When it has a stream it also writes: `header` on writeHeader, `payload` on each write and
// `footer` on writeFooter, returning what the stream reports. `reportedBytes` (when not negative)
// replaces the byte count its write returns, to test callers that act on that count.
//
//   int deleted = 0;
//   auto* inner = new RecordingLogWriter(&deleted);
//   inner->payload = "x\n";
//   FileLogWriter file(Str(path.c_str()), inner, false, nullptr);
#pragma once

#include <string>
#include <vector>

#include "io/OutStream.h"
#include "dispatch/LogWriter.h"

namespace testing_support {

class RecordingLogWriter : public LogWriter {
public:
  struct Call {
    const LogEntry* entry;
    const Unit* unit;
  };

  explicit RecordingLogWriter(int* deletions = nullptr) : deletions_(deletions) {}
  ~RecordingLogWriter() override {
    if (deletions_ != nullptr) ++*deletions_;
  }

  unsigned writeHeader() override {
    ++headers;
    return emit(header);
  }
  unsigned write(const LogEntry* entry, const Unit* unit) override {
    calls.push_back(Call{entry, unit});
    const unsigned bytes = emit(payload);
    return reportedBytes >= 0 ? static_cast<unsigned>(reportedBytes) : bytes;
  }
  void endCycle() override { ++endCycles; }
  unsigned writeFooter() override {
    ++footers;
    return emit(footer);
  }
  void resetInputs() override { ++resets; }

  // The stream given by setOutStream (or the constructor), null when none.
  OutStream* stream() const { return logStream_; }

  std::string header;
  std::string payload;
  std::string footer;
  int reportedBytes = -1;

  std::vector<Call> calls;
  int headers = 0;
  int footers = 0;
  int endCycles = 0;
  int resets = 0;

private:
  unsigned emit(const std::string& bytes) {
    if (logStream_ == nullptr || bytes.empty() || !logStream_->isWritable()) return 0;
    return static_cast<unsigned>(logStream_->write(bytes.data(), bytes.size()).bytesWritten());
  }

  int* deletions_;
};

}  // namespace testing_support
