/*
 * Serves reads from a block filled by large freads, so the handle usually stands ahead of what the
 * caller has received. Reads go through take, which copies from the window and calls refill
 * whenever it runs empty. The gap between handle and delivered position is buffered(): tell
 * subtracts it, giveBack seeks back over it, and a seek that moves the handle discards it. The
 * public file operations take fileMutex_; the private helpers take no lock, since the mutex is not
 * recursive.
 */
#include "io/FileInStream.h"

#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "utils/LeafLock.h"

FileInStream::FileInStream(const char* path)
    : file_(path != nullptr ? std::fopen(path, "rb") : nullptr), autoClose_(true),
      filename_(path) {}

FileInStream::FileInStream(FILE* handle, bool autoClose)
    : file_(handle), autoClose_(autoClose), filename_("unknown") {}

FileInStream::~FileInStream() {
  if (autoClose_) {
    close();
  } else {
    giveBack();
  }
}

bool FileInStream::refill() {
  if (!block_) block_.reset(new unsigned char[BLOCK_SIZE]);
  // On a handle that cannot tell its position this stays -1, which rules out the in-block shortcut
  // of seek.
  if (handleAt_ < 0) handleAt_ = ::ftello(file_);  // unknown after a new handle
  blockStart_ = handleAt_;
  const size_t filled = std::fread(block_.get(), 1, BLOCK_SIZE, file_);
  if (handleAt_ >= 0) handleAt_ += static_cast<off_t>(filled);
  window_ = block_.get();
  windowEnd_ = window_ + filled;
  // A short block is not yet the end: with 100 bytes left, one refill delivers them all, and only
  // the next, asked for byte 101, gets 0 and sets atEnd_.
  atEnd_ = filled == 0;
  return !atEnd_;
}

size_t FileInStream::take(char* buffer, size_t count) {
  if (buffered() >= count && count <= SMALL_READ) {  // a field or a value, all buffered
    for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<char>(window_[i]);
    window_ += count;
    return count;
  }
  size_t taken = 0;
  while (taken < count) {
    if (buffered() == 0 && !refill()) break;
    const size_t piece = std::min(count - taken, buffered());
    std::memcpy(buffer + taken, window_, piece);
    window_ += piece;
    taken += piece;
  }
  return taken;
}

// With 65536 bytes read ahead and 100 delivered, the handle moves back by 65436. If it cannot
// seek, the undelivered bytes are dropped with the window.
void FileInStream::giveBack() {
  if (file_ != nullptr && buffered() > 0) {
    ::fseeko(file_, -static_cast<off_t>(buffered()), SEEK_CUR);
  }
  discard();
  handleAt_ = -1;
}

void FileInStream::discard() {
  window_ = windowEnd_ = nullptr;
  atEnd_ = false;
}

InStream& FileInStream::read(char* buffer, size_t count) {
  const LeafLock lock(fileMutex_);
  if (file_ == nullptr) return *this;
  lastRead_ = take(buffer, count);
  totalBytesRead_ += lastRead_;
  return *this;
}

size_t FileInStream::readCompactField(unsigned char* bytes,
                                      unsigned (*restLength)(unsigned char)) {
  const LeafLock lock(fileMutex_);
  if (file_ == nullptr) return 0;
  // Nine buffered bytes cover the longest form, so the copy needs no check against windowEnd_.
  if (buffered() >= MAX_FIELD) {  // the whole field is buffered
    const unsigned char* from = window_;
    bytes[0] = from[0];
    const size_t length = 1 + restLength(bytes[0]);
    for (size_t i = 1; i < length; ++i) bytes[i] = from[i];
    window_ += length;
    lastRead_ = length;
    totalBytesRead_ += length;
    return length;
  }
  lastRead_ = 0;
  if (buffered() > 0 || refill()) {
    bytes[0] = *window_++;
    lastRead_ = 1 + take(reinterpret_cast<char*>(bytes + 1), restLength(bytes[0]));
  }
  totalBytesRead_ += lastRead_;
  return lastRead_;
}

bool FileInStream::eof() {
  const LeafLock lock(fileMutex_);
  return file_ == nullptr || atEnd_;
}

void FileInStream::clearErr() {
  const LeafLock lock(fileMutex_);
  atEnd_ = false;
  if (file_ != nullptr) std::clearerr(file_);
}

bool FileInStream::seek(size_t offset) {
  const LeafLock lock(fileMutex_);
  if (file_ == nullptr) return false;
  // A decoder resynchronising after damage steps back into the bytes it has just read, one
  // byte further each time: those are still in the block.
  const off_t target = static_cast<off_t>(offset);
  // The last test fails after discard, when the window is null. For a block covering offsets 65536
  // to 131072, target 70000 puts window_ at block offset 4464; target 131072 itself goes through
  // fseeko.
  if (block_ && blockStart_ >= 0 && handleAt_ >= 0 && target >= blockStart_ && target < handleAt_ &&
      windowEnd_ == block_.get() + (handleAt_ - blockStart_)) {
    window_ = block_.get() + (target - blockStart_);
    atEnd_ = false;
    std::clearerr(file_);  // as a seek of the handle, which forgets its end of file
    return true;
  }
  // A failed seek returns before discard, so the window and the position stay as they were.
  if (::fseeko(file_, target, SEEK_SET) != 0) return false;
  discard();
  handleAt_ = target;
  return true;
}

size_t FileInStream::tell() {
  const LeafLock lock(fileMutex_);
  if (file_ == nullptr) return 0;
  const off_t position = ::ftello(file_);
  if (position < 0) return 0;
  // The handle is ahead of the stream by the bytes still buffered.
  return static_cast<size_t>(position) - buffered();
}

void FileInStream::close() {
  const LeafLock lock(fileMutex_);
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  discard();
}

void FileInStream::setFile(FILE* handle, const char* name, bool autoClose) {
  const LeafLock lock(fileMutex_);
  // The same handle passed again must stay open, so it is moved back over the bytes read ahead;
  // otherwise the next refill would skip them.
  if (file_ != nullptr && file_ != handle && autoClose_) {
    std::fclose(file_);
  } else {
    giveBack();
  }
  file_ = handle;
  handleAt_ = -1;
  autoClose_ = autoClose;
  filename_ = name;
  lastRead_ = 0;
  totalBytesRead_ = 0;
  discard();
}
