/*
 * Predicts which files a reading of an input would open, using only status and access checks. The
 * constructor tries the plain name first and walks the numbered series only when that name would
 * not open. Candidates pass through consider, which records an existing file in files_ and
 * separately answers whether it would open; count then adds the size of the file recorded last, so
 * it must directly follow its consider call. NumberedAfter stands apart and lists the directory
 * instead.
 */
#include "driver/InputFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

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

InputFiles::InputFiles(const Str& input) : bytes_(0), opens_(false), rereadable_(true) {
  File named;
  // Judged by the plain name alone; when no such file exists the input stays rereadable.
  if (Find(input, named)) rereadable_ = named.regular;
  if (consider(input, false)) {
    opens_ = true;
    count();
    return;
  }
  unsigned missing = 0;
  for (unsigned number = 0; missing < MISSING_NUMBERS_ENDING_A_SERIES; ++number) {
    if (considerNumber(input, number)) {
      opens_ = true;
      // A hit restarts the count of misses: with 0000 and 0003 present it reaches 2 at 0002 and is
      // back at 0 after 0003.
      missing = 0;
    } else {
      ++missing;
    }
  }
}

bool InputFiles::Find(const Str& path, File& file) {
  struct stat info;
  // stat follows symbolic links, so a link is described by the file it leads to, and device and
  // inode agree across names.
  if (path.length() == 0 || ::stat(path.cStr(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return false;
  }
  file = File{path, S_ISREG(info.st_mode), info.st_size, info.st_dev, info.st_ino};
  return true;
}

bool InputFiles::consider(const Str& path, bool skipEmpty) {
  File file;
  if (!Find(path, file)) return false;
  // Recorded before the access and size checks, so files() also holds unreadable and empty files.
  files_.push_back(file);
  return ::access(path.cStr(), R_OK) == 0 && !(skipEmpty && file.size == 0);
}

void InputFiles::count() { bytes_ += files_.back().size; }

// The reader opens the first of the candidates that opens; its size is counted.
bool InputFiles::considerNumber(const Str& input, unsigned number) {
  const Str candidate = Numbered(input, number);
  if (candidate.length() > FileLogReader::MAX_NUMBERED_NAME_LENGTH) return false;
  bool opens = consider(candidate, true);
  if (opens) count();
  // consider stands to the left of && because it must run even when the numbered file opens: the
  // copy is still recorded, and only its size is left out.
  if (consider(candidate + Str(BACKUP_SUFFIX), false) && !opens) {
    opens = true;
    count();
  }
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
    // For "d/run" at number 7, the stem "alt" gives "d/alt0007" and then "d/alt0007.bak".
    const Str alternative = directory + Str(stem) + digits;
    for (const Str& name : {alternative, alternative + Str(BACKUP_SUFFIX)}) {
      if (consider(name, false) && !opens) {
        opens = true;
        count();
      }
    }
  }
  return opens;
}

int InputFiles::NumberOf(const Str& name) {
  size_t end = name.length();
  const size_t backup = std::strlen(BACKUP_SUFFIX);
  // "run0012.bak" loses its suffix and gives 12; "run12" gives -1, as its last four characters are
  // "un12".
  if (end >= backup && std::strcmp(name.cStr() + end - backup, BACKUP_SUFFIX) == 0) end -= backup;
  if (end < NUMBER_LENGTH) return -1;
  int number = 0;
  for (size_t i = end - NUMBER_LENGTH; i < end; ++i) {
    const char digit = name.cStr()[i];
    if (digit < '0' || digit > '9') return -1;
    number = number * 10 + (digit - '0');
  }
  return number;
}

std::vector<Str> InputFiles::NumberedAfter(const Str& input, int lastNumberRead) {
  const size_t slash = input.findLastOf('/');
  const Str directory = slash == Str::NO_POS ? Str() : input.substr(0, slash + 1);
  const Str stem = slash == Str::NO_POS ? input : input.substr(slash + 1);
  std::vector<std::pair<int, Str>> found;
  DIR* listing = ::opendir(directory.length() > 0 ? directory.cStr() : ".");
  if (listing == nullptr) return {};
  while (const dirent* entry = ::readdir(listing)) {
    const Str name(entry->d_name);
    if (name.length() < stem.length() ||
        std::strncmp(name.cStr(), stem.cStr(), stem.length()) != 0) {
      continue;
    }
    const size_t rest = name.length() - stem.length();
    const bool backup = rest == NUMBER_LENGTH + std::strlen(BACKUP_SUFFIX) &&
                        std::strcmp(name.cStr() + stem.length() + NUMBER_LENGTH, BACKUP_SUFFIX) == 0;
    if (rest != NUMBER_LENGTH && !backup) continue;
    const int number = NumberOf(name);
    // A name without four digits in this place gave -1, which is not above lastNumberRead even
    // when nothing was read.
    if (number > lastNumberRead) found.emplace_back(number, directory + name);
  }
  ::closedir(listing);
  // readdir promises no order; a number and its ".bak" copy tie on the number and are then ordered
  // by path.
  std::sort(found.begin(), found.end(),
            [](const std::pair<int, Str>& a, const std::pair<int, Str>& b) {
              return a.first != b.first ? a.first < b.first : a.second.compare(b.second) < 0;
            });
  std::vector<Str> names;
  for (const auto& item : found) names.push_back(item.second);
  return names;
}
