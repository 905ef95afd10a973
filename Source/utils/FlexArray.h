// FlexArray: a growable array of pointers with an upper bound on its capacity, the system's basic
// collection. Storage starts with `initialCapacity` slots and doubles on demand up to the largest
// `initialCapacity` * 2^k not above `maxCapacity`; an index beyond that bound is ignored silently
// (stores drop the item, reads give null). Any indexed operation, reads included, widens the range
// of indices in use to reach the index, filling the gap with null items.
// The array optionally owns its items and releases them on `clear` and destruction.
// No locking: an array is used by one thread at a time.
#pragma once

#include <climits>
#include <cstdlib>
#include <type_traits>

// Releases one owned container item: pointers to void with free(), others with delete (delete[]
// when `asArray`), so objects with virtual destructors are destroyed through them.
template <typename T>
inline void DeleteOwnedItem(T item, bool asArray) {
  static_assert(std::is_pointer<T>::value, "containers hold pointers");
  using Pointee = typename std::remove_pointer<T>::type;
  if constexpr (std::is_void<Pointee>::value) {
    std::free(const_cast<void*>(static_cast<const volatile void*>(item)));
  } else if (asArray) {
    delete[] item;
  } else {
    delete item;
  }
}

// The untyped core: storage, index resolution, growth, counting and clearing.
class FlexArrayBase {
public:
  // Allocates `initialCapacity` null slots at once.
  explicit FlexArrayBase(bool deleteOnCleanup, unsigned initialCapacity = 32,
                         unsigned maxCapacity = 16384);
  // Clears (releasing the items with free() when owning) and frees the storage.
  virtual ~FlexArrayBase();
  FlexArrayBase(const FlexArrayBase&) = delete;
  FlexArrayBase& operator=(const FlexArrayBase&) = delete;

  // Releases one owned item; the untyped form uses free().
  virtual void freeItem(void* item);
  // Grows the storage to `newSize` slots: old slots copied, new ones null. A size not above the
  // current capacity, or a failed allocation, leaves the storage unchanged.
  virtual void setArraySize(unsigned newSize);

  // Number of items in the range in use (getMinIndex() .. getMaxIndex()).
  unsigned size() const { return maxIndex_ < minIndex_ ? 0u : unsigned(maxIndex_ + 1 - minIndex_); }
  bool isEmpty() const { return size() == 0; }
  // Lowest index in use; 0 when nothing is in use.
  int getMinIndex() const { return maxIndex_ == -1 ? 0 : minIndex_; }
  // Highest index in use; -1 when nothing is in use.
  int getMaxIndex() const { return maxIndex_; }
  // Resolves an index as every indexed operation does (negative: counted from the end, -1 being
  // the last item): grows the storage when needed and widens the range in use to include it.
  // Returns the index, or -1 when it lies beyond the capacity bound.
  int getIndex(int index) { return resolve(unsigned(fromEnd(index))); }
  // From the highest index down, releases each item through freeItem when owning and nulls its
  // slot; afterwards nothing is in use and the next push stores at the lowest index used so far.
  void clear();
  // Slots currently allocated.
  unsigned getCapacity() const { return size_; }
  // The largest capacity growth can reach, hence the most items the array can hold.
  unsigned getCapacityLimit() const;

protected:
  // Index resolution: the index when it is (or, after growth, becomes) below the capacity, else -1.
  int resolve(unsigned index) {
    if (index >= size_ || index > unsigned(INT_MAX)) return resolveSlow(index);
    widen(int(index));
    return int(index);
  }
  // A negative index counted from the end of the range in use; others unchanged.
  int fromEnd(int index) const { return index < 0 ? maxIndex_ + 1 + index : index; }
  // Removes slot `index` (within the range in use), moving the later items down by one.
  void removeSlot(int index);
  // Moves the items from `index` to getMaxIndex() up by one, growing when possible; at the
  // capacity bound the last item falls off. `index` must lie in the range in use.
  void openSlot(int index);

private:
  int resolveSlow(unsigned index);
  void widen(int index) {
    if (minIndex_ > index) minIndex_ = index;
    if (maxIndex_ < index) maxIndex_ = index;
  }

protected:
  void** array_;  // the storage; unused slots hold null

private:
  const unsigned initialCapacity_;  // slots allocated at construction
  unsigned size_;                   // slots currently allocated
  const bool deleteOnCleanup_;      // clear and destruction release the items
  const unsigned maxCapacity_;      // bound for growth
  int minIndex_;                    // lowest index ever used; starts at maxCapacity_
  int maxIndex_;                    // highest index in use; -1 when nothing is in use
};

