// The render thread's drawing clock: started at the render thread's first
// frame and ticked every frame. Listeners are called in ascending order of
// an int key (0 the transaction master, 1 the animator), so every frame
// applies the committed drawing changes before it animates. Listeners are
// not owned. Additions and removals made while the clock notifies are
// queued and applied after the walk, additions first.
//
// Render thread only: the clock holds no lock.
//
//   ulix::Clock& clock = ulix::Clock::use_instance();
//   clock.add(&animator, 1);
//   clock.start(now);
//   clock.tick(next_frame_time);
#pragma once

#include <list>
#include <map>
#include <set>
#include <utility>

#include "nuv/ulix/ClockListener.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class Clock : public util::SingletonBase<Clock> {
 public:
  ~Clock() override = default;

  void start(double time);
  void tick(double time);
  // A listener joining a running clock is told clock_started first.
  void add(ClockListener* listener, int order);
  void remove(ClockListener* listener);

  bool is_running() const { return _running; }
  double get_time() const { return _time; }

 private:
  friend class util::SingletonBase<Clock>;
  Clock() = default;

  template <typename Call>
  void notify(Call call);
  void apply_pending();
  bool is_pending_removal(ClockListener* listener) const;

  std::map<int, std::set<ClockListener*>> _listeners;
  bool _running = false;
  double _time = 0;
  bool _notifying = false;
  std::list<std::pair<ClockListener*, int>> _pending_adds;
  std::list<ClockListener*> _pending_removals;
};

}  // namespace nuv::ulix
