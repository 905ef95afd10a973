// Sends standard output into a file while it lives, for the tests of the HDF5 layer and writer,
// which print some of their messages directly: finish() restores standard output and returns
// what was printed meanwhile.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"

namespace testing_support {

class HDF5PrintCapture {
public:
  HDF5PrintCapture() : path_(dir_.file("stdout")) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    ::dup2(::fileno(file), STDOUT_FILENO);
    std::fclose(file);
  }
  ~HDF5PrintCapture() { restore(); }
  HDF5PrintCapture(const HDF5PrintCapture&) = delete;
  HDF5PrintCapture& operator=(const HDF5PrintCapture&) = delete;

  std::string finish() {
    restore();
    return ReadFile(path_);
  }

private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  TempDir dir_;
  std::string path_;
  int saved_ = -1;
};

}  // namespace testing_support
