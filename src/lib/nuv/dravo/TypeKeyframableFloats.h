// A key-framed value made of float properties (a point, a size, a rectangle,
// a colour) that share one owner and one pair of notices. Each setter sets
// (or animates) the components in order: each records its own change and
// notifies on its own, so components move one by one.
//
// Components describes the value: NBR_COMPONENTS, `get` (value, index) and
// `make` (the components, in order).
//
//   TypePoint<Dot> _position{this, &Dot::invalidate_bounds, &Dot::invalidate_bounds};
//   _position.start_transition(wexa::Point(10, 0), 0.25, transition_ease_out);
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "nuv/dravo/TransitionFunction.h"
#include "nuv/dravo/TypeFloat.h"

namespace nuv::dravo {

// The Components of a value made of two float members.
template <class Value, float Value::*FIRST, float Value::*SECOND>
struct MemberPairComponents {
  static constexpr std::size_t NBR_COMPONENTS = 2;
  static float get(const Value& v, std::size_t i) { return i == 0 ? v.*FIRST : v.*SECOND; }
  static Value make(const float* c) { return Value(c[0], c[1]); }
};

template <class Owner, class Value, class Components>
class TypeKeyframableFloats {
 public:
  static constexpr std::size_t NBR_COMPONENTS = Components::NBR_COMPONENTS;
  using Component = TypeFloat<Owner>;
  using Notice = typename Component::Notice;

  TypeKeyframableFloats(Owner* owner, Notice change_notice, Notice pre_change_notice = nullptr,
                        const Value& initial = Value())
      : _components(make_components(owner, change_notice, pre_change_notice, initial,
                                    std::make_index_sequence<NBR_COMPONENTS>())) {}
  virtual ~TypeKeyframableFloats() = default;

  // Render thread: the value in force, and the one before the last store.
  virtual Value get_current() const {
    return collect([](const Component& c) { return c.get_current(); });
  }
  Value get_previous() const {
    return collect([](const Component& c) { return c.get_previous(); });
  }

  // GUI thread.
  Value get() const {
    return collect([](const Component& c) { return c.get(); });
  }
  void set(const Value& v) {
    for (std::size_t i = 0; i < NBR_COMPONENTS; ++i) _components[i].set(Components::get(v, i));
  }
  TypeKeyframableFloats& operator=(const Value& v) {
    for (std::size_t i = 0; i < NBR_COMPONENTS; ++i) _components[i] = Components::get(v, i);
    return *this;
  }
  void start_transition(const Value& v, double duration, TransitionFunction transition = transition_step_end) {
    for (std::size_t i = 0; i < NBR_COMPONENTS; ++i)
      _components[i].start_transition(Components::get(v, i), duration, transition);
  }
  void post_clear_key_frames() {
    for (Component& c : _components) c.post_clear_key_frames();
  }
  void start_loop() {
    for (Component& c : _components) c.start_loop();
  }
  void set_default_duration(double duration) {
    for (Component& c : _components) c.set_default_duration(duration);
  }

  Component& use_component(std::size_t i) { return _components[i]; }

 private:
  // Made in place, in order: each component registers its own address.
  template <std::size_t... I>
  static std::array<Component, NBR_COMPONENTS> make_components(Owner* owner, Notice change_notice,
                                                               Notice pre_change_notice, const Value& initial,
                                                               std::index_sequence<I...>) {
    return {Component(owner, change_notice, pre_change_notice, Components::get(initial, I))...};
  }

  template <class Read>
  Value collect(Read read) const {
    float values[NBR_COMPONENTS];
    for (std::size_t i = 0; i < NBR_COMPONENTS; ++i) values[i] = read(_components[i]);
    return Components::make(values);
  }

  std::array<Component, NBR_COMPONENTS> _components;
};

}  // namespace nuv::dravo
