/*
 * Forwards each call to the held writer and returns its result, or 0 when that writer is null;
 * only write() touches the progress line.
 */
#include "driver/ProgressPausingLogWriter.h"

#include "driver/ProgressLine.h"

ProgressPausingLogWriter::ProgressPausingLogWriter(LogWriter* printer, ProgressLine& progress)
    : printer_(printer), progress_(progress) {
  if (printer_ != nullptr) printer_->addParent();
}

ProgressPausingLogWriter::~ProgressPausingLogWriter() { LogWriter::Release(printer_); }

unsigned ProgressPausingLogWriter::write(const LogEntry* entry, const Unit* unit) {
  // Tested before the clear, so without a printer the progress line stays as it is.
  if (printer_ == nullptr) return 0;
  progress_.clear();
  return printer_->write(entry, unit);
}

unsigned ProgressPausingLogWriter::writeHeader() {
  return printer_ != nullptr ? printer_->writeHeader() : 0;
}

unsigned ProgressPausingLogWriter::writeFooter() {
  return printer_ != nullptr ? printer_->writeFooter() : 0;
}
