// TextLogWriter: writes every entry it receives as one line of text, the entry's own rendering
// followed by a line feed. It makes the full text output, the syslog text output and the
// program's messages on standard output; which entries reach it is decided in front of it (the
// association's rule, a filter writer), never by the writer.
#pragma once

#include "dispatch/LogWriter.h"
#include "utils/TextBuffer.h"

class TextLogWriter : public LogWriter {
public:
  // Writes to `stream`; with `withDirectory` the header is a version directory record.
  TextLogWriter(OutStream& stream, bool withDirectory);
  // No stream yet; a FileLogWriter gives it one.
  explicit TextLogWriter(bool withDirectory);

  // The version directory record with `withDirectory`, else nothing; the bytes written.
  unsigned writeHeader() override;
  // The entry's rendering (values in `unit` when given) and a line feed; nothing for an empty
  // rendering. The bytes written.
  unsigned write(const LogEntry* entry, const Unit* unit) override;

private:
  bool withDirectory_;  // the header is a version directory record
  TextBuffer line_;     // the line being written, reused from entry to entry
};
