// RepeatLimitLogWriter: sits in front of the writer that prints the program's messages and keeps
// a damaged input from flooding them. While an input is read (from startInput() to
// finishInput()), a message of a kind already passed SHOWN_PER_KIND times for that input is
// counted instead of passed on; the kind of a message is its text without its numbers, so that
// "inStream at 0x1F2" and "inStream at 0x2A0" are one kind. finishInput() tells how many were
// left out, which the run then reports in one message. Outside an input every message passes.
#pragma once

#include <string>
#include <unordered_map>

#include "dispatch/LogWriter.h"
#include "dispatch/Syslog.h"

class RepeatLimitLogWriter : public LogWriter {
public:
  // Messages of one kind passed on in full per input.
  static constexpr unsigned SHOWN_PER_KIND = 5;

  // Passes the messages on to `printer`, which it holds from now on.
  explicit RepeatLimitLogWriter(LogWriter* printer);
  ~RepeatLimitLogWriter() override;

  // Passes `entry` on unless it is a repeated message of the input being read; the bytes written.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  unsigned writeHeader() override;
  unsigned writeFooter() override;

  // Starts counting the messages of one input afresh.
  void startInput();
  // Stops limiting; the number of messages left out since startInput().
  unsigned finishInput();
  // The highest severity among the messages left out since startInput().
  Syslog::Severity leftOutSeverity() const { return leftOutSeverity_; }

  // The kind of a message text: the text without its decimal digits and without the hexadecimal
  // digits that follow "0x".
  static std::string KindOf(const char* text, size_t length);

private:
  LogWriter* printer_;                              // held
  bool limiting_;                                   // an input is being read
  std::unordered_map<std::string, unsigned> shown_;  // messages passed per kind
  unsigned leftOut_;
  Syslog::Severity leftOutSeverity_;
};
