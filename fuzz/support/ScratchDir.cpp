/*
 * Keeps one lazily made directory per process and builds every file path from it. Path does the
 * creation and registers the exit handler, and the other functions go through Path, so whichever
 * is called first makes the directory. Clear empties it but leaves it standing for the next input;
 * the exit handler clears it and then removes it.
 */
#include "support/ScratchDir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const std::string& ScratchDir::Path() {
  // Never destroyed: the exit handler that removes the directory runs after static destructors.
  static const std::string* path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                          "/krovnal-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      std::perror("krovnal fuzz: cannot make the scratch directory");
      std::abort();
    }
    std::atexit(&ScratchDir::RemoveAtExit);
    return new std::string(name.data());
  }();
  return *path;
}

std::string ScratchDir::File(const std::string& name) { return Path() + "/" + name; }

bool ScratchDir::Write(const std::string& name, const void* data, size_t size) {
  FILE* file = std::fopen(File(name).c_str(), "wb");
  if (file == nullptr) return false;
  // Size 0 skips fwrite, so an empty file needs no valid data pointer.
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose comes first so that the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(file) == 0 && written;
}

void ScratchDir::Clear() {
  DIR* dir = opendir(Path().c_str());
  if (dir == nullptr) return;
  // Names are gathered before anything is deleted, so the directory does not change under readdir.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.push_back(entry->d_name);
    }
  }
  closedir(dir);
  for (const std::string& name : names) RemoveTree(File(name));
}

void ScratchDir::RemoveAtExit() {
  Clear();
  rmdir(Path().c_str());
}

void ScratchDir::RemoveTree(const std::string& path) {
  struct stat info;
  // lstat looks at a link itself, so a link to a directory is unlinked and its target stays
  // untouched.
  if (lstat(path.c_str(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    unlink(path.c_str());
    return;
  }
  if (DIR* dir = opendir(path.c_str())) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.push_back(entry->d_name);
      }
    }
    closedir(dir);
    for (const std::string& name : names) RemoveTree(path + "/" + name);
  }
  rmdir(path.c_str());
}
