/*
 * Swaps the file behind descriptor 1 and keeps a duplicate of the old one for restoring, so output
 * from child processes is captured too.
 */
#include "support/StdoutCapture.h"

#include <unistd.h>

#include <cstdio>

#include "support/TempDir.h"

namespace testing_support {

StdoutCapture::StdoutCapture(const std::string& path) : path_(path), saved_(-1) {
  // Text buffered earlier must reach the original output, not the file.
  std::fflush(stdout);
  saved_ = ::dup(STDOUT_FILENO);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  ::dup2(::fileno(file), STDOUT_FILENO);
  std::fclose(file);
}

StdoutCapture::~StdoutCapture() { restore(); }

std::string StdoutCapture::finish() {
  restore();
  return ReadFile(path_);
}

void StdoutCapture::restore() {
  if (saved_ < 0) return;
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
  // Makes the destructor's restore() harmless after finish().
  saved_ = -1;
}

}  // namespace testing_support
