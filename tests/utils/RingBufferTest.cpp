/*
 * Tests a queue built on a circular doubly linked list whose links are kept and reused instead of
 * freed on each pop. A subclass exposes the newest and oldest link, so the tests can tell reuse
 * from allocation by comparing addresses and counting links. Other tests cover which buffers
 * release their items, and one lets two producers push while the main thread pops.
 */
#include "utils/RingBuffer.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

int Values[64];
int* A = &Values[0];
int* B = &Values[1];
int* C = &Values[2];

// A ring whose links can be counted and identified.
class InspectableRing : public RingBuffer<int*> {
public:
  InspectableRing() : RingBuffer<int*>(false) {}
  // Counts links, used or spare, by walking once round from the newest; an emptied ring still
  // reports the links it keeps. The walk takes no lock, so no other thread may use the ring
  // meanwhile.
  int linkCount() const {
    if (end_ == nullptr) return 0;
    int count = 1;
    for (ListEntry<void*>* link = end_->getNext(); link != end_; link = link->getNext()) ++count;
    return count;
  }
  const ListEntry<void*>* newest() const { return end_; }
  const ListEntry<void*>* oldest() const { return start_; }
};

struct Counted {
  Counted() { ++Live; }
  virtual ~Counted() { --Live; }
  static int Live;
};
int Counted::Live = 0;

TEST(ListEntryTest, LoneLinkPointsAtItself) {
  ListEntry<int*> link(A);
  EXPECT_EQ(A, link.getItem());
  EXPECT_EQ(&link, link.getNext());
  EXPECT_EQ(&link, link.getPrev());
}

TEST(ListEntryTest, LinkJoinsTheRingAfterItsPredecessorAndLeavesItOnDestruction) {
  ListEntry<int*> first(A);
  // Given a predecessor, a link inserts itself right after it. second is later placed between
  // first and third, and its destructor must join those two again.
  ListEntry<int*> third(C, &first);
  {
    ListEntry<int*> second(B, &first);
    EXPECT_EQ(&second, first.getNext());
    EXPECT_EQ(&third, second.getNext());
    EXPECT_EQ(&first, third.getNext());
    EXPECT_EQ(&third, first.getPrev());
    EXPECT_EQ(&first, second.getPrev());
    EXPECT_EQ(&second, third.getPrev());
  }
  EXPECT_EQ(&third, first.getNext());
  EXPECT_EQ(&first, third.getPrev());
}

TEST(RingBufferTest, EmptyBufferGivesNull) {
  InspectableRing ring;
  EXPECT_TRUE(ring.isEmpty());
  EXPECT_EQ(nullptr, ring.pop());
  EXPECT_EQ(nullptr, ring.peek());
  EXPECT_EQ(0, ring.linkCount());
}

TEST(RingBufferTest, ItemsComeOutOldestFirstAndTheThirdPushReusesALink) {
  InspectableRing ring;
  ring.push(A);
  const ListEntry<void*>* linkOfA = ring.newest();
  ring.push(B);
  EXPECT_EQ(2, ring.linkCount());
  EXPECT_EQ(A, ring.pop());
  // The pop left A's link spare, and it follows B's link in the circle, so this push fills it
  // instead of adding a third.
  ring.push(C);
  EXPECT_EQ(2, ring.linkCount());
  EXPECT_EQ(linkOfA, ring.newest());
  EXPECT_EQ(B, ring.pop());
  EXPECT_EQ(C, ring.pop());
  EXPECT_EQ(nullptr, ring.pop());
  EXPECT_TRUE(ring.isEmpty());
  EXPECT_EQ(2, ring.linkCount());
}

TEST(RingBufferTest, PeekShowsTheOldestWithoutRemovingIt) {
  InspectableRing ring;
  ring.push(A);
  ring.push(B);
  EXPECT_EQ(A, ring.peek());
  EXPECT_EQ(A, ring.peek());
  EXPECT_EQ(A, ring.pop());
  EXPECT_EQ(B, ring.peek());
  EXPECT_FALSE(ring.isEmpty());
}

TEST(RingBufferTest, EmptiedBufferKeepsItsLastLinkAndReusesTheNextOne) {
  InspectableRing ring;
  ring.push(A);
  ring.push(B);
  const ListEntry<void*>* linkOfA = ring.oldest();
  const ListEntry<void*>* linkOfB = ring.newest();
  ring.pop();
  ring.pop();
  // A null oldest link is what marks the ring as empty. The newest link stays known, so the next
  // push goes to the link after it, here A's old one.
  EXPECT_EQ(nullptr, ring.oldest());
  EXPECT_EQ(linkOfB, ring.newest());
  ring.push(C);
  EXPECT_EQ(linkOfA, ring.newest());
  EXPECT_EQ(linkOfA, ring.oldest());
  EXPECT_EQ(C, ring.peek());
}

