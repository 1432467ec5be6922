#include "nuv/conc/LockFreeStack.h"

namespace nuv::conc {

void LockFreeStackBase::push(LockFreeLink* cell) {
  for (;;) {
    int64_t count = _head.get_count();
    void* top = _head.get_ptr();
    cell->set_next(static_cast<LockFreeLink*>(top));
    if (_head.cas(cell, count + 1, top, count)) return;
  }
}

LockFreeLink* LockFreeStackBase::pop() {
  for (;;) {
    auto* top = static_cast<LockFreeLink*>(_head.get_ptr());
    if (!top) return nullptr;
    int64_t count = _head.get_count();
    // The top may have been popped and reused meanwhile: its link is then
    // stale, and the counter makes the swap fail.
    LockFreeLink* next = top->get_next();
    if (_head.cas(next, count + 1, top, count)) {
      top->set_next(nullptr);
      return top;
    }
  }
}

}  // namespace nuv::conc
