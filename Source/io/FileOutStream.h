// FileOutStream: an OutStream over a buffered stdio handle, the sink of every file writer and of
// the message printer on standard output. The buffering is the handle's own. Each file operation
// holds the stream's fileMutex_, so one stream may be shared between threads operation by
// operation (the multi-byte encodings of OutStream are sequences of such operations). Standard
// output and standard error are never closed by close(). Without an open handle nothing is
// written and bytesWritten() stays unchanged.
#pragma once

#include <cstddef>
#include <cstdio>

#include "io/OutStream.h"
#include "utils/Mutex.h"
#include "utils/Str.h"

class FileOutStream : public OutStream {
public:
  // No file yet; open() gives it one. The name is empty.
  FileOutStream();
  // Opens `filename` at once (see open); the destructor closes it.
  explicit FileOutStream(const char* filename, bool append = false, bool rewrite = false);
  // Wraps an open handle (null for none); the name is "unknown". With `autoClose` the destructor
  // closes the handle (never standard output or standard error).
  FileOutStream(FILE* handle, bool autoClose);
  ~FileOutStream() override;

  using OutStream::write;
  using OutStream::writeHex;
  // Writes through the handle's buffer; `bytesWritten()` is the number written.
  OutStream& write(const char* bytes, size_t count) override;
  // A handle is open.
  bool isWritable() const override { return file_ != nullptr; }

  // Closes any open file, then opens `filename` for appending ("ab"), for rewriting in place
  // ("r+b", the file must exist) or afresh ("wb"). True when a file is open; the stream then
  // closes it on destruction.
  bool open(const char* filename, bool append = false, bool rewrite = false);
  // Flushes the handle's buffer; true on success (false without a handle).
  bool flush();
  // The current byte position; 0 without a handle.
  size_t tell();
  // Moves to the absolute byte `offset`; true on success.
  bool seek(size_t offset);
  // Closes the handle; standard output and standard error are flushed and stay open. Either way
  // the stream has no handle afterwards.
  void close();
  const Str& getName() const { return filename_; }

private:
  FILE* file_;          // the buffered handle, null when closed
  bool autoClose_;      // the destructor closes the handle
  Mutex fileMutex_;     // held by every file operation
  Str filename_;        // the file opened, or "unknown" for a wrapped handle
};
