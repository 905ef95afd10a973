#include "driver/InputGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "format/FileLogReader.h"
#include "utils/FlexArray.h"

namespace {

const char* const BACKUP_SUFFIX = ".bak";
const size_t BACKUP_LENGTH = 4;
const char* const DIRECTORY_SUFFIX = ".dir";
const size_t NUMBER_LENGTH = 4;

// The directory part of `path` (up to, not including, its last "/"; "/" for a file at the root,
// "." without one) and the name after it.
void SplitPath(const Str& path, Str& directory, Str& base) {
  const size_t slash = path.findLastOf('/');
  if (slash == Str::NO_POS) {
    directory = ".";
    base = path;
    return;
  }
  directory = slash == 0 ? Str("/") : path.substr(0, slash);
  base = path.substr(slash + 1);
}

// Whether two directory parts name the same directory.
bool SameDirectory(const Str& first, const Str& second) {
  struct stat one;
  struct stat other;
  if (::stat(first.cStr(), &one) != 0 || ::stat(second.cStr(), &other) != 0) {
    return first == second;
  }
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `name` is `stem` followed by at least `minDigits` digits (exactly `minDigits` when not
// `orMore`), optionally followed by ".bak".
bool IsNumberedName(const Str& name, const Str& stem, size_t minDigits, bool orMore) {
  size_t end = name.length();
  if (end >= BACKUP_LENGTH && name.substr(end - BACKUP_LENGTH) == Str(BACKUP_SUFFIX)) {
    end -= BACKUP_LENGTH;
  }
  if (end < stem.length() + minDigits || name.substr(0, stem.length()) != stem) return false;
  const size_t digits = end - stem.length();
  if (!orMore && digits != minDigits) return false;
  const char* text = name.cStr();
  for (size_t i = stem.length(); i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool SameFile(const InputFiles::File& one, const InputFiles::File& other) {
  return one.device == other.device && one.inode == other.inode;
}

}  // namespace

InputGuard::InputGuard(const std::vector<Str>& inputs) {
  for (const Str& name : inputs) {
    Str directory;
    Str base;
    SplitPath(name, directory, base);
    Input input{name, directory, base, InputFiles(name), false, {}};
    input.hasCompanion = InputFiles::Find(name + Str(DIRECTORY_SUFFIX), input.companion) &&
                         input.companion.regular;
    inputs_.push_back(input);
  }
}

Str InputGuard::clash(const Str& output) const {
  const Str byName = clashOfName(output);
  if (byName.length() > 0) return byName;
  InputFiles::File file;
  if (!InputFiles::Find(output, file) || !file.regular) return Str();
  return clashOfFile(file);
}

Str InputGuard::clashOfStandardOutput() const {
  struct stat info;
  if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return Str();
  return clashOfFile(InputFiles::File{Str("standard output"), true, info.st_size, info.st_dev,
                                      info.st_ino});
}

Str InputGuard::clashOfFile(const InputFiles::File& file) const {
  for (const Input& input : inputs_) {
    for (const InputFiles::File& read : input.files.files()) {
      if (!read.regular || !SameFile(read, file)) continue;
      if (read.path == input.name) return Str("it is the input ") + input.name;
      Str reason("it is ");
      reason << read.path << ", a file of the input " << input.name;
      return reason;
    }
    if (input.hasCompanion && SameFile(input.companion, file)) {
      Str reason("it is ");
      reason << input.companion.path << ", the directory file of the input " << input.name;
      return reason;
    }
  }
  return Str();
}

Str InputGuard::clashOfName(const Str& output) const {
  Str directory;
  Str base;
  SplitPath(output, directory, base);
  FlexArray<char*>* stems = FileLogReader::PriorityList_;
  for (const Input& input : inputs_) {
    if (base.length() == 0 || !SameDirectory(directory, input.directory)) continue;
    if (base == input.base) return Str("it is the input ") + input.name;
    // With several inputs each companion is read when its input's turn comes, after the outputs
    // were created: an output there would be read as a directory.
    if (inputs_.size() > 1 && base == input.base + Str(DIRECTORY_SUFFIX)) {
      Str reason("it is ");
      reason << input.name << DIRECTORY_SUFFIX << ", the directory file of the input " << input.name;
      return reason;
    }
    bool numbered = IsNumberedName(base, input.base, NUMBER_LENGTH, true);
    // Alternative stems are looked for in the directory of an input named with one.
    if (stems != nullptr && input.name.find('/') != Str::NO_POS) {
      for (int i = stems->getMinIndex(); i <= stems->getMaxIndex() && !numbered; ++i) {
        const char* stem = (*stems)[unsigned(i)];
        numbered = stem != nullptr && IsNumberedName(base, Str(stem), NUMBER_LENGTH, false);
      }
    }
    if (numbered) return Str("it is a file of the input ") + input.name;
  }
  return Str();
}
