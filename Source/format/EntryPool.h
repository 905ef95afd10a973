// Recycling of log entries. Decoding a log creates and destroys one entry per record, so each
// concrete entry kind keeps the blocks of its released entries on a free list of its own and hands
// them out again instead of going back to the general allocator. A kind uses its pool through its
// class operators, and nothing else is needed:
//
//   static void* operator new(size_t size) {
//     return EntryPool<SyslogEntry>::Allocate(size, "SyslogEntry");
//   }
//   static void operator delete(void* block) { EntryPool<SyslogEntry>::Release(block); }
//
// The free list MallocRing_ (a PoolRing, whose slots spare most records the ring's own lock) is
// created on first use and never shrinks; at exit StaticDestructor_ deletes it with the blocks it
// holds, and blocks released afterwards go back to the allocator.
// The lock is created on first use and never destroyed, so that entries released by other static
// destructors at exit, in whatever order they run, always find it intact. Allocate and Release may
// be called from any thread. In front of the free list, each thread keeps the block it released
// last for its next allocation (SpareBlock), which takes no lock.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "utils/Mutex.h"
#include "utils/PoolRing.h"
#include "utils/SpareBlock.h"

template <typename T>
class EntryPool {
public:
  // A block of sizeof(T) bytes: one from the free list when it holds any, else a fresh one. A
  // request for any other size (a subclass that did not declare its own operators) is a
  // programming error: prints "Aborting: Requested <size> bytes for a <sizeof(T)> byte <kindName>"
  // on standard output and ends the process with exit status 1.
  static void* Allocate(size_t size, const char* kindName);
  // Puts `block` on the free list for reuse, or frees it once the list is gone. Null is ignored.
  static void Release(void* block);

private:
  // Release without the spare: onto the free list, or to the allocator once the list is gone.
  static void ReleaseToList(void* block);

  // Deletes the free list, and the blocks on it, when static objects are destroyed at exit.
  class StaticDestructor {
  public:
    constexpr StaticDestructor() {}
    ~StaticDestructor();
    StaticDestructor(const StaticDestructor&) = delete;
    StaticDestructor& operator=(const StaticDestructor&) = delete;
  };

  // The pool's lock (Mutex_): created on first use, never destroyed.
  static Mutex& PoolMutex();

  static PoolRing* MallocRing_;               // released blocks; null until first use
  static StaticDestructor StaticDestructor_;  // clears MallocRing_ at exit
  static thread_local void* Spare_;           // this thread's spare block (SpareBlock)
  static thread_local bool SpareKnown_;       // Spare_ is in this thread's registry
};

template <typename T>
thread_local void* EntryPool<T>::Spare_ = nullptr;

template <typename T>
thread_local bool EntryPool<T>::SpareKnown_ = false;

template <typename T>
PoolRing* EntryPool<T>::MallocRing_ = nullptr;

template <typename T>
typename EntryPool<T>::StaticDestructor EntryPool<T>::StaticDestructor_;

template <typename T>
void* EntryPool<T>::Allocate(size_t size, const char* kindName) {
  // Checked before locking, so that the exit handlers find the lock free.
  if (size != sizeof(T)) {
    printf("Aborting: Requested %zu bytes for a %zu byte %s\n", size, sizeof(T), kindName);
    exit(1);
  }
  (void)&StaticDestructor_;  // instantiates the exit clean-up with the first allocation
  if (void* spare = SpareBlock::Take(Spare_)) return spare;
  void* block = nullptr;
  {
    MutexLocker locker(PoolMutex());
    if (MallocRing_ == nullptr) MallocRing_ = new PoolRing();
    block = MallocRing_->take();
  }
  if (block == nullptr) block = malloc(sizeof(T));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

template <typename T>
void EntryPool<T>::Release(void* block) {
  if (block == nullptr || SpareBlock::Keep(Spare_, SpareKnown_, &ReleaseToList, block)) return;
  ReleaseToList(block);
}

template <typename T>
void EntryPool<T>::ReleaseToList(void* block) {
  {
    MutexLocker locker(PoolMutex());
    if (MallocRing_ != nullptr) {
      MallocRing_->give(block);
      return;
    }
  }
  free(block);
}

template <typename T>
Mutex& EntryPool<T>::PoolMutex() {
  static Mutex* const mutex = new Mutex();
  return *mutex;
}

template <typename T>
EntryPool<T>::StaticDestructor::~StaticDestructor() {
  PoolRing* doomed = nullptr;
  {
    MutexLocker locker(PoolMutex());
    doomed = MallocRing_;
    MallocRing_ = nullptr;
  }
  delete doomed;
}
