// A key-framed point made of two float properties, x then y, sharing one
// owner and one pair of notices. Each setter sets (or animates) x, then y:
// each component records its own change and notifies on its own.
#pragma once

#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/wexa/Point.h"

namespace nuv::dravo {

template <class Owner>
class TypePoint {
 public:
  using Notice = typename TypeFloat<Owner>::Notice;

  TypePoint(Owner* owner, Notice change_notice, Notice pre_change_notice = nullptr,
            const wexa::Point& initial = wexa::Point())
      : _x(owner, change_notice, pre_change_notice, initial.x), _y(owner, change_notice, pre_change_notice, initial.y) {}
  virtual ~TypePoint() = default;
  TypePoint(const TypePoint&) = delete;
  TypePoint& operator=(const TypePoint&) = delete;

  // Render thread: the point in force.
  virtual wexa::Point get_current() const { return wexa::Point(_x.get_current(), _y.get_current()); }
  wexa::Point get_previous() const { return wexa::Point(_x.get_previous(), _y.get_previous()); }

  // GUI thread.
  wexa::Point get() const { return wexa::Point(_x.get(), _y.get()); }
  void set(const wexa::Point& p) {
    _x.set(p.x);
    _y.set(p.y);
  }
  TypePoint& operator=(const wexa::Point& p) {
    _x = p.x;
    _y = p.y;
    return *this;
  }
  void start_transition(const wexa::Point& p, double duration, TransitionFunction transition = transition_step_end) {
    _x.start_transition(p.x, duration, transition);
    _y.start_transition(p.y, duration, transition);
  }
  void post_clear_key_frames() {
    _x.post_clear_key_frames();
    _y.post_clear_key_frames();
  }
  void start_loop() {
    _x.start_loop();
    _y.start_loop();
  }
  void set_default_duration(double duration) {
    _x.set_default_duration(duration);
    _y.set_default_duration(duration);
  }

  TypeFloat<Owner>& use_x() { return _x; }
  TypeFloat<Owner>& use_y() { return _y; }

 private:
  TypeFloat<Owner> _x;
  TypeFloat<Owner> _y;
};

}  // namespace nuv::dravo
