// TextBuffer: a growable run of bytes that text lines are assembled in. The text writers render
// millions of lines; each is built in the one buffer its writer keeps, which grows to the longest
// line and is then reused, instead of in a string of its own per piece.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "utils/Str.h"

class TextBuffer {
public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  // Forgets the text, keeping the room.
  void clear() { size_ = 0; }

  void append(const char* text, size_t length) {
    if (length == 0) return;
    std::memcpy(room(length), text, length);
    size_ += length;
  }
  void append(const Str& text) { append(text.cStr(), text.length()); }
  void append(char c) {
    *room(1) = c;
    ++size_;
  }
  // Room for `count` more bytes after the text: write them there, then commit() those written.
  char* room(size_t count) {
    if (capacity_ - size_ < count) grow(count);
    return bytes_.get() + size_;
  }
  void commit(size_t count) { size_ += count; }

private:
  // Makes room for `count` more bytes, at least doubling the capacity.
  void grow(size_t count);

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
