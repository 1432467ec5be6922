// The mouse part of the standard dispatcher (kinds 0 to 4): press, release
// and drag handlers per pass (0, 1), button (1, 2) and click slot (1 to 3),
// a move and a wheel handler per pass and one capture-request handler. A
// button's click period folds higher click counts onto the slots: with a
// period of 1 every click count uses slot 1.
#pragma once

#include "nuv/ulix/Event.h"
#include "nuv/ulix/EventDispatcher.h"
#include "nuv/ulix/EventTypeCounter.h"

namespace nuv::ulix {

template <class T>
class EventDispatcherStandardMouse : public EventDispatcher {
 public:
  typedef void (T::*Handler)(Event& event);

  explicit EventDispatcherStandardMouse(T& owner) : _owner(owner) {}

  void set_click_period(int button, int period) {
    if (button >= 1 && button <= 2) _clicks[button - 1] = period;
  }
  int get_click_period(int button) const { return (button >= 1 && button <= 2) ? _clicks[button - 1] : 0; }
  // Presses go to pass 1, releases and drags to pass 0.
  void set_press_handler(int button, int slot, Handler h) { set(_press, 1, button, slot, h); }
  void set_release_handler(int button, int slot, Handler h) { set(_release, 0, button, slot, h); }
  void set_drag_handler(int button, int slot, Handler h) { set(_drag, 0, button, slot, h); }
  // A release handler in the pass that walks the tree (1), or in the
  // capture pass (0).
  void set_release_handler_in_pass(int pass, int button, int slot, Handler h) {
    if (pass == 0 || pass == 1) set(_release, pass, button, slot, h);
  }
  void set_press_handler(int button, Handler h) { set_single(_press, 1, button, h); }
  void set_release_handler(int button, Handler h) { set_single(_release, 0, button, h); }
  void set_drag_handler(int button, Handler h) { set_single(_drag, 0, button, h); }
  // The same for a pass of one's choosing: 0 reaches only the capture
  // holder, 1 walks the tree.
  void set_press_handler_at(int pass, int button, int slot, Handler h) {
    if (pass == 0 || pass == 1) set(_press, pass, button, slot, h);
  }
  void set_release_handler_at(int pass, int button, int slot, Handler h) {
    if (pass == 0 || pass == 1) set(_release, pass, button, slot, h);
  }
  void set_drag_handler_at(int pass, int button, int slot, Handler h) {
    if (pass == 0 || pass == 1) set(_drag, pass, button, slot, h);
  }
  void set_move_handler(int pass, Handler h) {
    if (pass == 0 || pass == 1) _move[pass] = h;
  }
  void set_wheel_handler(int pass, Handler h) {
    if (pass == 0 || pass == 1) _wheel[pass] = h;
  }
  void set_capture_request_handler(Handler h) { _capture_request = h; }

  void declare_event_types(EventTypeCounter& counter) override {
    for (int pass = 0; pass < 2; ++pass) {
      for (int b = 0; b < 2; ++b) {
        const int n = _clicks[b];
        for (int k = 1; k <= 3; ++k) {
          const int slot = n >= 1 ? ((k - 1) % n) + 1 : k;
          if (_press[pass][b][slot - 1] || _release[pass][b][slot - 1]) counter.add_mouse_button(pass, b + 1, k);
          if (_drag[pass][b][slot - 1]) counter.add_mouse_move(pass, true);
        }
      }
      if (_move[pass]) counter.add_mouse_move(pass, false);
      if (_wheel[pass]) counter.add_mouse_wheel(pass);
    }
    if (_capture_request) counter.add_capture_request();
  }

  void dispatch(Event& event) override {
    const int pass = event.get_pass();
    if (pass != 0 && pass != 1) return;
    Mouse& mouse = event.use_mouse();
    Handler h = nullptr;
    switch (event.get_type()) {
      case Event::Type_MOUSE_MOVE:
        if (mouse.is_button_held()) {
          const int slot = find_slot(mouse.get_button(), mouse.get_click_count());
          if (slot > 0) h = _drag[pass][mouse.get_button() - 1][slot - 1];
        } else {
          h = _move[pass];
        }
        break;
      case Event::Type_MOUSE_PRESSED:
      case Event::Type_MOUSE_RELEASED: {
        const int slot = find_slot(mouse.get_button(), mouse.get_click_count());
        if (slot > 0) {
          auto& table = event.get_type() == Event::Type_MOUSE_PRESSED ? _press : _release;
          h = table[pass][mouse.get_button() - 1][slot - 1];
        }
        break;
      }
      case Event::Type_MOUSE_WHEEL: h = _wheel[pass]; break;
      case Event::Type_MOUSE_CAPTURE_REQUEST: h = _capture_request; break;
      default: break;
    }
    if (h) (_owner.*h)(event);
  }

 private:
  typedef Handler Table[2][2][3];

  // 0 when no slot applies.
  int find_slot(int button, int clicks) const {
    if (button < 1 || button > 2) return 0;
    const int n = _clicks[button - 1];
    if (n < 1 || clicks < 1) return 0;
    const int slot = ((clicks - 1) % n) + 1;
    return slot <= 3 ? slot : 0;
  }
  void set(Table& table, int pass, int button, int slot, Handler h) {
    if (button < 1 || button > 2 || slot < 1 || slot > 3) return;
    table[pass][button - 1][slot - 1] = h;
    if (_clicks[button - 1] < slot) _clicks[button - 1] = slot;
  }
  void set_single(Table& table, int pass, int button, Handler h) {
    if (button < 1 || button > 2) return;
    table[pass][button - 1][0] = h;
    if (_clicks[button - 1] < 1) _clicks[button - 1] = 1;
  }

  T& _owner;
  int _clicks[2] = {0, 0};
  Table _press = {};
  Table _release = {};
  Table _drag = {};
  Handler _move[2] = {nullptr, nullptr};
  Handler _wheel[2] = {nullptr, nullptr};
  Handler _capture_request = nullptr;
};

}  // namespace nuv::ulix
