// ScratchDir: the one directory of a fuzzing process where targets put the files a conversion
// reads and writes. It is made on first use under $TMPDIR (or /tmp) with a name of its own, so
// that several fuzzing processes never share files, emptied between inputs by the targets and
// removed with everything in it when the process exits normally.
#pragma once

#include <cstddef>
#include <string>

class ScratchDir {
public:
  // The directory's path; made on the first call (the process aborts when it cannot be made:
  // a target without its files would test nothing).
  static const std::string& Path();
  // Path() + "/" + name.
  static std::string File(const std::string& name);
  // Writes `size` bytes as the file `name` of the directory; false when it could not be written.
  static bool Write(const std::string& name, const void* data, size_t size);
  // Removes every entry of the directory (files, links and subdirectories with their content).
  static void Clear();

private:
  static void RemoveAtExit();
  static void RemoveTree(const std::string& path);
};
