// The render thread's key-frame animator: a listener of the drawing clock at
// order 1, ticked right after the transaction master has applied the frame's
// committed changes, so a change recorded with no duration is in force in the
// frame that applies it. It ticks the listeners it holds (key-framed
// properties that are animating) with the frame's time, and keeps that time
// as the start of new key frames. It also holds the render thread's frame
// delay.
//
// Render thread only (apart from the frame delay and the count of ending
// animations): nothing is locked.
//
//   nuv::dravo::Animator& animator = nuv::dravo::Animator::use_instance();
//   animator.start();           // the render thread, at start-up
//   animator.add(property);     // ticked from the next frame on
//   animator.remove(property);  // skipped at once, forgotten after the tick
#pragma once

#include <atomic>
#include <map>

#include "nuv/dravo/AnimatorListener.h"
#include "nuv/ulix/ClockListener.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::dravo {

class Animator : public util::SingletonBase<Animator>, public ulix::ClockListener {
 public:
  // After the transaction master's 0.
  static constexpr int CLOCK_ORDER = 1;

  ~Animator() override = default;

  // Joins and leaves the drawing clock.
  void start();
  void stop();

  void clock_started(double time) override;
  // Ticks every active listener in the order of the map's keys; listeners
  // may add and remove listeners meanwhile (one added after the current key
  // is ticked in the same walk). Removed listeners are forgotten afterwards.
  void tick(double time) override;

  // The time of the current tick: the start time of new key frames.
  double get_time() const { return _time; }
  bool is_started() const { return _started; }

  void add(AnimatorListener& listener) { _listeners[&listener] = true; }
  void remove(AnimatorListener& listener);
  // Active listeners (removed ones that wait for the end of a tick are not
  // counted).
  int get_nbr_active() const;
  // Active listeners that will come to an end by themselves (not loops), as
  // the last tick left them; any thread. Zero once every transition asked
  // for so far has settled, however slowly its easing starts or ends.
  int get_nbr_ending() const { return _nbr_ending.load(std::memory_order_acquire); }

  // The render thread's extra delay between frames, in frame periods; any
  // thread.
  void set_delay(int delay) { _delay.store(delay, std::memory_order_relaxed); }
  int get_delay() const { return _delay.load(std::memory_order_relaxed); }

 private:
  friend class util::SingletonBase<Animator>;
  Animator() = default;

  std::map<AnimatorListener*, bool> _listeners;  // true while active
  double _time = 0;
  bool _started = false;
  std::atomic<int> _delay{0};
  std::atomic<int> _nbr_ending{0};
};

}  // namespace nuv::dravo
