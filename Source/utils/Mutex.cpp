/*
 * A mutex is held in one of two forms, the marked_ flag or the POSIX mutex, and these paths
 * reconcile them. With several threads, an acquirer takes the POSIX mutex first, then needs the
 * mark clear; a release undoes whichever form the caller holds.
 */
#include "utils/Mutex.h"

#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

pthread_mutexattr_t Mutex::MutexAttr_;
bool Mutex::MutexAttrInitialized_ = false;
thread_local char Mutex::ThreadTag = 0;

namespace {
pthread_once_t AttrOnce = PTHREAD_ONCE_INIT;
}  // namespace

void Mutex::InitAttr() {
  pthread_mutexattr_init(&MutexAttr_);
  pthread_mutexattr_settype(&MutexAttr_, PTHREAD_MUTEX_ERRORCHECK);
  MutexAttrInitialized_ = true;
}

Mutex::Mutex() {
  pthread_once(&AttrOnce, InitAttr);
  pthread_mutex_init(&mutex_, &MutexAttr_);
}

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

bool Mutex::markedByCaller() const {
  return marked_.load(std::memory_order_acquire) && owner_ == &ThreadTag;
}

int Mutex::lockShared() {
  // The POSIX mutex knows nothing of the mark, so without this check the owner would spin forever
  // below on its own mark.
  if (markedByCaller()) return report("locked", EDEADLK);
  const int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0) return report("locked", rc);
  // A holder that marked the mutex before the other threads started keeps it until it unlocks.
  while (marked_.load(std::memory_order_acquire)) sched_yield();
  return 0;
}

int Mutex::unlockShared() {
  if (markedByCaller()) {
    // Pairs with the acquire load in lockShared, so the waiter sees the holder's writes.
    marked_.store(false, std::memory_order_release);
    return 0;
  }
  const int rc = pthread_mutex_unlock(&mutex_);
  return rc != 0 ? report("unlocked", rc) : 0;
}

bool Mutex::tryLock() {
  if (__libc_single_threaded) {
    if (marked_.load(std::memory_order_relaxed)) return false;
    // Held through the POSIX mutex by a thread that has ended since.
    if (pthread_mutex_trylock(&mutex_) != 0) return false;
    // Only a probe: unlock clears just the mark, so keeping the POSIX mutex too would leave it
    // locked.
    pthread_mutex_unlock(&mutex_);
    markHeld();
    return true;
  }
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  if (marked_.load(std::memory_order_acquire)) {
    pthread_mutex_unlock(&mutex_);
    return false;
  }
  return true;
}

int Mutex::report(const char* verb, int code) const {
  std::printf("!!Thread %s mutex(0x%08zX) with code (%d) %s\n", verb,
              reinterpret_cast<size_t>(this), code, std::strerror(code));
  std::fflush(stdout);
  return code;
}
