/*
 * Keeps texts and presence flags in step by index and rebuilds the pointer table only when array()
 * finds it stale.
 */
#include "driver/TextList.h"

// The table is not copied, as its pointers lead into the other list's texts; this one starts stale
// and builds its own.
TextList::TextList(const TextList& other) : texts_(other.texts_), present_(other.present_) {}

TextList& TextList::operator=(const TextList& other) {
  if (this != &other) {
    texts_ = other.texts_;
    present_ = other.present_;
    tableStale_ = true;
  }
  return *this;
}

void TextList::push(const char* text, size_t length) {
  texts_.push_back(text == nullptr ? Str("") : Str(text, length));
  present_.push_back(text != nullptr);
  // Growth may move the stored texts, so earlier pointers can no longer be used.
  tableStale_ = true;
}

bool TextList::set(int index, const char* text, size_t length) {
  if (index < 0 || index >= count()) return false;
  // An absent entry stores an empty text; only the flag tells it from a present empty one.
  texts_[index] = text == nullptr ? Str("") : Str(text, length);
  present_[index] = text != nullptr;
  tableStale_ = true;
  return true;
}

const char* TextList::get(int index) const {
  if (index < 0 || index >= count() || !present_[index]) return nullptr;
  return texts_[index].cStr();
}

char** TextList::array() {
  if (texts_.empty()) return nullptr;
  if (tableStale_) {
    table_.resize(texts_.size());
    for (size_t i = 0; i < texts_.size(); ++i) {
      // The writers take non-constant pointers for historical reasons; they never write through
      // them.
      table_[i] = present_[i] ? const_cast<char*>(texts_[i].cStr()) : nullptr;
    }
    tableStale_ = false;
  }
  return table_.data();
}
