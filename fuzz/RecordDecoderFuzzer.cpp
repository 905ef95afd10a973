// Fuzz target: the record decoder over a byte buffer. The bytes are a binary slate log read from
// memory by a BinaryLogReader, resynchronised after a damaged record one byte past its start as
// the file reader does. Every entry that comes through is rendered as text and encoded again,
// and the decoder's own messages are rendered as the message printer renders them.
//
// Beyond the sanitizers it checks that decoding ends: each read either consumes bytes or ends
// the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dispatch/LogEngine.h"
#include "dispatch/LogQueue.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "format/BinaryLogReader.h"
#include "format/LogEntry.h"
#include "support/MemoryStreams.h"
#include "support/ProcessState.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

namespace {

using testing_support::MemoryInStream;
using testing_support::MemoryOutStream;

// Renders every entry it is given and writes it again against a time base of its own.
class RenderingWriter : public LogWriter {
public:
  unsigned write(const LogEntry* entry, const Unit* unit) override {
    const Str text = entry->toString(unit);
    out_.write(text.cStr(), text.length());
    const unsigned bytes = entry->write(timeBase_, out_);
    out_.clear();
    return bytes;
  }

private:
  Timestamp timeBase_ = Timestamp::NOT_SET_TIME;
  MemoryOutStream out_;
};

void Decode(const uint8_t* data, size_t size) {
  MemoryInStream in(std::string(reinterpret_cast<const char*>(data), size));
  LogQueue queue;
  LogEngine writeEngine(queue);
  LogEngine syslogEngine(LogQueue::Instance());
  writeEngine.addAssociation(new RenderingWriter, nullptr);
  syslogEngine.addAssociation(new RenderingWriter, nullptr);
  Logger logger("krovnal");
  const Timestamp noTime = Timestamp::NOT_SET_TIME;
  const Str noComponent;
  BinaryLogReader reader(logger, noTime, noTime, noComponent, &writeEngine, &syslogEngine);
  reader.setInStream(in);
  while (!in.eof()) {
    const size_t start = in.tell();
    const unsigned count = reader.read();
    if (reader.hasError() && count == 0 && !in.eof()) {
      in.seek(start + 1);
    } else if (in.tell() == start && !in.eof()) {
      std::fprintf(stderr, "decoding made no progress at offset %zu\n", start);
      std::abort();
    }
  }
  writeEngine.uninitialize();
  syslogEngine.uninitialize();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ProcessState::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decode(data, size);
  ProcessState::Reset();
  return 0;
}
