// LogReader: base of the readers that turn a byte stream into log entries, one decode per read()
// call. BinaryLogReader decodes the records of a binary slate log; FileLogReader stacks on top of
// it, opening the files and resynchronising after damaged records, which it learns about from the
// decoder's error flag.
#pragma once

class InStream;

class LogReader {
public:
  LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;
  virtual ~LogReader();

  // The stream to decode from from now on; not owned, it must outlive the reader.
  virtual void setInStream(InStream& stream);
  // A stream is set and reports itself readable.
  virtual bool isValid();
  // The last read() met bytes that did not frame as a record.
  virtual bool hasError();
  virtual void setError(bool error);
  // Reads what one call may; the number of entries read (0 does not mean the end).
  virtual unsigned read() = 0;

protected:
  InStream* logStream_;  // not owned; null until set
  bool error_;
};
