#include "layers/HDF5MatlabHeader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char DESCRIPTION[] = "MATLAB 7.3 MAT-file, Platform: GLNX86, Created on: ";
const char SCHEMA[] = " HDF5 schema 1.00 .";
constexpr size_t DATE_OFFSET = 51;
constexpr size_t DATE_LENGTH = 24;
constexpr size_t SCHEMA_OFFSET = 75;
constexpr size_t SCHEMA_END = 116;  // the blanks after the schema text end before this offset
constexpr size_t VERSION_OFFSET = 124;

const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The error number of a failed stream call; EIO when the call left none.
int ErrorNumber() { return errno != 0 ? errno : EIO; }

// Copies every byte of `in` after the header into `out`; false with `errorNumber` set on failure.
bool CopyAll(std::FILE* in, std::FILE* out, int& errorNumber) {
  unsigned char buffer[HDF5MatlabHeader::COPY_BLOCK];
  for (;;) {
    errno = 0;
    const size_t count = std::fread(buffer, 1, sizeof buffer, in);
    if (count > 0 && std::fwrite(buffer, 1, count, out) != count) {
      errorNumber = ErrorNumber();
      return false;
    }
    if (count < sizeof buffer) break;
  }
  if (std::ferror(in)) {
    errorNumber = ErrorNumber();
    return false;
  }
  return true;
}

// Removes an incomplete file; a device named as the target is never deleted.
void RemovePartialFile(const char* path) {
  struct stat info;
  if (::lstat(path, &info) == 0 && S_ISREG(info.st_mode)) std::remove(path);
}

}  // namespace

void HDF5MatlabHeader::Build(std::time_t now, unsigned char (&header)[SIZE]) {
  std::memset(header, 0, SIZE);
  std::memcpy(header, DESCRIPTION, DATE_OFFSET);
  // The date as asctime writes it, without its line feed, independent of the locale.
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[DATE_LENGTH + 8];
  std::snprintf(date, sizeof date, "%s %s %2d %02d:%02d:%02d %04d", DAYS[utc.tm_wday % 7],
                MONTHS[utc.tm_mon % 12], utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                utc.tm_year + 1900);
  std::memcpy(header + DATE_OFFSET, date, DATE_LENGTH);
  std::memset(header + SCHEMA_OFFSET, ' ', SCHEMA_END - SCHEMA_OFFSET);
  std::memcpy(header + SCHEMA_OFFSET, SCHEMA, sizeof SCHEMA - 1);
  header[VERSION_OFFSET] = 0x00;
  header[VERSION_OFFSET + 1] = 0x02;
  header[VERSION_OFFSET + 2] = 'I';
  header[VERSION_OFFSET + 3] = 'M';
}

HDF5MatlabHeader::Result HDF5MatlabHeader::Write(const char* target, const char* source,
                                                 std::time_t now, int& errorNumber) {
  errno = 0;
  std::FILE* in = std::fopen(source, "rb");
  if (in == nullptr) {
    errorNumber = ErrorNumber();
    return OPEN_FAILED;
  }
  errno = 0;
  std::FILE* out = std::fopen(target, "wb");
  if (out == nullptr) {
    errorNumber = ErrorNumber();
    std::fclose(in);
    return OPEN_FAILED;
  }
  unsigned char header[SIZE];
  Build(now, header);
  errno = 0;
  bool written = std::fwrite(header, 1, SIZE, out) == SIZE;
  if (!written) errorNumber = ErrorNumber();
  written = written && CopyAll(in, out, errorNumber);
  std::fclose(in);
  errno = 0;
  if (std::fclose(out) != 0 && written) {
    errorNumber = ErrorNumber();
    written = false;
  }
  if (written) return WRITTEN;
  RemovePartialFile(target);
  return WRITE_FAILED;
}
