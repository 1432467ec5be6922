/*
 * Holds the window's timers by id and fires the due ones in a throttled pass. The pass walks ids
 * from high to low and looks each one up again after every handler call, so a handler may add,
 * clear or empty timers in the middle of it. Clearing only marks a timer, and the pass erases the
 * marked ids at its end.
 */
#include "pengui/TimerManager.h"

#include "pengui/Messages.h"
#include "sys/fnc_plugin.h"

namespace pengui {

int32_t TimerManager::add(const SetTimer& msg) {
  // A cleared id stays in the map until the pass ends, so adding it again before then answers -1.
  if (_timers.count(msg.get_id())) return -1;
  _timers.emplace(msg.get_id(), TimerData(msg.get_handler(), msg.get_period()));
  return 0;
}

int32_t TimerManager::remove(const ClearTimer& msg) {
  auto it = _timers.find(msg.get_id());
  if (it == _timers.end()) return -1;
  it->second.set_removed(true);
  _pending_removals.insert(msg.get_id());
  return 0;
}

void TimerManager::clear() {
  _timers.clear();
  _pending_removals.clear();
}

void TimerManager::process() {
  const double now = sys::get_time_s();
  // Needs strictly more than 2 ms since the last pass: a gap of exactly 0.002 s does nothing.
  if (now - _last_process <= 0.002) return;
  _last_process = now;

  // Handlers may add, clear or even empty the map: each step looks the next
  // lower id up afresh instead of keeping an iterator across the call.
  if (_timers.empty()) return;
  int32_t id = _timers.rbegin()->first;
  for (;;) {
    auto it = _timers.find(id);
    if (it != _timers.end()) {
      TimerData& data = it->second;
      if (!data.is_removed() && now - data.get_last_fire() >= data.get_period() && data.get_handler()) {
        const double t = sys::get_time_s();
        // The next period counts from the time read just before the handler runs, not from now.
        data.set_last_fire(t);
        Notify msg(Rect(0, 0, 0, 0), id, t);
        data.get_handler()->handle_message(msg);
      }
    }
    // The step down from ids {3, 7, 9} goes 9, then 7, then 3; at 3, lower_bound is begin and the
    // walk stops. An emptied map stops it at once.
    auto lower = _timers.lower_bound(id);
    if (lower == _timers.begin()) break;
    id = (--lower)->first;
  }

  for (int32_t removed : _pending_removals) _timers.erase(removed);
  _pending_removals.clear();
}

}  // namespace pengui
