// The slate's directory pass over a log file: a reader pair without engines decodes the whole
// file, so that every directory record registers its content, and discards every entry.
#include "data/Slate.h"
#include "format/BinaryLogReader.h"
#include "format/FileLogReader.h"
#include "utils/Str.h"
#include "utils/Timestamp.h"

void Slate::ReadDirectory(const Str& name) {
  const Str noComponent;
  FileLogReader reader(name, new BinaryLogReader(GetLogger(), Timestamp::NOT_SET_TIME,
                                                 Timestamp::NOT_SET_TIME, noComponent, nullptr,
                                                 nullptr));
  reader.readToEnd();
  DirectoryRead_ = true;
}
