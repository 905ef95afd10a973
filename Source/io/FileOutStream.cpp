/*
 * Sends OutStream's writes to one stdio handle, each operation under fileMutex_. open() replaces
 * the handle and close() drops it, after which writes do nothing until the next successful open().
 */
#include "io/FileOutStream.h"

#include <sys/types.h>

FileOutStream::FileOutStream() : file_(nullptr), autoClose_(true) {}

FileOutStream::FileOutStream(const char* filename, bool append, bool rewrite)
    : file_(nullptr), autoClose_(true) {
  // A failed open is not reported here; isWritable() is then false.
  open(filename, append, rewrite);
}

FileOutStream::FileOutStream(FILE* handle, bool autoClose)
    : file_(handle), autoClose_(autoClose), filename_("unknown") {}

FileOutStream::~FileOutStream() {
  if (autoClose_) close();
}

OutStream& FileOutStream::write(const char* bytes, size_t count) {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return *this;
  // A short fwrite shows up only in this count, which covers bytes handed to the buffer, not
  // necessarily to the file yet.
  lastWritten_ = count == 0 ? 0 : std::fwrite(bytes, 1, count, file_);
  return *this;
}

bool FileOutStream::open(const char* filename, bool append, bool rewrite) {
  // close() locks fileMutex_ itself, so it has to finish before the lock below is taken.
  close();
  MutexLocker lock(fileMutex_);
  filename_ = filename;
  autoClose_ = true;
  if (filename == nullptr) return false;
  // append wins when both flags are set.
  const char* mode = append ? "ab" : rewrite ? "r+b" : "wb";
  file_ = std::fopen(filename, mode);
  return file_ != nullptr;
}

bool FileOutStream::flush() {
  MutexLocker lock(fileMutex_);
  return file_ != nullptr && std::fflush(file_) == 0;
}

size_t FileOutStream::tell() {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return 0;
  const off_t position = ::ftello(file_);
  return position < 0 ? 0 : static_cast<size_t>(position);
}

bool FileOutStream::seek(size_t offset) {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return false;
  return ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

void FileOutStream::close() {
  MutexLocker lock(fileMutex_);
  if (file_ == nullptr) return;
  if (file_ == stdout || file_ == stderr) {
    std::fflush(file_);
  } else {
    std::fclose(file_);
  }
  file_ = nullptr;
}
