// An intrusive cell of the lock-free containers: a counted link, then the
// value, starting 32 bytes into the cell. A cell occupies a whole number of
// 64-byte lines (64 bytes for values of up to 32 bytes), so two cells never
// share a cache line's value area. Containers link cells they do not own; a
// cell is in at most one container at a time.
//
// The link carries a counter that moves on at every change, like the heads
// of the containers: a queue's producer that read a cell as the tail long ago
// cannot link behind it once the cell has left the queue and been reused.
//
//   nuv::conc::LockFreeCell<int> cell;
//   cell._val = 7;
//   queue.push(&cell);
#pragma once

#include "nuv/conc/AtomicPtrIntPair.h"

namespace nuv::conc {

class LockFreeLink {
 public:
  LockFreeLink() = default;
  LockFreeLink(const LockFreeLink&) = delete;
  LockFreeLink& operator=(const LockFreeLink&) = delete;

  LockFreeLink* get_next() const { return static_cast<LockFreeLink*>(_next.get_ptr()); }
  void set_next(LockFreeLink* next) { _next.set_ptr(next); }

  AtomicPtrIntPair _next;
};

template <class T>
class alignas(64) LockFreeCell : public LockFreeLink {
 public:
  LockFreeCell() = default;

  static LockFreeCell* from_link(LockFreeLink* link) { return static_cast<LockFreeCell*>(link); }

  alignas(32) T _val{};
};

}  // namespace nuv::conc
