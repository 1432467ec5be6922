/*
 * Implements Clock's ordered notification with deferred edits. While notify walks the map,
 * _notifying diverts add and remove into pending lists. tick applies those lists both before and
 * after its own walk. Listeners already queued for removal are skipped during a walk. start
 * applies nothing, so edits queued during clock_started wait for the next tick.
 */
#include "nuv/ulix/Clock.h"

#include <algorithm>

namespace nuv::ulix {

void Clock::start(double time) {
  _running = true;
  _time = time;
  notify([this](ClockListener* l) { l->clock_started(_time); });
}

void Clock::tick(double time) {
  apply_pending();
  _time = time;
  notify([this](ClockListener* l) { l->tick(_time); });
  apply_pending();
}

void Clock::add(ClockListener* listener, int order) {
  if (_notifying) {
    _pending_adds.emplace_back(listener, order);
    return;
  }
  if (_running) listener->clock_started(_time);
  _listeners[order].insert(listener);
}

void Clock::remove(ClockListener* listener) {
  if (_notifying) {
    _pending_removals.push_back(listener);
    return;
  }
  for (auto& [order, set] : _listeners) {
    // Stops at the first order whose set held the listener; if it was added under another order
    // too, it stays there.
    if (set.erase(listener) != 0) return;
  }
}

template <typename Call>
void Clock::notify(Call call) {
  _notifying = true;
  // The flag is cleared before rethrowing. Otherwise add and remove would keep queueing after a
  // listener throws.
  try {
    for (auto& [order, set] : _listeners) {
      for (ClockListener* l : set) {
        // A removal queued earlier in this walk takes effect at once for calls; the set entry
        // itself is erased only in apply_pending.
        if (!is_pending_removal(l)) call(l);
      }
    }
  } catch (...) {
    _notifying = false;
    throw;
  }
  _notifying = false;
}

bool Clock::is_pending_removal(ClockListener* listener) const {
  return std::find(_pending_removals.begin(), _pending_removals.end(), listener) != _pending_removals.end();
}

void Clock::apply_pending() {
  // A clock_started called here may queue nothing: the clock is not
  // notifying, so its own additions and removals take effect at once.
  std::list<std::pair<ClockListener*, int>> adds;
  adds.swap(_pending_adds);
  // Additions run before removals, so a listener added and then removed during one walk ends up
  // removed.
  for (const auto& [listener, order] : adds) add(listener, order);
  std::list<ClockListener*> removals;
  removals.swap(_pending_removals);
  for (ClockListener* listener : removals) remove(listener);
}

}  // namespace nuv::ulix
