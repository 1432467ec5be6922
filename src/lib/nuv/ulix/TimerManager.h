// The timers of one view, served at every GUI tick of the view with its
// event record. Changes made while serving wait until the pass ends;
// additions are applied before removals, so a removal in a pass wins.
//
//   mgr.add(nuv::util::Delegate::bind<&Knob::on_tick>(this), now);          // every tick
//   mgr.add(nuv::util::Delegate::bind<&Knob::on_blink>(this), 0.5, now);    // once
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <utility>

#include "nuv/util/Delegate.h"

namespace nuv::ulix {

class Event;

class TimerManager {
 public:
  struct Entry {
    double _start;
    double _delay;  // negative: at every tick
  };

  TimerManager() = default;
  virtual ~TimerManager() = default;
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  void add(const util::Delegate& delegate, double start);
  void add(const util::Delegate& delegate, double delay, double start);
  // Every timer whose delegate calls back that context.
  void remove(const void* context);
  void remove(const util::Delegate& delegate);
  void process(Event& event);

  bool has_timer(const util::Delegate& delegate) const { return _timers.count(delegate) != 0; }
  size_t size() const { return _timers.size(); }

 private:
  void put(const util::Delegate& delegate, const Entry& entry);

  bool _processing = false;
  std::map<util::Delegate, Entry> _timers;
  std::list<std::pair<util::Delegate, Entry>> _pending_adds;
  std::set<util::Delegate> _pending_removals;
};

}  // namespace nuv::ulix
