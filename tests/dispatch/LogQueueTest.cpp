/*
 * Exercises a queue of heap-allocated log entries through pushing, popping, peeking and clearing,
 * with attention to who deletes each entry. Entry builds numbered entries and IdOf reads the
 * number back, so a test can tell which entry came out. Ownership is observed through the static
 * counter Destroyed_, compared once a queue has been cleared, flushed or has gone out of scope.
 * Two tests use the process-wide instance and flush it first; the others build a local queue.
 */
#include "dispatch/LogQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "format/LogEntry.h"
#include "support/TestLogEntry.h"

namespace {

using testing_support::TestLogEntry;

class LogQueueTest : public ::testing::Test {
protected:
  // The counter is static and carries over between tests, so each one must start from zero.
  void SetUp() override { TestLogEntry::Destroyed_ = 0; }

  static TestLogEntry* Entry(int id) {
    return new TestLogEntry(LogEntry::DATA_LOG_ENTRY, Timestamp(1600000000, 0), id);
  }
  // The cast is unchecked: pass only non-null entries made by Entry.
  static int IdOf(LogEntry* entry) { return static_cast<TestLogEntry*>(entry)->getId(); }
};

TEST_F(LogQueueTest, PopsInTheOrderPushed) {
  LogQueue queue;
  EXPECT_TRUE(queue.isEmpty());
  for (int id = 1; id <= 3; ++id) queue.push(Entry(id));
  EXPECT_FALSE(queue.isEmpty());
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    LogEntry* entry = queue.pop();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(id, IdOf(entry));
    delete entry;
  }
  EXPECT_TRUE(queue.isEmpty());
  // Popping an empty queue returns null instead of waiting; the threaded test below relies on
  // that.
  EXPECT_EQ(nullptr, queue.pop());
}

TEST_F(LogQueueTest, PushReturnsTheEntry) {
  LogQueue queue;
  TestLogEntry* entry = Entry(7);
  EXPECT_EQ(entry, queue.push(entry));
}

TEST_F(LogQueueTest, PeekShowsTheOldestWithoutRemovingIt) {
  LogQueue queue;
  EXPECT_EQ(nullptr, queue.peek());
  TestLogEntry* first = Entry(1);
  queue.push(first);
  queue.push(Entry(2));
  EXPECT_EQ(first, queue.peek());
  EXPECT_EQ(first, queue.peek());
  EXPECT_EQ(first, queue.pop());
  EXPECT_EQ(2, IdOf(queue.peek()));
  // Only the popped entry is deleted by hand; entry 2 is still queued and goes with the queue.
  delete first;
}

TEST_F(LogQueueTest, PoppedEntriesBelongToTheCaller) {
  LogEntry* entry = nullptr;
  {
    LogQueue queue;
    queue.push(Entry(1));
    entry = queue.pop();
  }
  EXPECT_EQ(0, TestLogEntry::Destroyed_);
  delete entry;
  EXPECT_EQ(1, TestLogEntry::Destroyed_);
}

TEST_F(LogQueueTest, EntriesLeftAreDeletedWithTheQueue) {
  {
    LogQueue queue;
    for (int id = 0; id < 5; ++id) queue.push(Entry(id));
    // One entry is deleted here and four by the queue's destructor: 1 + 4 = 5.
    delete queue.pop();
  }
  EXPECT_EQ(5, TestLogEntry::Destroyed_);
}

TEST_F(LogQueueTest, ClearWithDeleteDeletesEveryEntry) {
  LogQueue queue;
  for (int id = 0; id < 4; ++id) queue.push(Entry(id));
  queue.clear(true);
  EXPECT_TRUE(queue.isEmpty());
  // Read while the queue is still alive, so the deletions come from clear and not from the
  // destructor.
  EXPECT_EQ(4, TestLogEntry::Destroyed_);
}

TEST_F(LogQueueTest, ClearWithoutDeleteOnlyForgets) {
  // The test keeps its own pointers because clear(false) drops the queue's without deleting.
  TestLogEntry* kept[3] = {Entry(0), Entry(1), Entry(2)};
  {
    LogQueue queue;
    for (TestLogEntry* entry : kept) queue.push(entry);
    queue.clear(false);
    EXPECT_TRUE(queue.isEmpty());
  }
  EXPECT_EQ(0, TestLogEntry::Destroyed_);
  for (TestLogEntry* entry : kept) delete entry;
}

TEST_F(LogQueueTest, AQueueIsReusedAfterBeingDrained) {
  LogQueue queue;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Ids differ between rounds (round 2 uses 20 to 23), so an entry left from an earlier round
    // would be noticed.
    for (int id = 0; id < 4; ++id) queue.push(Entry(round * 10 + id));
    for (int id = 0; id < 4; ++id) {
      LogEntry* entry = queue.pop();
      ASSERT_NE(nullptr, entry);
      EXPECT_EQ(round * 10 + id, IdOf(entry));
      delete entry;
    }
    EXPECT_TRUE(queue.isEmpty());
  }
}

TEST_F(LogQueueTest, InstanceIsOneProcessWideQueue) {
  LogQueue& instance = LogQueue::Instance();
  EXPECT_EQ(&instance, &LogQueue::Instance());
  LogQueue::FlushQueues(true);
  TestLogEntry* entry = Entry(3);
  instance.push(entry);
  EXPECT_EQ(entry, LogQueue::Instance().peek());
  LogQueue::FlushQueues(true);
  EXPECT_TRUE(instance.isEmpty());
  EXPECT_EQ(1, TestLogEntry::Destroyed_);
}

TEST_F(LogQueueTest, FlushQueuesWithoutDeleteLeavesTheEntries) {
  LogQueue::FlushQueues(true);
  TestLogEntry* entry = Entry(4);
  LogQueue::Instance().push(entry);
  LogQueue::FlushQueues(false);
  EXPECT_TRUE(LogQueue::Instance().isEmpty());
  EXPECT_EQ(0, TestLogEntry::Destroyed_);
  delete entry;
}

TEST_F(LogQueueTest, ProducersOnSeveralThreadsLoseNothing) {
  const int threads = 4;
  const int perThread = 2000;
  LogQueue queue;
  std::vector<std::thread> producers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop changes it; the queue is shared by reference and
    // outlives the threads, which are joined below.
    producers.emplace_back([&queue, t] {
      for (int i = 0; i < perThread; ++i) queue.push(Entry(t * perThread + i));
    });
  }
  // Drained concurrently; each producer's entries come out in its own order.
  std::vector<int> next(threads);
  for (int t = 0; t < threads; ++t) next[t] = t * perThread;
  int popped = 0;
  // Counts entries instead of testing for emptiness: a null pop may only mean that the producers
  // are behind.
  while (popped < threads * perThread) {
    LogEntry* entry = queue.pop();
    if (entry == nullptr) {
      std::this_thread::yield();
      continue;
    }
    int id = IdOf(entry);
    // Ids encode their producer: 4001 / 2000 = 2, the second entry of thread 2.
    int producer = id / perThread;
    EXPECT_EQ(next[producer], id);
    // Continues from the id seen, so a single gap is reported once and not for every later entry.
    next[producer] = id + 1;
    ++popped;
    delete entry;
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_TRUE(queue.isEmpty());
}

}  // namespace
