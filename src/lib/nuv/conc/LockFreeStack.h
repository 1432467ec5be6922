// An intrusive last-in-first-out list of cells, without locks. Any number of
// threads push and pop at once; every change of the head goes through one
// double-width compare-and-swap whose counter defeats the reuse of a popped
// cell (ABA).
//
//   nuv::conc::LockFreeStack<Item> free_items;
//   free_items.push(cell);
//   if (auto* c = free_items.pop()) use(c->_val);
#pragma once

#include "nuv/conc/LockFreeCell.h"

namespace nuv::conc {

// The type-independent stack on links.
class LockFreeStackBase {
 public:
  LockFreeStackBase() = default;
  virtual ~LockFreeStackBase() = default;
  LockFreeStackBase(const LockFreeStackBase&) = delete;
  LockFreeStackBase& operator=(const LockFreeStackBase&) = delete;

  void push(LockFreeLink* cell);
  // The top cell with its link cleared, or null when the stack is empty.
  LockFreeLink* pop();
  bool is_empty() const { return _head.get_ptr() == nullptr; }

 private:
  AtomicPtrIntPair _head;
};

template <class T>
class LockFreeStack : public LockFreeStackBase {
 public:
  void push(LockFreeCell<T>* cell) { LockFreeStackBase::push(cell); }
  LockFreeCell<T>* pop() { return LockFreeCell<T>::from_link(LockFreeStackBase::pop()); }
};

}  // namespace nuv::conc
