// FileOutStream: an OutStream over a stdio handle, the sink of every file writer and of the
// message printer on standard output. A file the stream opens itself is written through a large
// buffer of its own, handed to the handle in blocks (the writers write a few bytes at a time,
// millions of times); a failure to hand a block over shows as a short write, as the handle's own
// buffering would show it. A wrapped handle (standard output) is written through directly, so
// that its bytes stay in order with whatever else prints there. Each file operation
// holds the stream's fileMutex_, so one stream may be shared between threads operation by
// operation (the multi-byte encodings of OutStream are sequences of such operations); only the
// copy into the gathered block skips it while the process has a single thread. Standard
// output and standard error are never closed by close(). Without an open handle nothing is
// written and bytesWritten() stays unchanged.
#pragma once

#include <sys/single_threaded.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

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
  OutStream& write(const char* bytes, size_t count) override {
    if (gather(bytes, count)) return *this;
    MutexLocker lock(fileMutex_);
    return writeLocked(bytes, count);
  }
  // The common case of write(), inline: the bytes fit the block being gathered, where nothing
  // can fail. The copy takes no lock, so it is made only while the process has a single thread
  // (none can start during it). False, having written nothing, where write() has more to do.
  bool gather(const char* bytes, size_t count) {
    if (!__libc_single_threaded || !gathers_ || !block_ || count > BLOCK_SIZE - gathered_) {
      return false;
    }
    std::memcpy(block_.get() + gathered_, bytes, count);
    gathered_ += count;
    lastWritten_ = count;
    return true;
  }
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
  static constexpr size_t BLOCK_SIZE = 256 * 1024;  // the bytes gathered before a handle write

  // Hands the gathered bytes to the handle; false when it took fewer. The caller holds the lock.
  bool drain();
  // write() beyond its common case; the caller holds the lock.
  OutStream& writeLocked(const char* bytes, size_t count);

  FILE* file_;          // the buffered handle, null when closed
  bool autoClose_;      // the destructor closes the handle
  Mutex fileMutex_;     // held by every file operation
  Str filename_;        // the file opened, or "unknown" for a wrapped handle
  bool gathers_ = false;           // writes gather in block_ (a file opened by the stream)
  std::unique_ptr<char[]> block_;  // BLOCK_SIZE bytes, made on the first gathered write
  size_t gathered_ = 0;            // the bytes of block_ not yet handed to the handle
};
