/*
 * Turns entries back into binary records on one stream. timeBase_ links them: entry->write codes a
 * timed record against it and a start of cycle moves it, so entries must arrive in log order.
 * writeMutex_ guards that base and keeps the pieces written for one entry together. Version
 * records that announce a log without flag bits are replaced on the way through.
 */
#include "format/BinaryLogWriter.h"

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "io/OutStream.h"
#include "format/DataEntry.h"
#include "format/DirectoryEntry.h"
#include "format/LogEntry.h"

BinaryLogWriter::BinaryLogWriter(OutStream& out, bool withDirectory)
    : LogWriter(out), timeBase_(Timestamp::NOT_SET_TIME), withDirectory_(withDirectory),
      debug_(false) {}

BinaryLogWriter::BinaryLogWriter(bool withDirectory, bool debug)
    : timeBase_(Timestamp::NOT_SET_TIME), withDirectory_(withDirectory), debug_(debug) {}

unsigned BinaryLogWriter::writeHeader() {
  // Checked before logStream_ is dereferenced, because the stream may not have been given yet.
  if (!withDirectory_ || !isValid()) return 0;
  return DirectoryEntry::WriteVersionRecord(*logStream_);
}

unsigned BinaryLogWriter::write(const LogEntry* entry, const Unit* unit) {
  MutexLocker lock(writeMutex_);
  if (entry == nullptr || logStream_ == nullptr) return 0;
  // Text, record and newline go out under the one lock, but only the record counts in the result.
  if (debug_) writeDebugText(entry, unit);
  const unsigned bytes = isVersionWithoutFlag(entry) ? DirectoryEntry::WriteVersionRecord(*logStream_)
                                                     : entry->write(timeBase_, *logStream_);
  if (debug_) logStream_->write("\n", 1);
  return bytes;
}

bool BinaryLogWriter::isVersionWithoutFlag(const LogEntry* entry) {
  if (entry->getType() != LogEntry::DIRECTORY_LOG_ENTRY) return false;
  const DirectoryEntry* directory = static_cast<const DirectoryEntry*>(entry);
  const int version = directory->getVersion();
  // Only versions within this range are replaced; one below the minimum is written as it stands.
  return directory->getDirectoryType() == DirectoryEntry::VERSION &&
         version >= DirectoryEntry::MinimumLogVersion_ &&
         version <= LogFormat::LAST_VERSION_WITHOUT_FLAG;
}

void BinaryLogWriter::resetTimeBase() {
  MutexLocker lock(writeMutex_);
  timeBase_ = Timestamp::NOT_SET_TIME;
}

void BinaryLogWriter::writeDebugText(const LogEntry* entry, const Unit* unit) {
  const Str text = entry->toString(unit);
  if (text.length() > 0) logStream_->write(text.data(), text.length());
  if (entry->getType() != LogEntry::DATA_LOG_ENTRY) return;
  const DataEntry* data = static_cast<const DataEntry*>(entry);
  const DataValue* value = data->getDataValue();
  const DataAccess* access = data->getDataAccess();
  if (value == nullptr || access == nullptr) return;
  // Both types are cut to 16 bits so that they compare and print alike; a type of -1 would become
  // FFFF.
  const unsigned short accessType = static_cast<unsigned short>(access->getBinaryType() & 0xFFFF);
  const unsigned short valueType = static_cast<unsigned short>(value->getBinaryType() & 0xFFFF);
  logStream_->write("!");
  logStream_->writeUShortHex(accessType);
  logStream_->write("!");
  logStream_->writeUShortHex(valueType);
  logStream_->write("!");
  if (accessType != valueType) logStream_->write("?!?!?|");
}
