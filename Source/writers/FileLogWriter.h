// FileLogWriter: owns one output file and hands the entries it receives to the format writer it
// wraps, which writes into the file's stream. The wrapped writer gets its header when a file is
// opened afresh (or is empty) and its footer when the file is closed; an optional encoder packs
// the finished file. A file writer can also wrap standard output, which it never closes.
//
// A file that cannot be created, and a write, flush or close that fails (a full disk, a file-size
// limit), is reported once per file as an ERROR message naming the file and the system's reason,
// through a Logger of facility "krovnal". The failure stays visible afterwards through
// hasFailed() and, for the whole run, HasFilename::AnyFailed(), so that the run can end with a
// failure status. Other writers are not affected.
#pragma once

#include <cstdio>

#include "io/FileOutStream.h"
#include "writers/HasFilename.h"
#include "dispatch/LogWriter.h"
#include "utils/Str.h"

class FileEncoder;

class FileLogWriter : public LogWriter, public HasFilename {
public:
  enum FlushFreq {
    FLUSH_ONCE = 0,       // only when the file is closed
    FLUSH_PER_CYCLE = 1,  // at the end of every cycle in which bytes were written
    FLUSH_PER_WRITE = 2,  // after every write that produced bytes
  };

  // Writes to the already open `file` (standard output in practice), which is never closed; no
  // name, no encoder. The wrapped writer's header is written at once.
  FileLogWriter(FILE* file, LogWriter* logWriter);
  // Opens `filename` at once unless it is empty. Takes ownership of `fileEncoder` (may be null),
  // which is run on the file when it is closed.
  FileLogWriter(const Str& filename, LogWriter* logWriter, bool append = false,
                FileEncoder* fileEncoder = nullptr);
  // Closes the file, releases the wrapped writer and deletes the encoder.
  ~FileLogWriter() override;

  // Hands the entry to the wrapped writer; the bytes written, 0 when no file is open.
  unsigned write(const LogEntry* entry, const Unit* unit) override;
  // With FLUSH_PER_CYCLE, flushes when bytes were written since the last flush.
  void endCycle() override;
  // Forwarded to the wrapped writer.
  void resetInputs() override;
  // A file is open.
  virtual bool valid();
  // The open file's name; empty for standard output and once the file is closed.
  const Str& getFilename() const override;

  // Closes any open file, then opens `path`. Without `append` an existing file is removed first;
  // with `append` writing continues after its bytes. The wrapped writer's header is written when
  // the file starts empty. False, after reporting, when the file cannot be created.
  bool open(const char* path, bool append);
  // Writes the wrapped writer's footer, closes the file (never standard output or standard error)
  // and runs the encoder on it; "Error encoding <name>" is printed when that fails.
  void close();
  // Closes the file and opens `name` afresh.
  void resetFilename(const Str& name);
  void setFlushFreq(FlushFreq flushFreq) { flushFreq_ = flushFreq; }
  FileEncoder* getFileEncoder() { return fileEncoder_; }
  // Bytes in the file: those found when appending plus those written since.
  unsigned getBytesInFile() const { return bytesInFile_; }
  // Entries handed on since the file was opened.
  unsigned getEntriesWritten() const { return entriesWritten_; }

  // The current (or last) file could not be created or written completely.
  bool hasFailed() const override { return failed_; }
  // The entries handed on since the file was opened, or the rows of a table writer (CountsRows).
  unsigned long recordsWritten() const override;
  const char* recordsName() const override;

private:
  // A file stream that remembers the first write that came up short and the system's reason.
  class CheckedFileOutStream : public FileOutStream {
  public:
    CheckedFileOutStream() = default;
    CheckedFileOutStream(FILE* handle, bool autoClose) : FileOutStream(handle, autoClose) {}

    using FileOutStream::write;
    OutStream& write(const char* bytes, size_t count) override;

    // The errno of the first short write since clearError(); 0 when there was none.
    int errorNumber() const { return errorNumber_; }
    void clearError() { errorNumber_ = 0; }

  private:
    int errorNumber_ = 0;
  };

  // Shared part of the constructors: takes the wrapped writer and gives it the stream.
  void attach(LogWriter* logWriter);
  // Reports a short write noted by the stream, once per file.
  void checkStream();
  // Flushes, reporting a failure; true on success.
  bool flushChecked();
  // Reports "<prefix><name>: <reason>" at ERROR unless this file has already failed.
  void reportFailure(const char* prefix, int errorNumber);
  // The name used in messages.
  const char* displayName() const;

  LogWriter* logWriter_;               // the wrapped format writer, shared
  CheckedFileOutStream fileStream_;    // the stream the wrapped writer writes to
  unsigned entriesWritten_;            // entries handed on since open
  unsigned bytesInFile_;               // bytes in the file
  bool initFilename_;                  // created with a file name
  Str filename_;                       // the open file's name
  FlushFreq flushFreq_;
  bool writtenInCycle_;                // bytes since the last end-of-cycle flush
  FileEncoder* fileEncoder_;           // owned, may be null
  bool failed_;                        // this file could not be created or written
};
