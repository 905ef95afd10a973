#include "utils/SpareBlock.h"

#include <cstddef>

namespace {

// Every pool of the program (the entry kinds and the value families) fits.
constexpr size_t MAX_SLOTS = 16;

char ClosedMark;

// A thread's slots; at the end of the thread their blocks go back to their pools.
class Registry {
public:
  ~Registry() {
    for (size_t i = 0; i < count_; ++i) {
      void* block = *slots_[i].slot;
      *slots_[i].slot = &ClosedMark;
      if (block != nullptr && block != &ClosedMark) slots_[i].giveBack(block);
    }
    count_ = 0;
  }
  bool add(void*& slot, SpareBlock::GiveBack giveBack) {
    if (count_ == MAX_SLOTS) return false;
    slots_[count_++] = {&slot, giveBack};
    return true;
  }

private:
  struct Slot {
    void** slot;
    SpareBlock::GiveBack giveBack;
  };
  Slot slots_[MAX_SLOTS] = {};
  size_t count_ = 0;
};

thread_local bool RegistryEnded = false;

// Marks the end of the thread's registry, after which no slot is added.
struct EndMark {
  ~EndMark() { RegistryEnded = true; }
};

}  // namespace

void* SpareBlock::Closed() { return &ClosedMark; }

bool SpareBlock::Register(void*& slot, GiveBack giveBack) {
  if (RegistryEnded) return false;
  // Made on first use per thread; the end mark is made first, so it is destroyed last.
  thread_local EndMark endMark;
  thread_local Registry registry;
  (void)endMark;
  return registry.add(slot, giveBack);
}
