// An intrusive first-in-first-out list of cells, without locks: any number of
// producers, and in this system one consumer per queue (a run loop's owner
// thread, a port's waiting thread, the timer thread).
//
// `_head` points at the oldest cell and `_tail` at the newest; the queue is
// never without a cell: an embedded dummy cell stands in when it is empty and
// goes back in at the tail whenever it reaches the head, so `pop` hands out
// the real cells themselves (values are never copied between cells) and
// never the dummy. A popped cell keeps a stale link until it is reused.
//
//   nuv::conc::LockFreeQueue<Request> requests;
//   requests.push(cell);                       // any thread
//   while (auto* c = requests.pop()) handle(c); // the consumer
#pragma once

#include "nuv/conc/LockFreeCell.h"

namespace nuv::conc {

// The type-independent queue on links; the typed queue supplies the dummy.
class LockFreeQueueBase {
 public:
  explicit LockFreeQueueBase(LockFreeLink* dummy);
  virtual ~LockFreeQueueBase() = default;
  LockFreeQueueBase(const LockFreeQueueBase&) = delete;
  LockFreeQueueBase& operator=(const LockFreeQueueBase&) = delete;

  void push(LockFreeLink* cell);
  // The oldest cell, or null when the queue is empty.
  LockFreeLink* pop();

  LockFreeLink* get_head() const { return static_cast<LockFreeLink*>(_head.get_ptr()); }
  LockFreeLink* get_tail() const { return static_cast<LockFreeLink*>(_tail.get_ptr()); }

 private:
  // The consumer swaps the head and the producers the tail: on one line
  // each side's every swap would pull the other's line away. The dummy's
  // address, read by both and never written, stays on the first line.
  LockFreeLink* _dummy_link;
  alignas(64) AtomicPtrIntPair _head;
  alignas(64) AtomicPtrIntPair _tail;
};

template <class T>
class LockFreeQueue : public LockFreeQueueBase {
 public:
  LockFreeQueue() : LockFreeQueueBase(&_dummy) {}

  void push(LockFreeCell<T>* cell) { LockFreeQueueBase::push(cell); }
  LockFreeCell<T>* pop() { return LockFreeCell<T>::from_link(LockFreeQueueBase::pop()); }
  const LockFreeCell<T>* get_dummy() const { return &_dummy; }

 private:
  LockFreeCell<T> _dummy;
};

}  // namespace nuv::conc
