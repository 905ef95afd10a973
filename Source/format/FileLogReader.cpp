#include "format/FileLogReader.h"

#include <sys/stat.h>

#include <cstdio>

FlexArray<char*>* FileLogReader::PriorityList_ = nullptr;

namespace {

const char BACKUP_SUFFIX[] = ".bak";
const char DIRECTORY_SUFFIX[] = ".dir";
// The number at the end of a numbered name.
const size_t NUMBER_LENGTH = 4;

// "<base><number, 4 digits at least>", or the empty name when it would be longer than
// `maxLength` (a name cut short could open some other file).
Str NumberedName(const Str& base, unsigned number, size_t maxLength) {
  char digits[16];
  const int count = std::snprintf(digits, sizeof digits, "%04u", number);
  if (count < 0 || base.length() + size_t(count) > maxLength) return Str();
  Str name(base);
  name += digits;
  return name;
}

}  // namespace

FileLogReader::FileLogReader(const Str& name, LogReader* decoder)
    : filebase_(name), file_(nullptr), fileStream_(nullptr, false), entriesRead_(0),
      logReader_(decoder), nextFilenum_(0), position_(0) {
  logStream_ = &fileStream_;
  file_ = Open(filebase_, false);
  if (file_ != nullptr) {
    attach(filebase_);
  } else {
    openNumbered(nextFilenum_++);
  }
  if (logReader_ != nullptr) logReader_->setInStream(fileStream_);
}

FileLogReader::~FileLogReader() {
  delete logReader_;
  closeFile();
}

unsigned FileLogReader::read() {
  if (logReader_ == nullptr) return 0;
  if (file_ != nullptr) {
    const unsigned count = readToEntry();
    if (count != 0) return count;
  }
  closeFile();
  if (nextFilenum_ == 0) return 0;
  openNumbered(nextFilenum_++);
  if (file_ == nullptr) return 0;
  return readToEntry();
}

unsigned FileLogReader::readToEnd() {
  unsigned total = 0;
  for (unsigned emptyReads = 0; emptyReads < MAX_EMPTY_READS;) {
    const unsigned count = read();
    total += count;
    emptyReads = count > 0 ? 0 : emptyReads + 1;
  }
  return total;
}

bool FileLogReader::valid() { return file_ != nullptr; }

unsigned FileLogReader::readToEntry() {
  unsigned count = 0;
  while (count == 0 && !fileStream_.atEnd()) count = readEntries();
  entriesRead_ += count;
  return count;
}

unsigned FileLogReader::readEntries() {
  // The position is followed through the stream's byte count rather than asked of the file,
  // which would cost a system call per record.
  const size_t start = position_;
  const size_t before = fileStream_.getTotalBytesRead();
  const unsigned count = logReader_->read();
  position_ = start + (fileStream_.getTotalBytesRead() - before);
  if (!logReader_->hasError() || count != 0) return count;
  if (fileStream_.atEnd()) return count;
  position_ = fileStream_.seek(start + 1) ? start + 1 : fileStream_.tell();
  return 0;
}

void FileLogReader::openNumbered(unsigned number) {
  const Str candidate = NumberedName(filebase_, number, MAX_NUMBERED_NAME_LENGTH);
  if (candidate.length() == 0) return;
  Str opened;
  file_ = MatchAndOpen(candidate, opened);
  if (file_ != nullptr) attach(opened);
}

FILE* FileLogReader::MatchAndOpen(const Str& candidate, Str& opened) {
  opened = candidate;
  Str copy;  // the candidate's own copy is read under the candidate's name
  if (FILE* file = OpenOrBackup(candidate, true, copy)) return file;

  if (candidate.find(DIRECTORY_SUFFIX) != Str::NO_POS || PriorityList_ == nullptr) return nullptr;
  size_t slash = candidate.findLastOf('/');
  if (slash == Str::NO_POS) slash = candidate.findLastOf('\\');
  if (slash == Str::NO_POS || candidate.length() < NUMBER_LENGTH) return nullptr;

  const Str directory = candidate.substr(0, slash + 1);
  const Str number = candidate.substr(candidate.length() - NUMBER_LENGTH);
  for (const char* stem : *PriorityList_) {
    if (stem == nullptr) continue;
    Str name;
    if (FILE* file = OpenOrBackup(directory + Str(stem) + number, false, name)) {
      opened = name;
      return file;
    }
  }
  return nullptr;
}

FILE* FileLogReader::OpenOrBackup(const Str& name, bool skipEmpty, Str& opened) {
  opened = name;
  if (FILE* file = Open(name, skipEmpty)) return file;
  opened = name + Str(BACKUP_SUFFIX);
  return Open(opened, false);
}

FILE* FileLogReader::Open(const Str& name, bool skipEmpty) {
  if (name.length() == 0) return nullptr;
  FILE* file = std::fopen(name.cStr(), "rb");
  if (file == nullptr) return nullptr;
  // A directory opens for reading but holds no bytes to read: it is no log.
  struct stat status;
  const bool known = ::fstat(::fileno(file), &status) == 0;
  if (known && !S_ISDIR(status.st_mode) && !(skipEmpty && status.st_size == 0)) return file;
  if (!known && !skipEmpty) return file;
  std::fclose(file);
  return nullptr;
}

void FileLogReader::attach(const Str& name) {
  fileStream_.setFile(file_, name.cStr(), false);
  position_ = 0;
}

void FileLogReader::closeFile() {
  if (file_ == nullptr) return;
  const Str name(fileStream_.getName());  // kept as the stream's name
  fileStream_.setFile(nullptr, name.cStr(), false);
  std::fclose(file_);
  file_ = nullptr;
}
