/*
 * Supplies neutral defaults for a writer: the header, footer and other hooks do nothing or report
 * zero bytes, so a derived class overrides what its format needs.
 */
#include "dispatch/LogWriter.h"

#include "io/OutStream.h"

LogWriter::LogWriter()
    : logStream_(nullptr), wroteHeader_(false), wroteFooter_(false), parentCount_(0),
      active_(true) {}

LogWriter::LogWriter(OutStream& stream) : LogWriter() { logStream_ = &stream; }

LogWriter::~LogWriter() = default;

unsigned LogWriter::writeHeader() { return 0; }

void LogWriter::setOutStream(OutStream& stream) { logStream_ = &stream; }

bool LogWriter::isValid() { return logStream_ != nullptr && logStream_->isWritable(); }

void LogWriter::endCycle() {}

unsigned LogWriter::writeFooter() { return 0; }

void LogWriter::config(Logger&) {}

void LogWriter::resetInputs() {}

void LogWriter::activate() { active_ = true; }

void LogWriter::deactivate() { active_ = false; }

bool LogWriter::isActive() { return active_; }

void LogWriter::lockWrites() { writeMutex_.lock(); }

void LogWriter::unlockWrites() { writeMutex_.unlock(); }

void LogWriter::Release(LogWriter* writer) {
  // The count starts at 0, so a writer no holder ever registered with falls to -1 and is deleted
  // too.
  if (writer != nullptr && writer->removeParent() < 1) delete writer;
}
