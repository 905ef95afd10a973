// RingBuffer: a locked first-in first-out queue of pointers kept on a ring of reusable links.
// Links are created only when every link holds an item and are kept until destruction, so a queue
// that once held n items goes on queueing up to n items without allocating. push, pop and peek
// hold the buffer's own mutex; isEmpty does not. The log queue and the object pools' free lists
// are ring buffers.
#pragma once

#include "utils/FlexArray.h"
#include "utils/ListEntry.h"
#include "utils/Mutex.h"

// The untyped queue. An owning buffer (freeOnCleanup) releases its items with free().
class RingBufferVoid {
public:
  explicit RingBufferVoid(bool freeOnCleanup);
  // Frees the remaining items when owning (as freeAll) and deletes every link.
  virtual ~RingBufferVoid();
  RingBufferVoid(const RingBufferVoid&) = delete;
  RingBufferVoid& operator=(const RingBufferVoid&) = delete;

  // Appends `item` at the newest end, reusing a free link when there is one.
  void push(void* item);
  // Removes and returns the oldest item; null when empty.
  void* pop();
  // The oldest item without removing it; null when empty.
  void* peek();
  // Whether no item is queued (not locked).
  bool isEmpty() const { return start_ == nullptr; }
  // When owning, pops every item and releases it with free(); otherwise does nothing.
  void freeAll();

protected:
  ListEntry<void*>* start_;  // link of the oldest item; null when empty
  ListEntry<void*>* end_;    // link of the newest item; the last used link once empty
  const bool freeOnCleanup_;
  Mutex mutex_;              // held by push, pop and peek
};

// The typed queue. T is a pointer type; an owning buffer destroys its items with delete.
template <typename T>
class RingBuffer : public RingBufferVoid {
public:
  explicit RingBuffer(bool deleteOnCleanup) : RingBufferVoid(deleteOnCleanup) {}
  ~RingBuffer() override { deleteAll(); }

  void push(T item) { RingBufferVoid::push(const_cast<void*>(static_cast<const void*>(item))); }
  T pop() { return static_cast<T>(RingBufferVoid::pop()); }
  T peek() { return static_cast<T>(RingBufferVoid::peek()); }
  // When owning, pops every item and deletes it; otherwise does nothing.
  void deleteAll() {
    if (!freeOnCleanup_) return;
    while (!isEmpty()) DeleteOwnedItem(pop(), false);
  }
};