TEST(RingBufferTest, SingleLinkIsReusedOnceEmptied) {
  InspectableRing ring;
  ring.push(A);
  // A lone link is its own successor, so a push after each pop comes back to the same link.
  const ListEntry<void*>* link = ring.newest();
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(A, ring.pop());
    ring.push(A);
    EXPECT_EQ(link, ring.newest());
  }
  EXPECT_EQ(1, ring.linkCount());
}

TEST(RingBufferTest, SteadyQueueingNeverAddsLinks) {
  struct Row {
    int depth;
  } rows[] = {{1}, {2}, {7}, {64}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.depth);
    InspectableRing ring;
    for (int i = 0; i < row.depth; ++i) ring.push(&Values[i]);
    EXPECT_EQ(row.depth, ring.linkCount());
    int next = 0;
    for (int i = 0; i < 500; ++i) {
      // Each pop frees one link before the push needs one, so the count stays at depth. next
      // follows the queue round: with depth 7 it runs 0 to 6 and starts over.
      ASSERT_EQ(&Values[next], ring.pop());
      ring.push(&Values[next]);
      next = (next + 1) % row.depth;
    }
    EXPECT_EQ(row.depth, ring.linkCount());
  }
}

TEST(RingBufferTest, FullRingGrowsBetweenNewestAndOldestKeepingTheOrder) {
  InspectableRing ring;
  ring.push(&Values[0]);
  ring.push(&Values[1]);
  ring.push(&Values[2]);
  EXPECT_EQ(&Values[0], ring.pop());
  ring.push(&Values[3]);  // wraps onto the first link
  ring.push(&Values[4]);  // every link in use: a fourth one
  EXPECT_EQ(4, ring.linkCount());
  // The new link went between the newest (3) and the oldest (1). Placed anywhere else, 4 would not
  // come out last.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(&Values[i], ring.pop()) << i;
  EXPECT_TRUE(ring.isEmpty());
}

TEST(RingBufferTest, OwningBufferDeletesQueuedItemsOnDestruction) {
  Counted::Live = 0;
  {
    RingBuffer<Counted*> ring(true);
    for (int i = 0; i < 3; ++i) ring.push(new Counted);
    // A popped item belongs to the caller even if the buffer owns its contents; the two left are
    // deleted by the destructor.
    delete ring.pop();
  }
  EXPECT_EQ(0, Counted::Live);
}

TEST(RingBufferTest, DeleteAllEmptiesAnOwningBuffer) {
  Counted::Live = 0;
  RingBuffer<Counted*> ring(true);
  ring.push(new Counted);
  ring.push(new Counted);
  ring.deleteAll();
  EXPECT_TRUE(ring.isEmpty());
  EXPECT_EQ(0, Counted::Live);
}

TEST(RingBufferTest, NonOwningBufferLeavesItsItems) {
  Counted::Live = 0;
  Counted item;
  {
    RingBuffer<Counted*> ring(false);
    ring.push(&item);
    ring.deleteAll();
    // Without ownership deleteAll does not even empty the queue: the item is still there to be
    // read.
    EXPECT_EQ(&item, ring.peek());
  }
  EXPECT_EQ(1, Counted::Live);
}

TEST(RingBufferVoidTest, OwningBufferFreesItsBlocks) {
  RingBufferVoid ring(true);
  ring.push(std::malloc(16));
  ring.push(std::malloc(16));
  ring.freeAll();
  EXPECT_TRUE(ring.isEmpty());
  ring.push(std::malloc(16));  // left for the destructor to free
  EXPECT_FALSE(ring.isEmpty());
}

TEST(RingBufferVoidTest, FreeAllLeavesTheItemsOfANonOwningBuffer) {
  RingBufferVoid ring(false);
  // A points into a static array, so passing it to free would be an error; it has to come back out
  // unchanged.
  ring.push(A);
  ring.freeAll();
  EXPECT_EQ(A, ring.pop());
}

TEST(RingBufferTest, ConcurrentProducersLoseNothing) {
  RingBuffer<int*> ring(false);
  const int perThread = 2000;
  std::vector<int> seen(64, 0);
  // Each producer cycles through its own 32 values, starting at 0 or 32, so the counts below also
  // show whose items were lost.
  auto produce = [&](int first) {
    for (int i = 0; i < perThread; ++i) ring.push(&Values[first + i % 32]);
  };
  int popped = 0;
  std::thread one(produce, 0);
  std::thread two(produce, 32);
  while (popped < 2 * perThread) {
    int* item = ring.pop();
    // Null means that the ring is empty at this moment, not that the producers are done. The loop
    // ends by count, so a lost item would keep it running.
    if (item == nullptr) {
      std::this_thread::yield();
      continue;
    }
    ++seen[item - Values];
    ++popped;
  }
  one.join();
  two.join();
  // 2000 pushes over 32 values make 62 full rounds and 16 more, so the first 16 values of each
  // half are seen 63 times and the others 62.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(perThread / 32 + (i % 32 < perThread % 32), seen[i]) << i;
  EXPECT_TRUE(ring.isEmpty());
}

}  // namespace
