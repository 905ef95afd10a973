/*
 * Moves the text into a larger block when room() runs short, so pointers taken earlier from data()
 * or room() dangle.
 */
#include "utils/TextBuffer.h"

#include <utility>

namespace {
constexpr size_t FIRST_CAPACITY = 256;
}  // namespace

void TextBuffer::grow(size_t count) {
  size_t capacity = capacity_ > 0 ? capacity_ : FIRST_CAPACITY;
  while (capacity - size_ < count) capacity *= 2;
  std::unique_ptr<char[]> bytes(new char[capacity]);
  // Before the first growth bytes_ is null, which memcpy must not be given.
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}
