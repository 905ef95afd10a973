// PoolRing: the free list of an object pool (MallocRing_ of the entry and value pools), a
// RingBufferVoid with a few slots in front of it. The slots are guarded by the pool's own lock,
// which every caller of take and give holds, so that a block released and soon taken again (an
// entry and a value per decoded record) does not take the ring's lock as well: that second lock
// doubled the locking per record. Blocks come out oldest first, as from the ring alone: the slots
// fill only while the ring is empty, so every block on the ring is newer than those in the slots.
// Like an owning ring, the destructor frees the blocks held.
#pragma once

#include <cstddef>

#include "utils/RingBuffer.h"

class PoolRing : public RingBufferVoid {
public:
  PoolRing() : RingBufferVoid(true) {}
  ~PoolRing() override;

  // Removes and returns the oldest block held; null when none. The caller holds the pool's lock.
  void* take();
  // Holds `block` for reuse. The caller holds the pool's lock.
  void give(void* block);

private:
  static constexpr size_t SLOT_COUNT = 8;

  void* slots_[SLOT_COUNT] = {};
  size_t first_ = 0;  // slot of the oldest block in the slots
  size_t count_ = 0;  // blocks in the slots
};
