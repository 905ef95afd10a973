/*
 * Queues items on a circular list of links, where start_ marks the oldest item, end_ the newest,
 * and the links after end_ up to start_ are free. Pushing moves end_ onto a free link or inserts a
 * new one; popping nulls the link's item and advances start_, leaving the link for reuse.
 */
#include "utils/RingBuffer.h"

#include <cstdlib>

RingBufferVoid::RingBufferVoid(bool freeOnCleanup)
    : start_(nullptr), end_(nullptr), freeOnCleanup_(freeOnCleanup) {}

RingBufferVoid::~RingBufferVoid() {
  freeAll();
  if (end_ == nullptr) return;
  while (end_->getNext() != end_) delete end_->getNext();
  delete end_;
}

void RingBufferVoid::push(void* item) {
  MutexLocker locker(mutex_);
  // When the queue is empty start_ is null, which no link's next equals, so a leftover link is
  // reused even if it is the only one.
  if (end_ != nullptr && end_->getNext() != start_) {
    end_ = end_->getNext();  // a free link: after the newest, or left over when empty
    end_->setItem(item);
  } else if (end_ != nullptr) {
    end_ = new ListEntry<void*>(item, end_);  // every link is in use: add one before the oldest
  } else {
    end_ = new ListEntry<void*>(item);
  }
  if (start_ == nullptr) start_ = end_;
}

void* RingBufferVoid::pop() {
  MutexLocker locker(mutex_);
  if (start_ == nullptr) return nullptr;
  void* item = start_->getItem();
  start_->setItem(nullptr);
  // end_ stays put when the last item leaves; it is then the only way to reach the kept links.
  start_ = start_ == end_ ? nullptr : start_->getNext();
  return item;
}

void* RingBufferVoid::peek() {
  MutexLocker locker(mutex_);
  return start_ == nullptr ? nullptr : start_->getItem();
}

void RingBufferVoid::freeAll() {
  if (!freeOnCleanup_) return;
  while (!isEmpty()) std::free(pop());
}
