/*
 * Keeps timers keyed by their delegate and fires them from process. Calls made during a pass are
 * queued and applied when it ends, with additions first and removals second.
 */
#include "nuv/ulix/TimerManager.h"

#include "nuv/ulix/Event.h"

namespace nuv::ulix {

void TimerManager::put(const util::Delegate& delegate, const Entry& entry) {
  // A delegate already present has its entry replaced, so one delegate holds at most one timer.
  if (_processing) _pending_adds.emplace_back(delegate, entry);
  else _timers[delegate] = entry;
}

void TimerManager::add(const util::Delegate& delegate, double start) { put(delegate, Entry{start, -1}); }

void TimerManager::add(const util::Delegate& delegate, double delay, double start) {
  put(delegate, Entry{start, delay});
}

void TimerManager::remove(const void* context) {
  for (auto it = _timers.begin(); it != _timers.end();) {
    if (it->first.get_context() != context) {
      ++it;
    } else if (_processing) {
      _pending_removals.insert(it->first);
      ++it;
    } else {
      it = _timers.erase(it);
    }
  }
  // An addition waiting for the end of the pass is withdrawn as well.
  if (_processing)
    for (const auto& add : _pending_adds)
      if (add.first.get_context() == context) _pending_removals.insert(add.first);
}

void TimerManager::remove(const util::Delegate& delegate) {
  if (_processing) _pending_removals.insert(delegate);
  else _timers.erase(delegate);
}

void TimerManager::process(Event& event) {
  _processing = true;
  Timer& timer = event.use_timer();
  const double now = timer.get_now();
  for (auto& entry : _timers) {
    const util::Delegate& delegate = entry.first;
    const Entry e = entry.second;
    // A negative delay fires at every pass. A one-shot fires only once start + delay is strictly
    // past now, and is then queued for removal. For example, start 10 with delay 0.5 fires at now
    // 10.6 but not at 10.5. During the call the timer reads the entry's start, and it is set back
    // to now after the loop.
    if (e._delay < 0) {
      timer.set_time(e._start);
      if (delegate.is_set()) delegate.call(event);
    } else if (e._start + e._delay < now) {
      timer.set_time(e._start);
      if (delegate.is_set()) delegate.call(event);
      _pending_removals.insert(delegate);
    }
  }
  timer.set_time(now);
  _processing = false;
  // Removals are applied after additions, so a one-shot that re-adds itself in its own callback is
  // still erased.
  for (const auto& add : _pending_adds) _timers[add.first] = add.second;
  _pending_adds.clear();
  for (const auto& delegate : _pending_removals) _timers.erase(delegate);
  _pending_removals.clear();
}

}  // namespace nuv::ulix
