// FileInStream: an InStream over a stdio handle, the source of every log reader. It reads the
// handle in large blocks into a buffer of its own and decodes from there (the decoders read a few
// bytes at a time, millions of times). The end of the data shows as the handle's end-of-file
// indicator would: only once a read asked for a byte beyond the last one. A wrapped handle that
// the stream does not close is handed back standing after the bytes delivered. Each file operation
// holds the stream's fileMutex_, so one stream may be shared between threads operation by
// operation (a compact field is one such operation; the other multi-byte encodings of InStream
// are sequences of them and are not atomic). Without an open handle nothing is read, the counts
// stay unchanged and eof() is true.
//
// fileMutex_ is a plain std::mutex, not the system's error-checking Mutex, taken through LeafLock:
// an operation takes it once, calls nothing of the system's while holding it and releases it
// before returning, so its checks could never fire.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>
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
  // The whole field under one lock, from the buffer.
  size_t readCompactField(unsigned char* bytes, unsigned (*restLength)(unsigned char)) override;

private:
  static constexpr size_t BLOCK_SIZE = 64 * 1024;  // bytes asked of the handle at a time
  static constexpr size_t SMALL_READ = 16;         // copied byte by byte rather than by memcpy
  static constexpr size_t MAX_FIELD = 9;           // the longest compact field

  // Refills the empty buffer from the handle; false (and atEnd_ set) when nothing came.
  bool refill();
  // Moves up to `count` buffered or newly read bytes to `buffer`; returns how many.
  size_t take(char* buffer, size_t count);
  // The bytes read ahead and not yet delivered.
  size_t buffered() const { return static_cast<size_t>(windowEnd_ - window_); }
  // Forgets the buffered bytes and the end of the data (after a seek or a new handle).
  void discard();
  // Before a handle the stream does not close goes back to its owner: moves it back over the
  // bytes read ahead (where it can seek), so that it stands after the bytes delivered.
  void giveBack();

  FILE* file_;            // the handle, null when closed
  bool autoClose_;        // the destructor closes the handle
  std::mutex fileMutex_;  // held by every file operation
  Str filename_;          // the path opened, or "unknown" for a wrapped handle
  // The bytes read ahead, BLOCK_SIZE of them, made on first use; the window (see InStream) is
  // the part not yet delivered.
  std::unique_ptr<unsigned char[]> block_;
  bool atEnd_ = false;  // a read found no byte left (or the handle failed)
  off_t handleAt_ = -1;    // the handle's file offset, -1 when not known
  off_t blockStart_ = -1;  // the file offset of block_[0], -1 when not known
};
