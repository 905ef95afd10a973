// FastMap: a map from keys to pointers kept sorted by key in one FlexArray and searched by
// bisection. Keys are compared with their own `compare` member (Str::compare order; element
// identifiers are strings too); with duplicates allowed, equal keys keep their insertion order.
// The map holds at most 16384 entries. Each entry may own its item (see MapEntry). Failed
// lookups give a null item. No locking: a map is used by one thread at a time.
#pragma once

#include "utils/FlexArray.h"

// One key with its item. An entry created with deleteOnCleanup destroys its item with itself.
template <typename K, typename V>
class MapEntry {
public:
  MapEntry(const K& key, V item, bool deleteOnCleanup)
      : key_(key), item_(item), deleteOnCleanup_(deleteOnCleanup) {}
  virtual ~MapEntry() {
    if (deleteOnCleanup_ && item_ != nullptr) DeleteOwnedItem(item_, false);
  }
  MapEntry(const MapEntry&) = delete;
  MapEntry& operator=(const MapEntry&) = delete;

  virtual const K& getKey() const { return key_; }
  virtual V getItem() const { return item_; }
  // Replaces the item; an owning entry then owns the new one (the old one is not released).
  virtual void setItem(V item) { item_ = item; }

private:
  const K key_;
  V item_;
  const bool deleteOnCleanup_;
};

template <typename K, typename V>
class FastMap {
public:
  using Entry = MapEntry<K, V>;

  // The entry array always starts with 32 slots (at most 16384); `initialSize` is not used.
  explicit FastMap(bool allowDups, [[maybe_unused]] unsigned short initialSize = 32)
      : array_(true, 32, 16384), allowDups_(allowDups) {}
  // Destroys every entry, and with it each item its entry owns.
  virtual ~FastMap() = default;

  // Stores a copy of `key` with `item` at its sorted place, after any equal keys. Returns false,
  // storing nothing (the item stays the caller's), when the key is present and duplicates are not
  // allowed, or when the map is full.
  bool put(const K& key, V item, bool deleteOnCleanup = false) {
    int size = int(array_.size());
    if (unsigned(size) >= array_.getCapacityLimit()) return false;
    int at = findIndex(key);
    if (at >= 0) {
      if (!allowDups_) return false;
      while (at + 1 < size && key.compare(entryAt(at + 1)->getKey()) == 0) ++at;
      ++at;
    } else {
      at = -at - 1;
    }
    array_.insert(unsigned(at), new Entry(key, item, deleteOnCleanup));
    return true;
  }
  // The item of an entry with `key` (the first one found by bisection among equal keys), or
  // null. With `andPop` the entry is removed and destroyed, and its item handed to the caller,
  // who then owns it even if the entry did.
  V get(const K& key, bool andPop = false) {
    int at = findIndex(key);
    return at < 0 ? nullItem_ : getIndexed(unsigned(at), andPop);
  }
  V pop(const K& key) { return get(key, true); }
  // The same by position in key order; null for a position at or beyond size().
  V getIndexed(unsigned index, bool andPop = false) {
    Entry* entry = getIndexedEntry(index, andPop);
    if (entry == nullptr) return nullItem_;
    V item = entry->getItem();
    if (andPop) {
      entry->setItem(nullptr);
      delete entry;
    }
    return item;
  }
  // The entry at a position in key order, or null. With `andPop` it is removed and the caller
  // owns it.
  Entry* getIndexedEntry(unsigned index, bool andPop = false) {
    if (index >= array_.size()) return nullptr;
    return andPop ? array_.pop(int(index)) : entryAt(int(index));
  }
  V popIndexed(unsigned index) { return getIndexed(index, true); }

  // Bisection over the positions minIndex .. maxIndex (-1: the last entry; the range is clipped
  // to the entries). Returns the position of an equal key, or the one's complement -p - 1 of the
  // position p where the key belongs; -1 for an empty range.
  int findIndex(const K& key, int minIndex = 0, int maxIndex = -1) const {
    int last = int(array_.size()) - 1;
    if (maxIndex == -1 || maxIndex > last) maxIndex = last;
    if (minIndex < 0) minIndex = 0;
    if (maxIndex < minIndex) return -1;
    for (;;) {
      int middle = (minIndex + maxIndex) / 2;
      int order = key.compare(entryAt(middle)->getKey());
      if (order == 0) return middle;
      if (order < 0) {
        if (middle == minIndex) return -middle - 1;
        maxIndex = middle - 1;
      } else {
        if (middle == maxIndex) return -(middle + 1) - 1;
        minIndex = middle + 1;
      }
    }
  }
  // The key of the first entry, in key order, holding that very item; else `defaultValue`.
  const K& findKey(V item, const K& defaultValue) const {
    for (int i = 0; i < int(array_.size()); ++i) {
      if (entryAt(i)->getItem() == item) return entryAt(i)->getKey();
    }
    return defaultValue;
  }
  unsigned size() const { return array_.size(); }
  // Removes every entry, destroying the items owned by their entries, and all items when
  // `andDeleteValues`.
  void clear(bool andDeleteValues) {
    if (andDeleteValues) {
      for (int i = int(array_.size()) - 1; i >= 0; --i) {
        V item = entryAt(i)->getItem();
        entryAt(i)->setItem(nullptr);
        if (item != nullptr) DeleteOwnedItem(item, false);
      }
    }
    array_.clear();
  }

private:
  Entry* entryAt(int position) const { return array_.getArray()[position]; }

  FlexArray<Entry*> array_;  // owns its entries, ascending key order from position 0
  const bool allowDups_;
  V nullItem_ = nullptr;  // the result of every failed lookup
};
