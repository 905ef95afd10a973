/*
 * Turns each entry into text and sends it to the stream with a line feed, skipping entries that
 * render to nothing.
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
  // Held across both writes below, so that another thread's entry cannot land between a text and
  // its line feed.
  MutexLocker lock(writeMutex_);
  if (entry == nullptr) return 0;
  const Str text = entry->toString(unit);
  if (text.length() == 0) return 0;
  size_t bytes = logStream_->write(text.data(), text.length()).bytesWritten();
  bytes += logStream_->write("\n", 1).bytesWritten();
  return static_cast<unsigned>(bytes);
}
