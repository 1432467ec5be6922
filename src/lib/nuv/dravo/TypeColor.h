// A key-framed colour made of four float properties, alpha, red, green,
// blue (straight, 0 to 1), sharing one owner and one pair of notices; each
// channel records and notifies on its own, so channels blend one by one.
#pragma once

#include "nuv/dravo/TransitionFunction.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/ulix/Color.h"

namespace nuv::dravo {

template <class Owner>
class TypeColor {
 public:
  using Notice = typename TypeFloat<Owner>::Notice;

  TypeColor(Owner* owner, Notice change_notice, Notice pre_change_notice = nullptr,
            const ulix::Color& initial = ulix::Color())
      : _a(owner, change_notice, pre_change_notice, initial.get_a()),
        _r(owner, change_notice, pre_change_notice, initial.get_r()),
        _g(owner, change_notice, pre_change_notice, initial.get_g()),
        _b(owner, change_notice, pre_change_notice, initial.get_b()) {}
  virtual ~TypeColor() = default;
  TypeColor(const TypeColor&) = delete;
  TypeColor& operator=(const TypeColor&) = delete;

  // Render thread.
  ulix::Color get_current() const {
    return ulix::Color(_a.get_current(), _r.get_current(), _g.get_current(), _b.get_current());
  }
  ulix::Color get_previous() const {
    return ulix::Color(_a.get_previous(), _r.get_previous(), _g.get_previous(), _b.get_previous());
  }

  // GUI thread.
  ulix::Color get() const { return ulix::Color(_a.get(), _r.get(), _g.get(), _b.get()); }
  void set(const ulix::Color& c) {
    _a.set(c.get_a());
    _r.set(c.get_r());
    _g.set(c.get_g());
    _b.set(c.get_b());
  }
  TypeColor& operator=(const ulix::Color& c) {
    _a = c.get_a();
    _r = c.get_r();
    _g = c.get_g();
    _b = c.get_b();
    return *this;
  }
  void start_transition(const ulix::Color& c, double duration, TransitionFunction transition = transition_step_end) {
    _a.start_transition(c.get_a(), duration, transition);
    _r.start_transition(c.get_r(), duration, transition);
    _g.start_transition(c.get_g(), duration, transition);
    _b.start_transition(c.get_b(), duration, transition);
  }
  void post_clear_key_frames() {
    _a.post_clear_key_frames();
    _r.post_clear_key_frames();
    _g.post_clear_key_frames();
    _b.post_clear_key_frames();
  }
  void start_loop() {
    _a.start_loop();
    _r.start_loop();
    _g.start_loop();
    _b.start_loop();
  }
  void set_default_duration(double duration) {
    _a.set_default_duration(duration);
    _r.set_default_duration(duration);
    _g.set_default_duration(duration);
    _b.set_default_duration(duration);
  }

  TypeFloat<Owner>& use_alpha() { return _a; }
  TypeFloat<Owner>& use_red() { return _r; }
  TypeFloat<Owner>& use_green() { return _g; }
  TypeFloat<Owner>& use_blue() { return _b; }

 private:
  TypeFloat<Owner> _a;
  TypeFloat<Owner> _r;
  TypeFloat<Owner> _g;
  TypeFloat<Owner> _b;
};

}  // namespace nuv::dravo
