/*
 * Wraps POSIX mutexes that share one error-checking attribute object, set up by whichever
 * constructor runs first. A failed lock or unlock is printed and its error number handed back,
 * while tryLock reduces the result to a bool.
 */
#include "utils/Mutex.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

pthread_mutexattr_t Mutex::MutexAttr_;
bool Mutex::MutexAttrInitialized_ = false;

namespace {
// Initialised statically, so a mutex built during static initialisation can already rely on it.
pthread_once_t AttrOnce = PTHREAD_ONCE_INIT;
}  // namespace

void Mutex::InitAttr() {
  pthread_mutexattr_init(&MutexAttr_);
  pthread_mutexattr_settype(&MutexAttr_, PTHREAD_MUTEX_ERRORCHECK);
  MutexAttrInitialized_ = true;
}

Mutex::Mutex() {
  // Threads arriving during the first setup wait here until it is complete, so the next line reads
  // a finished attribute object.
  pthread_once(&AttrOnce, InitAttr);
  pthread_mutex_init(&mutex_, &MutexAttr_);
}

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

int Mutex::lock() {
  int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0) {
    std::printf("!!Thread locked mutex(0x%08zX) with code (%d) %s\n",
                reinterpret_cast<size_t>(this), rc, std::strerror(rc));
    std::fflush(stdout);
  }
  return rc;
}

int Mutex::unlock() {
  int rc = pthread_mutex_unlock(&mutex_);
  if (rc != 0) {
    std::printf("!!Thread unlocked mutex(0x%08zX) with code (%d) %s\n",
                reinterpret_cast<size_t>(this), rc, std::strerror(rc));
  }
  return rc;
}

bool Mutex::tryLock() { return pthread_mutex_trylock(&mutex_) == 0; }
