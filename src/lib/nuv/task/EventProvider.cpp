#include "nuv/task/EventProvider.h"

#include "nuv/conc/AioAdd.h"

namespace nuv::task {
namespace {

// 0 never made, 1 alive, 2 gone (a plain word: it outlives every static).
// Gone is for good: a use after the exit destruction makes a fresh pool, but
// the queues may still hold cells of the freed one, so they must go on
// leaving their events alone.
std::atomic<int> g_state{0};

}  // namespace

EventProvider::EventProvider() {
  _pool.expand_to(32);
  int never_made = 0;
  g_state.compare_exchange_strong(never_made, 1);
}

EventProvider::~EventProvider() { g_state.store(2); }

bool EventProvider::is_alive() { return g_state.load() != 2; }

Event& EventProvider::take(const char* name) {
  EventCell* cell = _pool.take(true);
  EventSlot& slot = cell->_val;
  int32_t before, after;
  conc::aio_exec(slot._ref_count, conc::AioAdd<int32_t>(1), before, after);
  slot._in_flight.store(true);
  Event& event = slot._base;
  event._name = name;
  event._cell = cell;
  event._ref_count = &slot._ref_count;
  event._read_pos = 0;
  event.use_args();  // once per cell: the buffer stays with it
  return event;
}

void EventProvider::give_back(Event& event) {
  EventCell* cell = event._cell;
  if (!cell) return;
  cell->_val._base.reset();
  _pool.give_back(cell);
}

Event& take_event(const char* name) { return EventProvider::use_instance().take(name); }

}  // namespace nuv::task
