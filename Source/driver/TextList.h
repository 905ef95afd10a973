// An ordered list of owned texts, any of which may be absent, that also presents itself as the
// array of zero-terminated strings (null for an absent entry) the writers take. The run plan keeps
// its variable names, requested units, attribute names and parent components in such lists.
#pragma once

#include <cstddef>
#include <vector>

#include "utils/Str.h"

class TextList {
public:
  TextList() = default;
  TextList(const TextList& other);
  TextList& operator=(const TextList& other);

  // Appends a copy of the first `length` bytes of `text` (all of it with NO_POS); a null `text`
  // appends an absent entry.
  void push(const char* text, size_t length = Str::NO_POS);
  // Replaces entry `index` like push would; false (nothing changed) when there is no such entry.
  bool set(int index, const char* text, size_t length = Str::NO_POS);

  int count() const { return static_cast<int>(texts_.size()); }
  bool isEmpty() const { return texts_.empty(); }
  // Entry `index`, or null when it is absent or out of range.
  const char* get(int index) const;

  // The entries as an array of `count()` pointers (null for absent entries), or null when the list
  // is empty. Valid until the list is next changed or destroyed.
  char** array();

private:
  std::vector<Str> texts_;
  std::vector<bool> present_;
  std::vector<char*> table_;
  bool tableStale_ = true;
};
