// SpareBlock keeps one block per slot for the thread that released it; at the end of the thread
// the block goes back through the pool's release path and the slot keeps nothing more.
#include "utils/SpareBlock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The blocks given back at thread ends, in order.
std::vector<void*> GivenBack;
void RecordGiveBack(void* block) { GivenBack.push_back(block); }

thread_local void* Slot = nullptr;
thread_local bool Known = false;

TEST(SpareBlockTest, KeepsOneBlockAndHandsItOutOnce) {
  int a = 0, b = 0;
  std::thread worker([&] {
    EXPECT_EQ(SpareBlock::Take(Slot), nullptr);
    EXPECT_TRUE(SpareBlock::Keep(Slot, Known, &RecordGiveBack, &a));
    EXPECT_FALSE(SpareBlock::Keep(Slot, Known, &RecordGiveBack, &b));  // the slot is in use
    EXPECT_EQ(SpareBlock::Take(Slot), &a);
    EXPECT_EQ(SpareBlock::Take(Slot), nullptr);
  });
  worker.join();
  EXPECT_TRUE(GivenBack.empty());
}

TEST(SpareBlockTest, ABlockKeptAtTheThreadsEndGoesBackToItsPool) {
  GivenBack.clear();
  int a = 0;
  std::thread worker([&] { EXPECT_TRUE(SpareBlock::Keep(Slot, Known, &RecordGiveBack, &a)); });
  worker.join();
  ASSERT_EQ(GivenBack.size(), 1u);
  EXPECT_EQ(GivenBack[0], &a);
}

// Each thread's registry holds a bounded number of slots; beyond it a block is not kept.
thread_local void* Slots[17] = {};
thread_local bool KnownSlots[17] = {};

TEST(SpareBlockTest, SlotsBeyondTheRegistryKeepNothing) {
  GivenBack.clear();
  int blocks[17] = {};
  size_t kept = 0;
  std::thread worker([&] {
    for (int i = 0; i < 17; ++i) {
      if (SpareBlock::Keep(Slots[i], KnownSlots[i], &RecordGiveBack, &blocks[i])) ++kept;
    }
    EXPECT_FALSE(KnownSlots[16]);
  });
  worker.join();
  EXPECT_EQ(kept, 16u);
  EXPECT_EQ(GivenBack.size(), 16u);
}

}  // namespace
