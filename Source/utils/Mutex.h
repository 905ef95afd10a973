// Mutex: one error-checking POSIX mutex, the lock behind every shared container, stream and pool.
// A failed lock or unlock (for instance a second lock by the thread that already holds it) is
// printed on standard output and returned instead of deadlocking or aborting.
// MutexLocker holds a mutex for the lifetime of a scope.
//
// A conversion runs on one thread and takes these locks millions of times, so while the process
// has a single thread the mutex is only marked as held (no system call, no atomic
// read-modify-write), with the same results and messages as the POSIX mutex. A lock marked that
// way stays exclusive once other threads start: they wait until its holder releases it.
#pragma once

#include <pthread.h>
#include <sys/single_threaded.h>

#include <atomic>

class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until the calling thread holds the mutex. Returns 0, or the POSIX error number after
  // printing "!!Thread locked mutex(...)" (EDEADLK when the caller already holds it).
  int lock() {
    if (__libc_single_threaded && !marked_.load(std::memory_order_relaxed)) {
      markHeld();
      return 0;
    }
    return lockShared();
  }
  // Releases the mutex. Returns 0, or the POSIX error number after printing
  // "!!Thread unlocked mutex(...)" (EPERM when the caller does not hold it).
  int unlock() {
    if (__libc_single_threaded && marked_.load(std::memory_order_relaxed)) {
      marked_.store(false, std::memory_order_release);
      return 0;
    }
    return unlockShared();
  }
  // Takes the mutex if it is free; true when the caller now holds it. Prints nothing.
  bool tryLock();

private:
  // Sets up the attribute object shared by all mutexes, once per process.
  static void InitAttr();
  // Marks the mutex as held by the only thread.
  void markHeld() {
    owner_ = &ThreadTag;
    marked_.store(true, std::memory_order_relaxed);
  }
  // Whether the mutex is marked as held by the calling thread.
  bool markedByCaller() const;
  // The paths once the process has several threads (or the mutex is already marked).
  int lockShared();
  int unlockShared();
  // Prints the failure line of `verb` ("locked", "unlocked") for `code` and returns the code.
  int report(const char* verb, int code) const;

  pthread_mutex_t mutex_;  // first member, so its address is the object's address
  std::atomic<bool> marked_{false};  // held without the POSIX mutex (see above)
  const char* owner_ = nullptr;      // the ThreadTag of the thread that marked it

  // One per thread; its address tells the threads apart without a call to the system.
  static thread_local char ThreadTag;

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
