// A scratch directory for one test: created empty under the system's temporary folder and removed
// with everything in it when the object goes out of scope.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory's path, without a trailing slash.
  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The whole content of a file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes `bytes` to `path`, replacing it; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::string& bytes);
// Whether `path` names an existing file system entry.
bool FileExists(const std::string& path);
// The names in a directory, sorted, "." and ".." left out; {"<cannot open>"} when it cannot be read.
std::vector<std::string> Entries(const std::string& path);

}  // namespace testing_support
