// A key-framed size made of two float properties, width then height, sharing
// one owner and one pair of notices; each component records and notifies on
// its own.
#pragma once

#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/wexa/Size.h"

namespace nuv::dravo {

template <class Owner>
class TypeSize {
 public:
  using Notice = typename TypeFloat<Owner>::Notice;

  TypeSize(Owner* owner, Notice change_notice, Notice pre_change_notice = nullptr,
           const wexa::Size& initial = wexa::Size())
      : _w(owner, change_notice, pre_change_notice, initial.w), _h(owner, change_notice, pre_change_notice, initial.h) {}
  virtual ~TypeSize() = default;
  TypeSize(const TypeSize&) = delete;
  TypeSize& operator=(const TypeSize&) = delete;

  // Render thread.
  wexa::Size get_current() const { return wexa::Size(_w.get_current(), _h.get_current()); }
  wexa::Size get_previous() const { return wexa::Size(_w.get_previous(), _h.get_previous()); }

  // GUI thread.
  wexa::Size get() const { return wexa::Size(_w.get(), _h.get()); }
  void set(const wexa::Size& s) {
    _w.set(s.w);
    _h.set(s.h);
  }
  TypeSize& operator=(const wexa::Size& s) {
    _w = s.w;
    _h = s.h;
    return *this;
  }
  void start_transition(const wexa::Size& s, double duration, TransitionFunction transition = transition_step_end) {
    _w.start_transition(s.w, duration, transition);
    _h.start_transition(s.h, duration, transition);
  }
  void post_clear_key_frames() {
    _w.post_clear_key_frames();
    _h.post_clear_key_frames();
  }
  void start_loop() {
    _w.start_loop();
    _h.start_loop();
  }
  void set_default_duration(double duration) {
    _w.set_default_duration(duration);
    _h.set_default_duration(duration);
  }

  TypeFloat<Owner>& use_width() { return _w; }
  TypeFloat<Owner>& use_height() { return _h; }

 private:
  TypeFloat<Owner> _w;
  TypeFloat<Owner> _h;
};

}  // namespace nuv::dravo
