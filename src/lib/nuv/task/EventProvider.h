// The process-wide pool of task events: cells of a lock-free pool, expanded
// to 32 cells (one zone of 64) at construction; taking and returning an
// event take no lock and, once the pool has grown to its working size,
// allocate nothing (each cell keeps its argument buffer and its capacity).
//
//   nuv::task::Event& event = nuv::task::take_event("Engine::sleep");
#pragma once

#include "nuv/conc/CellPool.h"
#include "nuv/task/Event.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::task {

class EventProvider : public util::SingletonBase<EventProvider> {
 public:
  ~EventProvider() override;

  // The cell's own event, named, with its journey reference.
  Event& take(const char* name);
  // Empties the cell's event (name, arguments, read position) and returns
  // the cell to the pool. Called when the last reference goes.
  void give_back(Event& event);
  // Nothing to do: the pool is freed with the singleton at exit.
  void shutdown() {}

  unsigned get_nbr_avail() const { return _pool.get_nbr_avail(); }
  int get_nbr_zones() const { return _pool.get_nbr_zones(); }

  // False once the first pool is gone at exit, even when a late use has
  // made another: queues still holding events must then leave them alone.
  static bool is_alive();

 private:
  friend class util::SingletonBase<EventProvider>;
  EventProvider();

  conc::CellPool<EventSlot> _pool;
};

// The same as EventProvider::take on the singleton.
Event& take_event(const char* name);

}  // namespace nuv::task
