// PoolRing: blocks come out oldest first across its slots and its ring, however many are held
// and however releases and reuses interleave; the blocks held at destruction are freed (checked
// by the sanitizer build's leak detection).
#include "utils/PoolRing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace {

void* NewBlock() { return std::malloc(16); }

TEST(PoolRingTest, EmptyGivesNothing) {
  PoolRing ring;
  EXPECT_EQ(nullptr, ring.take());
}

TEST(PoolRingTest, BlocksComeOutOldestFirstBeyondTheSlots) {
  for (int count : {1, 7, 8, 9, 20}) {
    SCOPED_TRACE(count);
    PoolRing ring;
    std::deque<void*> given;
    for (int i = 0; i < count; ++i) {
      given.push_back(NewBlock());
      ring.give(given.back());
    }
    for (void* expected : given) {
      void* block = ring.take();
      EXPECT_EQ(expected, block);
      std::free(block);
    }
    EXPECT_EQ(nullptr, ring.take());
  }
}

TEST(PoolRingTest, InterleavedUseKeepsTheOrder) {
  // A fixed pattern of gives and takes that moves blocks between slots and ring.
  PoolRing ring;
  std::deque<void*> held;  // oldest first
  const int pattern[] = {3, -2, 10, -4, 1, -1, 6, -9, 12, -14, 2};
  for (int step : pattern) {
    for (int i = 0; i < step; ++i) {
      held.push_back(NewBlock());
      ring.give(held.back());
    }
    for (int i = 0; i < -step; ++i) {
      ASSERT_FALSE(held.empty());
      void* block = ring.take();
      ASSERT_EQ(held.front(), block);
      held.pop_front();
      std::free(block);
    }
  }
  EXPECT_EQ(4u, held.size());  // freed by the destructor
}

TEST(PoolRingTest, DestructionFreesSlotsAndRing) {
  PoolRing* ring = new PoolRing();
  for (int i = 0; i < 12; ++i) ring->give(NewBlock());
  delete ring;  // no leak to report
}

}  // namespace
