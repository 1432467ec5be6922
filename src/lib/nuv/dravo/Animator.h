// The drawing clock's animation listener: started and stopped by the render
// thread, ticked once per frame. It holds the render thread's frame delay.
// Only its life on the clock is here; key-frame evaluation comes with the
// retained drawing layer.
#pragma once

#include <atomic>

#include "nuv/ulix/Clock.h"
#include "nuv/ulix/ClockListener.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::dravo {

class Animator : public util::SingletonBase<Animator>, public ulix::ClockListener {
 public:
  // After the transaction master's 0.
  static constexpr int CLOCK_ORDER = 1;

  void start() { ulix::Clock::use_instance().add(this, CLOCK_ORDER); }
  void stop() { ulix::Clock::use_instance().remove(this); }

  void clock_started(double time) override {
    _time = time;
    _started = true;
  }
  void tick(double time) override { _time = time; }

  double get_time() const { return _time; }
  bool is_started() const { return _started; }
  void set_delay(int delay) { _delay.store(delay, std::memory_order_relaxed); }
  int get_delay() const { return _delay.load(std::memory_order_relaxed); }

 private:
  friend class util::SingletonBase<Animator>;
  Animator() = default;

  double _time = 0;
  bool _started = false;
  std::atomic<int> _delay{0};
};

}  // namespace nuv::dravo
