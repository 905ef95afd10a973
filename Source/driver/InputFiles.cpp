#include "driver/InputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "format/FileLogReader.h"
#include "utils/FlexArray.h"

namespace {

const char* const BACKUP_SUFFIX = ".bak";
const char* const DIRECTORY_SUFFIX = ".dir";
const size_t NUMBER_LENGTH = 4;
// The reader gives up after this many numbers in a row without a file (the first number
// included, which it tries when it is created).
const unsigned MISSING_NUMBERS_ENDING_A_SERIES = FileLogReader::MAX_EMPTY_READS + 1;

Str Numbered(const Str& base, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04u", number);
  return base + Str(digits);
}

}  // namespace

InputFiles::InputFiles(const Str& input) : opens_(false), rereadable_(true) {
  File named;
  if (Find(input, named)) rereadable_ = named.regular;
  if (consider(input, false)) {
    opens_ = true;
    return;
  }
  unsigned missing = 0;
  for (unsigned number = 0; missing < MISSING_NUMBERS_ENDING_A_SERIES; ++number) {
    if (considerNumber(input, number)) {
      opens_ = true;
      missing = 0;
    } else {
      ++missing;
    }
  }
}

bool InputFiles::Find(const Str& path, File& file) {
  struct stat info;
  if (path.length() == 0 || ::stat(path.cStr(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return false;
  }
  file = File{path, S_ISREG(info.st_mode), info.st_size, info.st_dev, info.st_ino};
  return true;
}

bool InputFiles::consider(const Str& path, bool skipEmpty) {
  File file;
  if (!Find(path, file)) return false;
  files_.push_back(file);
  return ::access(path.cStr(), R_OK) == 0 && !(skipEmpty && file.size == 0);
}

bool InputFiles::considerNumber(const Str& input, unsigned number) {
  const Str candidate = Numbered(input, number);
  if (candidate.length() > FileLogReader::MAX_NUMBERED_NAME_LENGTH) return false;
  bool opens = consider(candidate, true);
  opens = consider(candidate + Str(BACKUP_SUFFIX), false) || opens;
  FlexArray<char*>* stems = FileLogReader::PriorityList_;
  const size_t slash = candidate.findLastOf('/');
  if (stems == nullptr || slash == Str::NO_POS || candidate.find(DIRECTORY_SUFFIX) != Str::NO_POS) {
    return opens;
  }
  const Str directory = candidate.substr(0, slash + 1);
  const Str digits = candidate.substr(candidate.length() - NUMBER_LENGTH);
  for (int i = stems->getMinIndex(); i <= stems->getMaxIndex(); ++i) {
    const char* stem = (*stems)[unsigned(i)];
    if (stem == nullptr) continue;
    const Str alternative = directory + Str(stem) + digits;
    opens = consider(alternative, false) || opens;
    opens = consider(alternative + Str(BACKUP_SUFFIX), false) || opens;
  }
  return opens;
}