// The typed array. T is a pointer type; owned items are released with delete, or delete[] after
// setDoArrayDelete(true).
template <typename T>
class FlexArray : public FlexArrayBase {
  static_assert(std::is_pointer<T>::value, "FlexArray holds pointers");

public:
  explicit FlexArray(bool deleteOnCleanup, unsigned initialCapacity = 32,
                     unsigned maxCapacity = 16384)
      : FlexArrayBase(deleteOnCleanup, initialCapacity, maxCapacity),
        tArray_(reinterpret_cast<T*>(array_)) {}
  // Releases the owned items while they can still be deleted as T.
  ~FlexArray() override { clear(); }

  void freeItem(void* item) override { DeleteOwnedItem(static_cast<T>(item), doArrayDelete_); }
  void setArraySize(unsigned newSize) override {
    FlexArrayBase::setArraySize(newSize);
    tArray_ = reinterpret_cast<T*>(array_);
  }

  // Appends after the highest index in use; dropped at the capacity bound.
  void push(T item) { set(unsigned(getMaxIndex() + 1), item); }
  // Moves the items from `index` on up by one and stores `item` at `index`. At the capacity bound
  // the last item is lost; an index beyond the bound is ignored.
  void insert(unsigned index, T item) {
    int last = getMaxIndex();
    int at = resolve(index);
    if (at < 0) return;
    if (at <= last) openSlot(at);
    tArray_[at] = item;
  }
  // Stores at `index`, growing when needed; ignored beyond the bound. The previous item of the
  // slot is neither returned nor released.
  void set(unsigned index, T item) {
    int at = resolve(index);
    if (at >= 0) tArray_[at] = item;
  }
  // The slot at `index`, or a null item when the index cannot be resolved (negative indices
  // cannot). The null item is reset on every such call, so a write through it does not stick.
  T& get(int index) { return slot(index < 0 ? UINT_MAX : unsigned(index)); }
  T& operator[](unsigned index) { return slot(index); }
  // The item at `index` (negative: from the end), or null.
  T peek(int index) {
    int at = resolve(unsigned(fromEnd(index)));
    return at < 0 ? nullptr : tArray_[at];
  }
  // Removes and returns the item at `index` (negative: from the end), moving the later items down
  // by one; null when unresolvable. The item is not released.
  T pop(int index) {
    int at = resolve(unsigned(fromEnd(index)));
    if (at < 0) return nullptr;
    T item = tArray_[at];
    removeSlot(at);
    return item;
  }
  // Removes the first slot holding `item`; returns it, or null when absent. Not released.
  T pop(T item) {
    int at = find(item);
    return at < 0 ? nullptr : pop(at);
  }
  // Index of the first slot from the lowest index in use upward holding `item`, or -1.
  int find(T item) const {
    for (const T* slot = begin(); slot != end(); ++slot) {
      if (*slot == item) return int(slot - tArray_);
    }
    return -1;
  }
  // The slots in use (getMinIndex() .. getMaxIndex()), for range-based loops; valid until the
  // array changes.
  T* begin() { return tArray_ + getMinIndex(); }
  T* end() { return tArray_ + (getMaxIndex() + 1); }
  const T* begin() const { return tArray_ + getMinIndex(); }
  const T* end() const { return tArray_ + (getMaxIndex() + 1); }
  // The storage as T slots; valid until the array grows.
  T* getArray() { return tArray_; }
  const T* getArray() const { return tArray_; }
  void setDoArrayDelete(bool doArrayDelete) { doArrayDelete_ = doArrayDelete; }

private:
  T& slot(unsigned index) {
    int at = resolve(index);
    if (at >= 0) return tArray_[at];
    nullItem_ = nullptr;
    return nullItem_;
  }

  T nullItem_ = nullptr;        // returned by reference for unresolvable indices
  T* tArray_;                   // array_ seen as T slots, re-pointed on growth
  bool doArrayDelete_ = false;  // release owned items with delete[] instead of delete
};
