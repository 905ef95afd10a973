#include "io/ZipEncoder.h"

#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* FALLBACK_EXTENSION = ".zip";
constexpr int COMPRESSION_LEVEL = 1;
constexpr int MEMORY_LEVEL = 8;
// The longest input name used to look up the modification time.
constexpr size_t MAX_STAT_NAME = 255;

// The entry's calendar time: the input's modification time in local time, or the time 0 for "-".
void EntryTime(const char* inFilename, tm_zip& date) {
  time_t when = 0;
  if (std::strcmp(inFilename, "-") != 0) {
    char name[MAX_STAT_NAME + 1];
    std::strncpy(name, inFilename, MAX_STAT_NAME);
    name[MAX_STAT_NAME] = 0;
    const size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '/') name[length - 1] = 0;
    struct stat info;
    if (::stat(name, &info) == 0) when = info.st_mtime;
  }
  struct tm local = {};
  ::localtime_r(&when, &local);
  date.tm_sec = static_cast<uInt>(local.tm_sec);
  date.tm_min = static_cast<uInt>(local.tm_min);
  date.tm_hour = static_cast<uInt>(local.tm_hour);
  date.tm_mday = static_cast<uInt>(local.tm_mday);
  date.tm_mon = static_cast<uInt>(local.tm_mon);
  date.tm_year = static_cast<uInt>(local.tm_year);
}

// Whether both names lead to one and the same existing file.
bool SameFile(const char* a, const char* b) {
  if (std::strcmp(a, b) == 0) return true;
  struct stat infoA;
  struct stat infoB;
  if (::stat(a, &infoA) != 0 || ::stat(b, &infoB) != 0) return false;
  return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// Copies the open input into the open archive entry through `buffer`; false after printing the
// failure.
bool CopyInto(zipFile zip, FILE* input, const char* inFilename, char* buffer, size_t size) {
  for (;;) {
    const size_t count = std::fread(buffer, 1, size, input);
    // A short read that is not the end of the file is a read error; the entry would be cut.
    if (count < size && std::feof(input) == 0) {
      std::printf("error in reading %s\n", inFilename);
      return false;
    }
    if (count == 0) return true;
    if (zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(count)) < 0) {
      std::printf("error in writing %s in the zipfile\n", inFilename);
      return false;
    }
  }
}

}  // namespace

ZipEncoder::ZipEncoder(const char* defaultExtension) : defaultExtension_(defaultExtension) {}

Str ZipEncoder::archiveName(const char* inFilename) const {
  const Str input(inFilename);
  Str name(input, 0, input.findLastOf('.'));
  name += defaultExtension_ != nullptr ? defaultExtension_ : FALLBACK_EXTENSION;
  return name;
}

bool ZipEncoder::encode(const char* inFilename, const char* outFilename,
                        const char* renameFilename) {
  if (inFilename == nullptr) return false;
  const Str archive = outFilename != nullptr ? Str(outFilename) : archiveName(inFilename);
  // Creating the archive over the input would destroy the very file being packed.
  if (SameFile(archive.cStr(), inFilename)) {
    std::printf("error opening %s\n", archive.cStr());
    return false;
  }
  zipFile zip = zipOpen(archive.cStr(), APPEND_STATUS_CREATE);
  if (zip == nullptr) {
    std::printf("error opening %s\n", archive.cStr());
    return false;
  }

  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  EntryTime(inFilename, info.tmz_date);
  bool failed = false;
  FILE* input = nullptr;
  if (zipOpenNewFileInZip3(zip, inFilename, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                           COMPRESSION_LEVEL, 0, -MAX_WBITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY,
                           nullptr, 0) != ZIP_OK) {
    std::printf("error in opening %s in zipfile\n", inFilename);
    failed = true;
  } else if ((input = std::fopen(inFilename, "rb")) == nullptr) {
    std::printf("error in opening %s for reading\n", inFilename);
    failed = true;
  } else {
    failed = !CopyInto(zip, input, inFilename, writeBuffer_, WRITE_BUFFER_SIZE);
  }
  if (input != nullptr) std::fclose(input);

  if (!failed && zipCloseFileInZip(zip) != ZIP_OK) {
    std::printf("error in closing %s in the zipfile\n", inFilename);
    failed = true;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) {
    std::printf("error in closing %s\n", archive.cStr());
    failed = true;
  }
  if (failed) {
    std::remove(archive.cStr());
    return false;
  }
  if (renameFilename != nullptr && std::rename(inFilename, renameFilename) != 0) return false;
  return true;
}
