#include "data/ValuePool.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "utils/Mutex.h"
#include "utils/PoolRing.h"

void* ValuePool::Allocate(size_t requested, size_t objectSize, const char* family,
                          RingBufferVoid*& ring, Mutex& mutex) {
  // Checked before locking, so that the exit handlers find the mutex free.
  if (requested != objectSize) {
    printf("Aborting: Requested %zu bytes for a %zu byte %s DataValue\n", requested, objectSize,
           family);
    exit(1);
  }
  void* block = nullptr;
  {
    MutexLocker locker(mutex);
    if (ring == nullptr) ring = new PoolRing();
    block = static_cast<PoolRing*>(ring)->take();
  }
  if (block == nullptr) block = malloc(objectSize);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void ValuePool::Release(void* block, RingBufferVoid*& ring, Mutex& mutex) {
  if (block == nullptr) return;
  // The ring exists from the first allocation until exit; once it is gone the family's mutex may
  // be gone too, so it is not touched.
  if (ring != nullptr) {
    MutexLocker locker(mutex);
    if (ring != nullptr) {
      static_cast<PoolRing*>(ring)->give(block);
      return;
    }
  }
  free(block);
}

ValuePool::StaticDestructor::~StaticDestructor() {
  RingBufferVoid* doomed = nullptr;
  {
    MutexLocker locker(mutex_);
    doomed = ring_;
    ring_ = nullptr;
  }
  delete doomed;
}
