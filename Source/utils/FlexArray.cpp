/*
 * Stores pointers in a zero-filled block that grows by doubling, and tracks the lowest and highest
 * index in use. An index past the current capacity goes to resolveSlow, which grows the block
 * through the virtual setArraySize, so that a subclass can re-point its own view of it, and then
 * widens the range. removeSlot and openSlot shift the items above a slot and keep the highest
 * index in step.
 */
#include "utils/FlexArray.h"

#include <cstring>

FlexArrayBase::FlexArrayBase(bool deleteOnCleanup, unsigned initialCapacity, unsigned maxCapacity)
    : array_(nullptr),
      initialCapacity_(initialCapacity),
      size_(0),
      deleteOnCleanup_(deleteOnCleanup),
      maxCapacity_(maxCapacity),
      minIndex_(maxCapacity > unsigned(INT_MAX) ? INT_MAX : int(maxCapacity)),
      maxIndex_(-1) {
  // Inside a constructor a virtual call would reach only this version anyway; a subclass sets up
  // its own view after this returns.
  FlexArrayBase::setArraySize(initialCapacity_);
}

FlexArrayBase::~FlexArrayBase() {
  // By now freeItem resolves to the version here, so a subclass that releases items differently
  // must clear in its own destructor first.
  clear();
  std::free(array_);
}

void FlexArrayBase::freeItem(void* item) { std::free(item); }

void FlexArrayBase::setArraySize(unsigned newSize) {
  if (newSize <= size_) return;
  void** fresh = static_cast<void**>(std::calloc(newSize, sizeof(void*)));
  if (fresh == nullptr) return;
  if (size_ > 0) std::memcpy(fresh, array_, size_ * sizeof(void*));
  std::free(array_);
  array_ = fresh;
  size_ = newSize;
}

void FlexArrayBase::clear() {
  if (maxIndex_ < minIndex_) return;  // nothing in use: a fresh array stays fresh
  for (int i = maxIndex_; i >= minIndex_; --i) {
    void* item = array_[i];
    array_[i] = nullptr;
    if (deleteOnCleanup_ && item != nullptr) freeItem(item);
  }
  // minIndex_ stays: after a range of 2..5 maxIndex_ becomes 1, so the next push lands at 2.
  maxIndex_ = minIndex_ - 1;
}

unsigned FlexArrayBase::getCapacityLimit() const {
  unsigned cap = size_ == 0 ? 1 : size_;
  // From 32 slots with a bound of 100 this stops at 64, since 128 exceeds the bound; the second
  // test ends the loop if doubling wraps.
  for (unsigned doubled = cap * 2u; doubled <= maxCapacity_ && doubled > cap; doubled = cap * 2u) {
    cap = doubled;
  }
  return cap > size_ ? cap : size_;
}

int FlexArrayBase::resolveSlow(unsigned index) {
  if (index > unsigned(INT_MAX)) return -1;
  unsigned cap = size_ == 0 ? 1 : size_;
  while (cap <= index) {
    unsigned doubled = cap * 2u;
    if (doubled > maxCapacity_ || doubled <= cap) break;  // bound reached, or 32-bit overflow
    cap = doubled;
  }
  if (cap > size_) setArraySize(cap);
  // Catches both an index past the bound and a failed allocation, before the range is widened over
  // slots that do not exist.
  if (index >= size_) return -1;
  widen(int(index));
  return int(index);
}

void FlexArrayBase::removeSlot(int index) {
  int later = maxIndex_ - index;
  if (later > 0) std::memmove(&array_[index], &array_[index + 1], size_t(later) * sizeof(void*));
  array_[maxIndex_] = nullptr;
  --maxIndex_;
}

void FlexArrayBase::openSlot(int index) {
  int last = maxIndex_;
  // At the bound the last item falls off.
  int top = resolve(unsigned(last + 1)) < 0 ? last : last + 1;
  // With items up to 4 and index 2, three items move; at the bound only two do, and the old item 4
  // is overwritten.
  int moved = top - index;
  if (moved > 0) std::memmove(&array_[index + 1], &array_[index], size_t(moved) * sizeof(void*));
}
