// LeafLock: holds a std::mutex for a scope, but only while the process has more than one thread.
// For locks taken several times per record around a short operation that calls nothing else (a
// "leaf"): no thread can start while such a lock is held, so a single-threaded process has
// nobody to exclude and skips the atomic operations.
#pragma once

#include <sys/single_threaded.h>

#include <mutex>

class LeafLock {
public:
  explicit LeafLock(std::mutex& mutex) : mutex_(__libc_single_threaded ? nullptr : &mutex) {
    if (mutex_ != nullptr) mutex_->lock();
  }
  ~LeafLock() {
    if (mutex_ != nullptr) mutex_->unlock();
  }
  LeafLock(const LeafLock&) = delete;
  LeafLock& operator=(const LeafLock&) = delete;

private:
  std::mutex* mutex_;  // the mutex held, null when none is needed
};
