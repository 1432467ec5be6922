/*
 * Drives the listeners it holds on each tick of the drawing clock, which start joins at
 * CLOCK_ORDER. tick first ticks every entry still flagged active. It then erases the entries that
 * remove flagged false. Finally it stores the count of the remaining ones that are not endless
 * into the atomic ending count.
 */
#include "nuv/dravo/Animator.h"

#include "nuv/ulix/Clock.h"

namespace nuv::dravo {

void Animator::start() { ulix::Clock::use_instance().add(this, CLOCK_ORDER); }

void Animator::stop() {
  ulix::Clock::use_instance().remove(this);
  // Clearing the count lets readers on other threads see zero once the animator has left the
  // clock, whatever the last tick left.
  _nbr_ending.store(0, std::memory_order_release);
}

void Animator::clock_started(double time) {
  _time = time;
  _started = true;
}

void Animator::tick(double time) {
  _time = time;
  // Entries are only added or flagged during the walk, never erased, so the
  // iterator stays valid.
  for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
    if (it->second) it->first->tick(time);
  }
  int ending = 0;
  for (auto it = _listeners.begin(); it != _listeners.end();) {
    if (it->second) {
      ending += it->first->is_endless() ? 0 : 1;
      ++it;
    } else {
      it = _listeners.erase(it);
    }
  }
  _nbr_ending.store(ending, std::memory_order_release);
}

void Animator::remove(AnimatorListener& listener) {
  auto it = _listeners.find(&listener);
  if (it != _listeners.end()) it->second = false;
}

int Animator::get_nbr_active() const {
  int count = 0;
  for (const auto& [listener, active] : _listeners) count += active ? 1 : 0;
  return count;
}

}  // namespace nuv::dravo
