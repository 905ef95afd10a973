// LogWriter: base of every output. A writer is handed log entries one at a time and turns them
// into bytes on an OutStream, with a header before the first entry and a footer at the end.
// Writers stack: a format writer is wrapped by a FileLogWriter that owns the file, and a
// FilterLogWriter may sit in front of it; the dispatch engine calls the outermost one.
//
// Ownership is shared through the parent count: every holder (an association, a wrapping writer)
// calls addParent() when it takes the writer and removeParent() when it lets go; the holder that
// brings the count to zero deletes the writer.
#pragma once

#include "utils/Mutex.h"

class LogEntry;
class Logger;
class OutStream;
class Unit;

class LogWriter {
public:
  // No stream yet; setOutStream() gives one.
  LogWriter();
  // Writes to `stream`, which must outlive the writer.
  explicit LogWriter(OutStream& stream);
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;
  virtual ~LogWriter();

  // Writes what precedes the first entry; the bytes written.
  virtual unsigned writeHeader();
  // The stream to write to from now on (not owned).
  virtual void setOutStream(OutStream& stream);
  // A stream is set and can be written.
  virtual bool isValid();
  // Writes one entry, its values in `unit` (null keeps the recorded unit); the bytes written.
  virtual unsigned write(const LogEntry* entry, const Unit* unit) = 0;
  // Called after the entries of one control cycle.
  virtual void endCycle();
  // Writes what follows the last entry; the bytes written.
  virtual unsigned writeFooter();
  // Lets the writer report its configuration.
  virtual void config(Logger& logger);
  // Forgets what was learnt from the current input's directory before the next input.
  virtual void resetInputs();
  virtual void activate();
  virtual void deactivate();
  virtual bool isActive();
  // Hold and release the write mutex around a sequence of calls.
  virtual void lockWrites();
  virtual void unlockWrites();

  // Holder bookkeeping; removeParent() returns the count that remains.
  void addParent() { ++parentCount_; }
  int removeParent() { return --parentCount_; }
  int getParentCount() const { return parentCount_; }

  // Drops one holder of `writer` and deletes it when no holder remains; null is ignored.
  static void Release(LogWriter* writer);

protected:
  OutStream* logStream_;  // where to write, not owned; null until set
  bool wroteHeader_;      // for derived writers
  bool wroteFooter_;      // for derived writers
  Mutex writeMutex_;      // serialises writes

private:
  int parentCount_;  // holders of this writer
  bool active_;
};
