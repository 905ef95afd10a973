// ProgressPausingLogWriter: sits in front of the writer that prints the program's messages and
// clears the progress line before each message, so that a message printed while a long input is
// read starts on a line of its own and the progress line comes back below it at its next update.
#pragma once

#include "dispatch/LogWriter.h"

class ProgressLine;

class ProgressPausingLogWriter : public LogWriter {
public:
  // Passes the messages on to `printer`, which it holds from now on; `progress` must outlive it.
  ProgressPausingLogWriter(LogWriter* printer, ProgressLine& progress);
  ~ProgressPausingLogWriter() override;

  // Clears the progress line, then passes `entry` on; the bytes written.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  unsigned writeHeader() override;
  unsigned writeFooter() override;

private:
  LogWriter* printer_;      // held
  ProgressLine& progress_;
};
