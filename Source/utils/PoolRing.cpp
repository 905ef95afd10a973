/*
 * Serves blocks from a small circular array before the ring behind it, and adds to the array only
 * while that ring is empty.
 */
#include "utils/PoolRing.h"

#include <cstdlib>

// Frees only the blocks in the slots; the base destructor then frees those on the ring.
PoolRing::~PoolRing() {
  while (count_ > 0) std::free(take());
}

void* PoolRing::take() {
  if (count_ == 0) return pop();
  void* block = slots_[first_];
  first_ = (first_ + 1) % SLOT_COUNT;
  --count_;
  return block;
}

void PoolRing::give(void* block) {
  if (count_ == SLOT_COUNT || !isEmpty()) {
    push(block);
    return;
  }
  // The position wraps: with first_ 6 and count_ 3 the block goes to slot 1.
  slots_[(first_ + count_) % SLOT_COUNT] = block;
  ++count_;
}
