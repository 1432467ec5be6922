// The pointer part of an event: five coordinates written raw, in window
// space, by the view, and read by handlers in the local space of the frame
// being visited. Each coordinate caches its local value until the event's
// transform changes.
//
//   event.use_mouse().use_location().set_raw(wexa::Point(10, 20));
//   wexa::Point p = event.use_mouse().use_location().get();  // frame-local
#pragma once

#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Mouse;

class EventCoord {
 public:
  EventCoord(Mouse& mouse, bool is_point) : _mouse(mouse), _is_point(is_point) {}
  virtual ~EventCoord() = default;
  EventCoord(const EventCoord&) = delete;
  EventCoord& operator=(const EventCoord&) = delete;

  // The value in the local space of the frame being visited; a vector
  // ignores the translation.
  const wexa::Point& get();
  const wexa::Point& get_raw() const { return _raw; }
  void set_raw(const wexa::Point& raw) { _raw = raw; _dirty = true; }
  void invalidate() { _dirty = true; }
  bool is_point() const { return _is_point; }
  bool operator==(const wexa::Point& p) { return get() == p; }

 private:
  Mouse& _mouse;
  wexa::Point _raw;
  wexa::Point _local;
  bool _dirty = true;
  bool _is_point;
};

class Event;

class Mouse {
 public:
  explicit Mouse(Event& event) : _event(event) {}
  virtual ~Mouse() = default;
  Mouse(const Mouse&) = delete;
  Mouse& operator=(const Mouse&) = delete;

  EventCoord& use_location() { return _location; }
  EventCoord& use_previous_location() { return _previous_location; }
  EventCoord& use_press_location() { return _press_location; }
  EventCoord& use_move_delta() { return _move_delta; }
  EventCoord& use_wheel_delta() { return _wheel_delta; }
  // By index: 0 location, 1 previous location, 2 press location, 3 move
  // delta, 4 wheel delta.
  EventCoord& use_coord(int index);

  bool is_button_held() const { return _button_held; }
  void set_button_held(bool held) { _button_held = held; }
  int get_button() const { return _button; }
  void set_button(int button) { _button = button; }
  int get_click_count() const { return _click_count; }
  void set_click_count(int count) { _click_count = count; }

  void invalidate();
  Event& use_event() { return _event; }

 private:
  Event& _event;
  EventCoord _location{*this, true};
  EventCoord _previous_location{*this, true};
  EventCoord _press_location{*this, true};
  EventCoord _move_delta{*this, false};
  EventCoord _wheel_delta{*this, false};
  bool _button_held = false;
  int _button = 0;
  int _click_count = 0;
};

}  // namespace nuv::ulix
