// Mutex: one error-checking POSIX mutex, the lock behind every shared container, stream and pool.
// A failed lock or unlock (for instance a second lock by the thread that already holds it) is
// printed on standard output and returned instead of deadlocking or aborting.
// MutexLocker holds a mutex for the lifetime of a scope.
#pragma once

#include <pthread.h>

class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until the calling thread holds the mutex. Returns 0, or the POSIX error number after
  // printing "!!Thread locked mutex(...)" (EDEADLK when the caller already holds it).
  int lock();
  // Releases the mutex. Returns 0, or the POSIX error number after printing
  // "!!Thread unlocked mutex(...)" (EPERM when the caller does not hold it).
  int unlock();
  // Takes the mutex if it is free; true when the caller now holds it. Prints nothing.
  bool tryLock();

private:
  // Sets up the attribute object shared by all mutexes, once per process.
  static void InitAttr();

  pthread_mutex_t mutex_;  // first member, so its address is the object's address

  static pthread_mutexattr_t MutexAttr_;  // error-checking kind, shared by every mutex
  static bool MutexAttrInitialized_;      // set once MutexAttr_ is ready
};

// Locks a mutex on construction and unlocks it on destruction. When the lock fails (the message
// is printed by Mutex::lock) the locker does not unlock, so it never releases a lock held by an
// enclosing scope.
class MutexLocker {
public:
  explicit MutexLocker(Mutex& mutex) : mutex_(mutex), locked_(mutex.lock() == 0) {}
  ~MutexLocker() {
    if (locked_) mutex_.unlock();
  }
  MutexLocker(const MutexLocker&) = delete;
  MutexLocker& operator=(const MutexLocker&) = delete;

  // Whether the construction took the lock.
  bool isLocked() const { return locked_; }

private:
  Mutex& mutex_;
  const bool locked_;
};
