/*
 * Renders each entry into a buffer and passes text and line feed to the stream in one call.
 */
#include "writers/TextLogWriter.h"

#include "io/OutStream.h"
#include "format/DirectoryEntry.h"
#include "format/LogEntry.h"

TextLogWriter::TextLogWriter(OutStream& stream, bool withDirectory)
    : LogWriter(stream), withDirectory_(withDirectory) {}

TextLogWriter::TextLogWriter(bool withDirectory) : withDirectory_(withDirectory) {}

unsigned TextLogWriter::writeHeader() {
  if (!withDirectory_ || !isValid()) return 0;
  return DirectoryEntry::WriteVersionRecord(*logStream_);
}

unsigned TextLogWriter::write(const LogEntry* entry, const Unit* unit) {
  if (!isValid()) return 0;
  // Held until the stream write returns, because concurrent calls share line_.
  MutexLocker lock(writeMutex_);
  if (entry == nullptr) return 0;
  line_.clear();
  entry->appendText(line_, unit);
  // Tested before the line feed is added; afterwards the size is at least 1 and blank lines would
  // come out.
  if (line_.size() == 0) return 0;
  line_.append('\n');
  return static_cast<unsigned>(logStream_->write(line_.data(), line_.size()).bytesWritten());
}
