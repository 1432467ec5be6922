#include "nuv/conc/LockFreeQueue.h"

#include <immintrin.h>

// Memory orders, each the weakest that holds the queue together:
// - The reads of _head, _tail and a cell's link are acquire loads: a pointer
//   read there leads to a cell whose link and value were written before the
//   swap that published the pointer, and must be seen as written.
// - The swaps are double-width compare-and-swaps, a locked instruction that
//   orders everything around it; a weaker form does not exist for 16 bytes,
//   and none is needed stronger: a push's link swap releases the cell's value
//   to the consumer who reads the link, and the head swap hands the cell to
//   that consumer alone.
// - Clearing a cell's link before its push is a release store of a cell no
//   one else can reach yet; the link swap that publishes the cell orders it.
// No fence stands alone anywhere: every order rides on an access that is
// made anyway.

namespace nuv::conc {

namespace {

// Waits after a sign that another thread is at work on the queue's end,
// twice as long after each further sign, up to a bound: the other thread
// then finishes its push (the link and the swing of the tail) with both
// lines in its own cache, and usually a few pushes more, while the waiters
// leave those lines alone; they come back one at a time instead of all at
// once. Without the wait every push drags the tail's line and the last
// cell's line from core to core several times over, and four producers
// together may pass fewer cells than one alone. Never a sleep: the longest
// wait is a few microseconds of the spin-wait hint, and a producer that
// waits holds nothing anyone else needs.
class Backoff {
 public:
  void wait() {
    for (int i = 0; i < _spins; ++i) _mm_pause();  // the spin-wait hint: the line polled is left alone a moment
    if (_spins < MAX_SPINS) _spins *= 2;
  }

 private:
  static constexpr int MAX_SPINS = 128;
  int _spins = 1;
};

}  // namespace

LockFreeQueueBase::LockFreeQueueBase(LockFreeLink* dummy) : _dummy_link(dummy) {
  _head.cas(dummy, 0, nullptr, 0);
  _tail.cas(dummy, 0, nullptr, 0);
}

void LockFreeQueueBase::push(LockFreeLink* cell) {
  cell->set_next(nullptr);
  Backoff backoff;
  for (;;) {
    int64_t tail_count = _tail.get_count();
    auto* tail = static_cast<LockFreeLink*>(_tail.get_ptr());
    int64_t next_count = tail->_next.get_count();
    void* next = tail->_next.get_ptr();
    // The link read above counts only when the cell was the tail all along:
    // then a link still unchanged at the swap below means it still is.
    if (_tail.get_count() == tail_count && _tail.get_ptr() == tail) {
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
    // Here the tail moved while it was read, another producer linked first,
    // or one has linked and not yet moved the tail: each a sign of a push
    // under way at the end, which goes faster left alone a moment.
    backoff.wait();
  }
}

LockFreeLink* LockFreeQueueBase::pop() {
  for (;;) {
    int64_t head_count = _head.get_count();
    auto* head = static_cast<LockFreeLink*>(_head.get_ptr());
    LockFreeLink* next = head->get_next();
    if (_head.get_count() != head_count || _head.get_ptr() != head) continue;
    // Nothing behind the head: the queue is empty (the head is the dummy,
    // or a cell whose dummy another consumer is putting back). Told without
    // reading the tail, whose line the producers keep writing.
    if (!next) return nullptr;
    // The head must not pass the tail, which would then name a cell handed
    // out: a push that linked its cell may not have moved the tail yet. The
    // tail is never more than one cell behind the last (a push links only
    // behind the cell the tail names, helping a lagging tail on first), so
    // with a cell behind next the tail has left the head for good, and its
    // line, which the producers keep writing, is left alone.
    if (!next->get_next()) {
      int64_t tail_count = _tail.get_count();
      if (_tail.get_ptr() == head) {
        _tail.cas(next, tail_count + 1, head, tail_count);
        continue;
      }
    }
    if (!_head.cas(next, head_count + 1, head, head_count)) continue;
    if (head != _dummy_link) return head;
    // The dummy reached the head: it goes back in behind the real cells.
    push(head);
  }
}

}  // namespace nuv::conc
