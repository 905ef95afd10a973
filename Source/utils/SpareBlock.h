// SpareBlock: the one block a thread released last to an object pool, kept by that thread for its
// next allocation from the same pool, which then takes no lock and touches no shared list.
// Decoding releases an entry and a value per record and at once allocates the next ones, so
// nearly every allocation is served this way. Each pool gives every thread a slot (a thread_local
// pointer) and a flag saying that the slot is known to the thread's registry; a block still kept
// when the thread ends (at exit, for the main thread, before any static object is destroyed) goes
// back through the pool's own release path, and the thread keeps no spares from then on.
#pragma once

class SpareBlock {
public:
  // Releases a block to its pool's shared list (the pool's path without a spare).
  using GiveBack = void (*)(void* block);

  // The block kept in `slot`, which is emptied; null when it keeps none.
  static void* Take(void*& slot) {
    void* block = slot;
    if (block == nullptr || block == Closed()) return nullptr;
    slot = nullptr;
    return block;
  }
  // Keeps `block` in the empty `slot`; false when the slot is in use or the thread's registry
  // can take no more slots (or has ended), and the caller releases the block itself. `known`
  // is the slot's flag; `giveBack` the pool's release path.
  static bool Keep(void*& slot, bool& known, GiveBack giveBack, void* block) {
    if (slot != nullptr) return false;
    if (!known) {
      if (!Register(slot, giveBack)) return false;
      known = true;
    }
    slot = block;
    return true;
  }

private:
  // The mark of a slot whose thread has ended.
  static void* Closed();
  // Adds the slot to the calling thread's registry; false when it is full or has ended.
  static bool Register(void*& slot, GiveBack giveBack);
};
