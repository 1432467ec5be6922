/*
 * Moves pool cells between threads through a lock-free queue and a counting sync. Each send
 * enqueues one cell and signals once, and each wait_for consumes one signal and pops one cell, so
 * sends and waits pair up in sending order.
 */
#include "nuv/task/Port.h"

#include "nuv/task/EventProvider.h"
#include "nuv/util/log_fmt.h"

namespace nuv::task {

Port::~Port() {
  // At exit the pool may already be freed, so the cells still queued are left untouched.
  if (!EventProvider::is_alive()) return;
  while (EventCell* cell = _event_queue.pop()) {
    cell->_val._queued.store(false);
    util::log_fmt(util::LogMgr::Level_INFO, NUV_LOG_SRC, __LINE__, "event dropped in port dtor");
    cell->_val._base.give_back();
  }
}

void Port::send(Event& event) {
  EventCell* cell = event._cell;
  if (!cell) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "send(): event %1% comes from no pool.",
                  event.get_name());
    return;
  }
  // The exchange rejects a cell that already sits in some queue, so it is never linked twice; the
  // flag is cleared again when the cell is popped.
  if (cell->_val._queued.exchange(true)) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "send(): event %1% is queued already.",
                  event.get_name());
    return;
  }
  _event_queue.push(cell);
  _sync.signal(1);
}

bool Port::wait_for(Event& event, double seconds) {
  // A true answer from the sync wait is taken as a time-out, and no cell is popped.
  if (_sync.wait(seconds)) return false;
  EventCell* cell = _event_queue.pop();
  if (!cell) return false;
  cell->_val._queued.store(false);
  Event& base = cell->_val._base;
  event = base;       // the handle's own reference
  base.give_back();   // the journey ends here: the handle now keeps the cell
  return true;
}

Event Port::wait() {
  Event event;
  wait_for(event, -1.0);
  return event;
}

}  // namespace nuv::task
