/*
 * Collects small writes in block_ and passes them to an unbuffered handle in large pieces. The
 * inline write first tries gather and otherwise comes to writeLocked under the lock, which creates
 * the block, drains it when full or writes directly. Since gathered bytes are not yet in the file,
 * flush, tell, seek and close all drain before touching the handle.
 */
#include "io/FileOutStream.h"

#include <sys/types.h>

#include <cstring>

FileOutStream::FileOutStream() : file_(nullptr), autoClose_(true) {}

FileOutStream::FileOutStream(const char* filename, bool append, bool rewrite)
    : file_(nullptr), autoClose_(true) {
  open(filename, append, rewrite);
}

FileOutStream::FileOutStream(FILE* handle, bool autoClose)
    : file_(handle), autoClose_(autoClose), filename_("unknown") {}

FileOutStream::~FileOutStream() {
  if (autoClose_) close();
}

OutStream& FileOutStream::writeLocked(const char* bytes, size_t count) {
  if (file_ == nullptr) return *this;
  if (!gathers_ || count == 0) {
    lastWritten_ = count == 0 ? 0 : std::fwrite(bytes, 1, count, file_);
    return *this;
  }
  // With 262000 of 262144 bytes gathered, a write of 200 exceeds the 144 left: the block is
  // drained and the 200 start a new one. A write of a whole block or more goes straight out, after
  // the drain so that order is kept.
  if (BLOCK_SIZE - gathered_ < count) {
    if (!drain()) {
      lastWritten_ = 0;
      return *this;
    }
    if (count >= BLOCK_SIZE) {
      lastWritten_ = std::fwrite(bytes, 1, count, file_);
      return *this;
    }
  }
  if (!block_) block_.reset(new char[BLOCK_SIZE]);
  std::memcpy(block_.get() + gathered_, bytes, count);
  gathered_ += count;
  lastWritten_ = count;
  return *this;
}

bool FileOutStream::drain() {
  if (gathered_ == 0) return true;
  const size_t count = gathered_;
  gathered_ = 0;  // bytes the handle refused are lost, as in a failed flush of its own buffer
  return std::fwrite(block_.get(), 1, count, file_) == count;
}

bool FileOutStream::open(const char* filename, bool append, bool rewrite) {
  // close takes fileMutex_ itself, so it must run before the lock below.
  close();
  MutexLocker lock(fileMutex_);
  filename_ = filename;
  autoClose_ = true;
  if (filename == nullptr) return false;
  // append wins when both flags are set.
  const char* mode = append ? "ab" : rewrite ? "r+b" : "wb";
  file_ = std::fopen(filename, mode);
  // The stream gathers its own blocks: a buffer of the handle would only split each in two
  // system calls.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
  gathers_ = file_ != nullptr;
  gathered_ = 0;
  return file_ != nullptr;
}

bool FileOutStream::flush() {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return false;
  // Kept apart from the return so that fflush runs even when the drain failed.
  const bool drained = drain();
  return std::fflush(file_) == 0 && drained;
}

size_t FileOutStream::tell() {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return 0;
  drain();
  const off_t position = ::ftello(file_);
  return position < 0 ? 0 : static_cast<size_t>(position);
}

bool FileOutStream::seek(size_t offset) {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return false;
  // The gathered bytes belong at the old position and must reach the handle before it moves.
  drain();
  return ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

void FileOutStream::close() {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return;
  drain();
  // gather tests gathers_ and block_ but not file_, and block_ outlives the close; left set, this
  // flag would let a closed stream go on accepting bytes.
  gathers_ = false;
  if (file_ == stdout || file_ == stderr) {
    std::fflush(file_);
  } else {
    std::fclose(file_);
  }
  file_ = nullptr;
}
