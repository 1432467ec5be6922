// A key-framed property of a retained primitive, in two worlds. On the GUI
// thread it holds the value last asked for; asking for a value records a
// transaction and returns at once. On the render thread it holds the value in
// force, which changes only when a recorded change is applied: at once
// (`set`), or through a chain of key frames that the animator evaluates once
// per frame with an easing function. After every render-side change the
// owner is told through its change notice (and, before it, its pre-change
// notice), on the render thread.
//
// T is the value type, ArgT the type values are passed in, StoreT the type
// they are kept in. Values travel to the render thread in transaction
// payloads: a trivially copyable StoreT as its bytes, any other StoreT (a
// string, a Scripture) as an owning pointer to a copy made on the GUI thread.
// Key frames live in pooled cells, constructed in place.
//
// The owner (a primitive, or a mixin of one) must offer
// `register_animatable(Animatable*)` and `unregister_animatable(Animatable*)`;
// the property registers itself at construction and unregisters at
// destruction. It must not be animating when destroyed (primitives clear
// their key frames before deletion).
//
//   class Dot : public Primitive {
//     TypeFloat<Dot> _radius{this, &Dot::invalidate_bounds};
//   };
//   _radius.start_transition(4.0f, 0.25, transition_ease_out);  // GUI thread
//   float r = _radius.get_current();                           // render thread
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "nuv/dravo/Animatable.h"
#include "nuv/dravo/Animator.h"
#include "nuv/dravo/AnimatorListener.h"
#include "nuv/dravo/CellGeneric.h"
#include "nuv/dravo/CellList.h"
#include "nuv/dravo/Transaction.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/dravo/private/TransactionMaster.h"

namespace nuv::dravo {

template <class Owner, class T, class ArgT, class StoreT>
class TypeKeyframable : public AnimatorListener, public Animatable {
 public:
  using Notice = void (Owner::*)();

  // One step of an animation: from value_start at t_start to value_end at
  // t_end (animator seconds), eased by the transition.
  struct KeyFrame {
    StoreT value_start;
    double t_start;
    StoreT value_end;
    double t_end;
    double duration;
    TransitionFunction transition;
  };
  static_assert(sizeof(KeyFrame) <= CellGeneric::PAYLOAD_SIZE, "a key frame must fit a cell's payload");
  static_assert(alignof(KeyFrame) <= 16, "cell payloads are 16-byte aligned");

  // Whether a value travels in a payload as an owning pointer.
  static constexpr bool VALUE_BY_POINTER = !std::is_trivially_copyable_v<StoreT>;
  // The value's slot in a payload.
  using ValueSlot = std::conditional_t<VALUE_BY_POINTER, StoreT*, StoreT>;
  // The payload of a transition: the value, then its duration and easing.
  struct TransitionPayload {
    ValueSlot value;
    double duration;
    TransitionFunction transition;
  };

  // Animator states.
  enum State { State_IDLE = 0, State_ANIMATING = 1, State_FINISHING = 2 };

  TypeKeyframable(Owner* owner, Notice change_notice, Notice pre_change_notice, ArgT initial_arg,
                  const StoreT& initial_store)
      : _owner(owner),
        _change_notice(change_notice),
        _pre_change_notice(pre_change_notice),
        _gui_value(initial_arg),
        _previous(initial_store),
        _current(initial_store),
        _last_arg(initial_arg) {
    _owner->register_animatable(static_cast<Animatable*>(this));
  }
  ~TypeKeyframable() override {
    // A property destroyed while animating must not stay in the animator.
    if (_state != State_IDLE) Animator::use_instance().remove(*this);
    _owner->unregister_animatable(static_cast<Animatable*>(this));
  }
  TypeKeyframable(const TypeKeyframable&) = delete;
  TypeKeyframable& operator=(const TypeKeyframable&) = delete;

  // --- GUI thread: each records on the current transaction.

  // The value in force from the tick that applies it on, without key frames
  // and without animation. For initial values.
  void set(ArgT value) {
    _gui_value = value;
    ValueSlot slot;
    construct_value(&slot, value);
    push_with(&record_set, slot);
  }
  // Clears the key frames, then moves to the value with the default
  // duration and transition (by default: in force in the applying tick).
  TypeKeyframable& operator=(ArgT value) {
    post_clear_key_frames();
    start_transition(value, _default_duration, _default_transition);
    return *this;
  }
  // Appends a key frame: from where the last one ends (or from the value in
  // force, at the last tick's time) to `value` over `duration` seconds.
  void start_transition(ArgT value, double duration, TransitionFunction transition = transition_step_end) {
    _gui_value = value;
    TransitionPayload payload{};
    construct_value(&payload.value, value);
    payload.duration = duration;
    payload.transition = transition;
    push_with(&record_start_transition, payload);
  }
  void post_clear_key_frames() override { TransactionMaster::use_transaction().push(&record_clear_key_frames, this); }
  // Repeats the key frames appended since the last clearing, once at least
  // two of them take time.
  void start_loop() { TransactionMaster::use_transaction().push(&record_start_loop, this); }

