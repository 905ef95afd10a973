// A list of names as the driver hands it to the writers: an array of C texts (null items allowed)
// with its count, null when the list is empty.
#pragma once

#include <initializer_list>
#include <vector>

namespace testing_support {

class NameList {
public:
  NameList(std::initializer_list<const char*> names) : names_(names) {}
  char** get() { return names_.empty() ? nullptr : const_cast<char**>(names_.data()); }
  int count() const { return static_cast<int>(names_.size()); }

private:
  std::vector<const char*> names_;
};

}  // namespace testing_support
