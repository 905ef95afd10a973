// FileInStream: an InStream over a buffered stdio handle, the source of every log reader. The
// buffering is the handle's own. Each file operation holds the stream's fileMutex_, so one stream
// may be shared between threads operation by operation (a compact field is one such operation;
// the other multi-byte encodings of InStream are sequences of them and are not atomic). Without an
// open handle nothing is read, the counts stay unchanged and eof() is true.
//
// fileMutex_ is a plain std::mutex, not the system's error-checking Mutex: the decoders make
// several operations per record, each taking the lock once, and the error-checking kind costs
// several times more. Its checks could never fire here, since an operation takes the lock once,
// calls nothing of the system's while holding it and releases it before returning.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>

#include "io/InStream.h"
#include "utils/Str.h"

class FileInStream : public InStream {
public:
  // Opens `path` for binary reading; the name is the path and the destructor closes the file.
  explicit FileInStream(const char* path);
  // Wraps an open handle (null for none); the name is "unknown". With `autoClose` the destructor
  // closes the handle.
  FileInStream(FILE* handle, bool autoClose);
  ~FileInStream() override;

  // Reads up to `count` bytes; without a handle nothing happens and the counts are unchanged.
  InStream& read(char* buffer, size_t count) override;
  const Str& getName() const override { return filename_; }
  // A handle is open.
  bool isReadable() const override { return file_ != nullptr; }
  // True without a handle, or when the handle's end-of-file or error indicator is set: a read
  // error ends the data just as the end of the file does, so readers never retry it forever.
  bool eof() override;
  // Clears the end-of-file and error indicators.
  virtual void clearErr();

  // Moves to the absolute byte `offset`; true on success.
  bool seek(size_t offset);
  // The current byte position; 0 without a handle.
  size_t tell();
  // Closes the handle (if any); the stream then has none.
  void close();
  // Points the stream at another open handle (null for none) under `name`, zeroing both byte
  // counts. A previous handle is closed first when the stream owned it and it is not `handle`.
  void setFile(FILE* handle, const char* name, bool autoClose = false);

protected:
  // The whole field under one lock, byte by byte with getc: the decoders read one or two compact
  // fields per record, and a few getc cost less than one small fread.
  size_t readCompactField(unsigned char* bytes, unsigned (*restLength)(unsigned char)) override;

private:
  FILE* file_;            // the buffered handle, null when closed
  bool autoClose_;        // the destructor closes the handle
  std::mutex fileMutex_;  // held by every file operation
  Str filename_;          // the path opened, or "unknown" for a wrapped handle
};
