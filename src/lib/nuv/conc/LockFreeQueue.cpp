#include "nuv/conc/LockFreeQueue.h"

namespace nuv::conc {

LockFreeQueueBase::LockFreeQueueBase(LockFreeLink* dummy) : _dummy_link(dummy) {
  _head.cas(dummy, 0, nullptr, 0);
  _tail.cas(dummy, 0, nullptr, 0);
}

void LockFreeQueueBase::push(LockFreeLink* cell) {
  cell->set_next(nullptr);
  for (;;) {
    int64_t tail_count = _tail.get_count();
    auto* tail = static_cast<LockFreeLink*>(_tail.get_ptr());
    int64_t next_count = tail->_next.get_count();
    void* next = tail->_next.get_ptr();
    // The link read above counts only when the cell was the tail all along:
    // then a link still unchanged at the swap below means it still is.
    if (_tail.get_count() != tail_count || _tail.get_ptr() != tail) continue;
    if (!next) {
      if (tail->_next.cas(cell, next_count + 1, nullptr, next_count)) {
        // A failure here is a lagging tail, which the next user repairs.
        _tail.cas(cell, tail_count + 1, tail, tail_count);
        return;
      }
    } else {
      _tail.cas(next, tail_count + 1, tail, tail_count);  // help a lagging tail along
    }
  }
}

LockFreeLink* LockFreeQueueBase::pop() {
  for (;;) {
    int64_t head_count = _head.get_count();
    int64_t tail_count = _tail.get_count();
    auto* head = static_cast<LockFreeLink*>(_head.get_ptr());
    LockFreeLink* next = head->get_next();
    if (_head.get_count() != head_count || _head.get_ptr() != head) continue;
    auto* tail = static_cast<LockFreeLink*>(_tail.get_ptr());
    if (head == tail) {
      if (!next) return nullptr;
      _tail.cas(next, tail_count + 1, tail, tail_count);
      continue;
    }
    if (!next || !_head.cas(next, head_count + 1, head, head_count)) continue;
    if (head != _dummy_link) return head;
    // The dummy reached the head: it goes back in behind the real cells.
    push(head);
  }
}

}  // namespace nuv::conc
