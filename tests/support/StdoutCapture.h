// Sends standard output into a file while the object lives, for tests of code that prints its
// messages directly on standard output.
#pragma once

#include <string>

namespace testing_support {

class StdoutCapture {
public:
  // Starts capturing into `path`.
  explicit StdoutCapture(const std::string& path);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns what was printed meanwhile.
  std::string finish();

private:
  void restore();

  std::string path_;
  int saved_;  // the original standard output; -1 once restored
};

}  // namespace testing_support
