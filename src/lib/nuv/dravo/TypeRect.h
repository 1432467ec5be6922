// A key-framed rectangle: a TypePoint origin, then a TypeSize size, sharing
// one owner and one pair of notices; each of the four floats records and
// notifies on its own.
#pragma once

#include "nuv/dravo/TransitionFunction.h"
#include "nuv/dravo/TypePoint.h"
#include "nuv/dravo/TypeSize.h"
#include "nuv/wexa/Rect.h"

namespace nuv::dravo {

template <class Owner>
class TypeRect {
 public:
  using Notice = typename TypeFloat<Owner>::Notice;

  TypeRect(Owner* owner, Notice change_notice, Notice pre_change_notice = nullptr,
           const wexa::Rect& initial = wexa::Rect())
      : _origin(owner, change_notice, pre_change_notice, initial.get_origin()),
        _size(owner, change_notice, pre_change_notice, initial.get_size()) {}
  virtual ~TypeRect() = default;
  TypeRect(const TypeRect&) = delete;
  TypeRect& operator=(const TypeRect&) = delete;

  // Render thread.
  wexa::Rect get_current() const { return wexa::Rect(_origin.get_current(), _size.get_current()); }
  wexa::Rect get_previous() const { return wexa::Rect(_origin.get_previous(), _size.get_previous()); }

  // GUI thread.
  wexa::Rect get() const { return wexa::Rect(_origin.get(), _size.get()); }
  void set(const wexa::Rect& r) {
    _origin.set(r.get_origin());
    _size.set(r.get_size());
  }
  TypeRect& operator=(const wexa::Rect& r) {
    _origin = r.get_origin();
    _size = r.get_size();
    return *this;
  }
  void start_transition(const wexa::Rect& r, double duration, TransitionFunction transition = transition_step_end) {
    _origin.start_transition(r.get_origin(), duration, transition);
    _size.start_transition(r.get_size(), duration, transition);
  }
  void post_clear_key_frames() {
    _origin.post_clear_key_frames();
    _size.post_clear_key_frames();
  }
  void start_loop() {
    _origin.start_loop();
    _size.start_loop();
  }
  void set_default_duration(double duration) {
    _origin.set_default_duration(duration);
    _size.set_default_duration(duration);
  }

  TypePoint<Owner>& use_origin() { return _origin; }
  TypeSize<Owner>& use_size() { return _size; }

 private:
  TypePoint<Owner> _origin;
  TypeSize<Owner> _size;
};

}  // namespace nuv::dravo