  // The value last asked for on the GUI thread.
  const StoreT& get() const { return _gui_value; }
  void set_default_duration(double duration) { _default_duration = duration > 0 ? duration : 0; }
  double get_default_duration() const { return _default_duration; }
  TransitionFunction get_default_transition() const { return _default_transition; }

  // --- Render thread.

  const StoreT& get_current() const { return _current; }
  const StoreT& get_previous() const { return _previous; }
  int get_state() const { return _state; }
  bool is_endless() const override { return _loop; }
  bool is_looping() const { return _loop; }
  double get_loop_period() const { return _loop_period; }
  CellList<KeyFrame>& use_key_frames() { return _key_frames; }

  void clear_key_frames() override { proc_clear_key_frames(); }
  bool is_animating() const override { return _state != State_IDLE; }

  void proc_set(ArgT value) {
    if (_state != State_IDLE) leave_animator();
    _key_frames.clear();
    _loop_period = 0;
    _loop = false;
    call(_pre_change_notice);
    convert(_previous, value);
    _last_arg = value;
    convert(_current, value);
    call(_change_notice);
  }

  void proc_start_transition(ArgT value, double duration, TransitionFunction transition) {
    if (_key_frames.is_empty()) {
      const double now = Animator::use_instance().get_time();
      _key_frames.emplace(_key_frames.end(), KeyFrame{_last_arg, now, value, now + duration, duration, transition});
    } else {
      const KeyFrame& last = _key_frames.back();
      _key_frames.emplace(_key_frames.end(),
                          KeyFrame{last.value_end, last.t_end, value, last.t_end + duration, duration, transition});
    }
    _loop_period += duration;
    if (_state == State_IDLE) enter_animator();
  }

  // The value stays where the animation stands at the last tick.
  void proc_clear_key_frames() {
    if (_state != State_IDLE) tick(Animator::use_instance().get_time());
    _key_frames.clear();
    _loop_period = 0;
    _loop = false;
    finish_animation();
  }

  void proc_start_loop() {
    _loop = can_loop();
    if (_loop && _state == State_IDLE) enter_animator();
  }

  void tick(double t) override {
    if (_loop) {
      tick_loop(t);
      return;
    }
    if (_state == State_FINISHING) {
      finish_animation();
      return;
    }
    if (!_key_frames.is_empty()) {
      StoreT value{};
      KeyFrame& last = _key_frames.back();
      if (t >= last.t_end) {
        value = last.value_end;
        _key_frames.clear();
      } else {
        auto it = find_frame(t);
        evaluate(value, *it, t);
        _key_frames.erase(_key_frames.begin(), it);
      }
      apply_value(value);
    }
    if (!_key_frames.is_empty()) return;
    if (_settle && !(_current == _previous)) {
      _state = State_FINISHING;
      return;
    }
    _previous = _current;
    if (_state != State_IDLE) leave_animator();
  }

  // --- Supplied by the front ends (and the payload handling, overridable).

  // Constructs the payload's value slot from `value` in raw memory.
  virtual void construct_value(void* slot, ArgT value) {
    if constexpr (VALUE_BY_POINTER) {
      ::new (slot) ValueSlot(new StoreT(value));
    } else {
      ::new (slot) ValueSlot(value);
    }
  }
  // Takes the value out of a payload's slot into `out` and frees the slot's
  // copy.
  virtual void copy_value(StoreT& out, void* slot) {
    if constexpr (VALUE_BY_POINTER) {
      StoreT* value = *static_cast<StoreT**>(slot);
      *static_cast<StoreT**>(slot) = nullptr;
      try {
        out = std::move(*value);
      } catch (...) {
        delete value;
        throw;
      }
      delete value;
    } else {
      std::memcpy(static_cast<void*>(&out), slot, sizeof(StoreT));
    }
  }
  virtual void convert(StoreT& out, ArgT in) = 0;
  virtual void interpolate(StoreT& out, const StoreT& a, const StoreT& b, float y) = 0;

