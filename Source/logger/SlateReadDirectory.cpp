// The slate's directory pass over a log file: a reader pair without engines decodes the whole
// file, so that every directory record registers its content, and discards every entry.
#include "data/Slate.h"
#include "logger/BinaryLogReader.h"
#include "logger/FileLogReader.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

namespace {

// Calls of read() in a row that found nothing before the file (or series) counts as finished.
const int MAX_EMPTY_READS = 20;

}  // namespace

void Slate::ReadDirectory(const Str& name) {
  const Str noComponent;
  FileLogReader reader(name, new BinaryLogReader(GetLogger(), Timestamp::NOT_SET_TIME,
                                                 Timestamp::NOT_SET_TIME, noComponent, nullptr,
                                                 nullptr));
  int emptyReads = 0;
  while (emptyReads < MAX_EMPTY_READS) {
    emptyReads = reader.read() != 0 ? 0 : emptyReads + 1;
    DirectoryRead_ = true;
  }
}
