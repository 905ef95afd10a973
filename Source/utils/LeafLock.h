// LeafLock: holds a mutex for a scope, but only while the process has more than one thread.
// For locks taken once or more per record around a short operation that calls nothing else (a
// "leaf"): no thread can start while such a lock is held, so a single-threaded process has
// nobody to exclude and skips the atomic operations. It takes a std::mutex (the file input
// stream's) or the system's Mutex (the slate's lookups by code), which reports a failed lock
// itself; a lock that failed is not released.
#pragma once

#include <sys/single_threaded.h>

#include <mutex>

#include "utils/Mutex.h"

template <class Lockable>
class LeafLock {
public:
  explicit LeafLock(Lockable& mutex) : mutex_(__libc_single_threaded ? nullptr : &mutex) {
    if (mutex_ != nullptr && !Take(*mutex_)) mutex_ = nullptr;
  }
  ~LeafLock() {
    if (mutex_ != nullptr) mutex_->unlock();
  }
  LeafLock(const LeafLock&) = delete;
  LeafLock& operator=(const LeafLock&) = delete;

private:
  static bool Take(std::mutex& mutex) {
    mutex.lock();
    return true;
  }
  static bool Take(Mutex& mutex) { return mutex.lock() == 0; }

  Lockable* mutex_;  // the mutex held, null when none is needed (or its lock failed)
};
