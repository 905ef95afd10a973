/*
 * Carries out InStream's reads on one stdio handle, each under fileMutex_. read() and
 * readCompactField() advance the handle and the byte counts, which the InStream decoders check to
 * tell whether a field arrived whole. seek() leaves those counts alone, while setFile() zeroes
 * them.
 */
#include "io/FileInStream.h"

#include <sys/types.h>

namespace {
using Lock = std::lock_guard<std::mutex>;
}  // namespace

FileInStream::FileInStream(const char* path)
    : file_(path != nullptr ? std::fopen(path, "rb") : nullptr), autoClose_(true),
      filename_(path) {}

FileInStream::FileInStream(FILE* handle, bool autoClose)
    : file_(handle), autoClose_(autoClose), filename_("unknown") {}

FileInStream::~FileInStream() {
  if (autoClose_) close();
}

InStream& FileInStream::read(char* buffer, size_t count) {
  const Lock lock(fileMutex_);
  if (file_ == nullptr) return *this;
  lastRead_ = std::fread(buffer, 1, count, file_);
  totalBytesRead_ += lastRead_;
  return *this;
}

size_t FileInStream::readCompactField(unsigned char* bytes,
                                      unsigned (*restLength)(unsigned char)) {
  const Lock lock(fileMutex_);
  if (file_ == nullptr) return 0;
  lastRead_ = 0;
  int c = std::getc(file_);
  if (c != EOF) {
    bytes[lastRead_++] = static_cast<unsigned char>(c);
    // The first byte settles the length: for a compact unsigned short, 0x01 has low bits 01, so 1
    // more byte is read and length is 2. Input that ends early leaves lastRead_ below length.
    const size_t length = 1 + restLength(bytes[0]);
    while (lastRead_ < length && (c = std::getc(file_)) != EOF) {
      bytes[lastRead_++] = static_cast<unsigned char>(c);
    }
  }
  totalBytesRead_ += lastRead_;
  return lastRead_;
}

bool FileInStream::eof() {
  const Lock lock(fileMutex_);
  return file_ == nullptr || std::feof(file_) != 0 || std::ferror(file_) != 0;
}

void FileInStream::clearErr() {
  const Lock lock(fileMutex_);
  if (file_ != nullptr) std::clearerr(file_);
}

bool FileInStream::seek(size_t offset) {
  const Lock lock(fileMutex_);
  if (file_ == nullptr) return false;
  // A successful fseeko also clears the end-of-file indicator; an error indicator stays until
  // clearErr().
  return ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

size_t FileInStream::tell() {
  const Lock lock(fileMutex_);
  if (file_ == nullptr) return 0;
  const off_t position = ::ftello(file_);
  return position < 0 ? 0 : static_cast<size_t>(position);
}

void FileInStream::close() {
  const Lock lock(fileMutex_);
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}

void FileInStream::setFile(FILE* handle, const char* name, bool autoClose) {
  const Lock lock(fileMutex_);
  // Passing the current handle again must not close it, or file_ would dangle.
  if (file_ != nullptr && file_ != handle && autoClose_) std::fclose(file_);
  file_ = handle;
  autoClose_ = autoClose;
  filename_ = name;
  lastRead_ = 0;
  totalBytesRead_ = 0;
}