 protected:
  // The animation is at its end, or cleared: a last notice when settling,
  // then out of the animator.
  void finish_animation() {
    if (_settle && !(_previous == _current)) {
      call(_pre_change_notice);
      _previous = _current;
      call(_change_notice);
    }
    if (_state != State_IDLE) leave_animator();
  }

 private:
  // Frees what a payload's value slot owns, for records that never run.
  static void release_value(void* slot) {
    if constexpr (VALUE_BY_POINTER) delete *static_cast<StoreT**>(slot);
  }

  static constexpr Transaction::ReleaseFunction release_function() {
    if constexpr (VALUE_BY_POINTER) {
      return &release_value;
    } else {
      return nullptr;
    }
  }

  // Records `payload`, whose value slot comes first; releases it when it
  // cannot be recorded.
  template <class Payload>
  void push_with(Transaction::RecordFunction fn, Payload& payload) {
    try {
      TransactionMaster::use_transaction().push_payload(fn, this, payload, release_function());
    } catch (...) {
      release_value(&payload);
      throw;
    }
  }

  static TypeKeyframable& self(void* target) { return *static_cast<TypeKeyframable*>(target); }

  static void record_set(void* target, std::uint32_t, void* payload) {
    StoreT value{};
    self(target).copy_value(value, payload);
    self(target).proc_set(value);
  }
  static void record_start_transition(void* target, std::uint32_t, void* payload) {
    auto* p = static_cast<TransitionPayload*>(payload);
    const double duration = p->duration;
    const TransitionFunction transition = p->transition;
    StoreT value{};
    self(target).copy_value(value, &p->value);
    self(target).proc_start_transition(value, duration, transition);
  }
  static void record_clear_key_frames(void* target, std::uint32_t, void*) { self(target).proc_clear_key_frames(); }
  static void record_start_loop(void* target, std::uint32_t, void*) { self(target).proc_start_loop(); }

  void call(Notice notice) {
    if (notice != nullptr) (_owner->*notice)();
  }

  void enter_animator() {
    Animator::use_instance().add(*this);
    _state = State_ANIMATING;
  }
  void leave_animator() {
    Animator::use_instance().remove(*this);
    _state = State_IDLE;
  }

  // Stores a render-side value, telling the owner when it changed.
  void apply_value(const StoreT& value) {
    const bool changed = _settle || !(value == _last_arg);
    if (changed) call(_pre_change_notice);
    _previous = _current;
    _last_arg = value;
    convert(_current, value);
    if (changed) call(_change_notice);
  }

  void evaluate(StoreT& out, const KeyFrame& frame, double t) {
    const double span = frame.t_end - frame.t_start;
    const float x = span > 0 ? static_cast<float>((t - frame.t_start) / span) : 1.0f;
    interpolate(out, frame.value_start, frame.value_end, frame.transition(x));
  }

  // The first frame whose ends (both inclusive) hold t; the first frame when
  // t is before them all, the end when it is after.
  typename CellList<KeyFrame>::iterator find_frame(double t) {
    auto it = _key_frames.begin();
    while (it != _key_frames.end() && t > it->t_end) ++it;
    return it;
  }

  void tick_loop(double t) {
    KeyFrame& first = _key_frames.front();
    const double d = t - first.t_start;
    StoreT value{};
    if (d < 0) {
      value = first.value_start;
    } else {
      const double shift = std::floor(d / _loop_period) * _loop_period;
      for (KeyFrame& frame : _key_frames) {
        frame.t_start += shift;
        frame.t_end += shift;
      }
      auto it = find_frame(t);
      if (it == _key_frames.end()) {
        value = _key_frames.back().value_end;
      } else {
        evaluate(value, *it, t);
      }
    }
    apply_value(value);
  }

  // At least two frames, two of which take time.
  bool can_loop() {
    int frames = 0;
    int timed = 0;
    for (const KeyFrame& frame : _key_frames) {
      ++frames;
      if (frame.t_start < frame.t_end) ++timed;
    }
    return frames >= 2 && timed >= 2;
  }

  Owner* _owner;
  Notice _change_notice;
  Notice _pre_change_notice;
  bool _settle = false;
  double _default_duration = 0;
  TransitionFunction _default_transition = transition_step_end;
  StoreT _gui_value;
  StoreT _previous;
  StoreT _current;
  StoreT _last_arg;
  int _state = State_IDLE;
  bool _loop = false;
  double _loop_period = 0;
  CellList<KeyFrame> _key_frames;
};

}  // namespace nuv::dravo
