// Recycling of numeric value objects. Log decoding creates and destroys one value per data record,
// so each numeric family (Double, Float, Int, each with its narrower encodings) keeps the blocks of
// its released objects on a free list of its own, guarded by the family's mutex, and hands them
// out again instead of going to the general allocator. The lists never shrink before exit, when
// each family's StaticDestructor deletes its list and the blocks on it.
//
// The ring a family's MallocRing_ points to is a PoolRing, made here on first use: its slots keep
// most blocks off the ring's own lock. A ring not made by Allocate must not be passed in.
//
// A family declares the static members MallocRing_ (null until first use), Mutex_ and
// StaticDestructor_, and implements its class operators new and delete with Allocate and Release;
// in front of them, each thread keeps the block it released last (the family's thread_local
// Spare_ and SpareKnown_, through AllocateSpared and SpareBlock::Keep), which takes no lock.
// Every class of a family has the same object size; a request for another size is a programming
// error that ends the process.
#pragma once

#include <cstddef>

#include "utils/SpareBlock.h"

class Mutex;
class RingBufferVoid;

class ValuePool {
public:
  // A block of `objectSize` bytes: one from `ring` when it holds any, else a fresh one. The ring
  // is created on first use. When `requested` differs from `objectSize`, prints
  // "Aborting: Requested <requested> bytes for a <objectSize> byte <family> DataValue" on standard
  // output and exits with status 1.
  static void* Allocate(size_t requested, size_t objectSize, const char* family,
                        RingBufferVoid*& ring, Mutex& mutex);
  // Puts `block` on `ring` for reuse, or frees it when the ring no longer exists (after exit
  // began). Null is ignored.
  static void Release(void* block, RingBufferVoid*& ring, Mutex& mutex);
  // Allocate, served first from the calling thread's spare block of the family (`spare`, a
  // thread_local slot of the family; see SpareBlock) when the size is the family's.
  static void* AllocateSpared(size_t requested, size_t objectSize, const char* family,
                              RingBufferVoid*& ring, Mutex& mutex, void*& spare) {
    if (requested == objectSize) {
      if (void* block = SpareBlock::Take(spare)) return block;
    }
    return Allocate(requested, objectSize, family, ring, mutex);
  }

  // Deletes a family's ring, and the blocks on it, when static objects are destroyed at exit;
  // blocks released afterwards go back to the general allocator.
  class StaticDestructor {
  public:
    constexpr StaticDestructor(RingBufferVoid*& ring, Mutex& mutex) : ring_(ring), mutex_(mutex) {}
    ~StaticDestructor();
    StaticDestructor(const StaticDestructor&) = delete;
    StaticDestructor& operator=(const StaticDestructor&) = delete;

  private:
    RingBufferVoid*& ring_;
    Mutex& mutex_;
  };
};
