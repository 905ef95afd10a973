// ListEntry: one link of a circular doubly linked ring, the building block of RingBuffer. A lone
// link points at itself; destroying a link unlinks it from its neighbours.
#pragma once

template <typename T>
class ListEntry {
public:
  // A lone link holding `item`, pointing at itself.
  explicit ListEntry(T item) : item_(item), prev_(this), next_(this) {}
  // A link holding `item`, placed on the ring right after `prev`.
  ListEntry(T item, ListEntry* prev) : item_(item), prev_(prev), next_(prev->next_) {
    prev_->next_ = this;
    next_->prev_ = this;
  }
  // Unlinks the link; its neighbours are joined to each other.
  virtual ~ListEntry() {
    prev_->next_ = next_;
    next_->prev_ = prev_;
  }
  ListEntry(const ListEntry&) = delete;
  ListEntry& operator=(const ListEntry&) = delete;

  virtual T getItem() const { return item_; }
  virtual ListEntry* getPrev() const { return prev_; }
  virtual ListEntry* getNext() const { return next_; }
  virtual void setItem(T item) { item_ = item; }
  virtual void setPrev(ListEntry* prev) { prev_ = prev; }
  virtual void setNext(ListEntry* next) { next_ = next; }

private:
  T item_;
  ListEntry* prev_;
  ListEntry* next_;
};
