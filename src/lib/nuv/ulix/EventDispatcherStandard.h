// Routes each kind of event to member functions of the owner, by kind,
// pass, button and click count.
//
//   class Knob : public nuv::ulix::Frame {
//     Knob() : _dispatcher(*this) {
//       _dispatcher.use_mouse().set_press_handler(1, &Knob::on_press);
//       add_event_dispatcher(_dispatcher);
//     }
//     void on_press(nuv::ulix::Event& e);
//     nuv::ulix::EventDispatcherStandard<Knob> _dispatcher;
//   };
#pragma once

#include <typeinfo>

#include "nuv/ulix/EventDispatcherStandardKeyboard.h"
#include "nuv/ulix/EventDispatcherStandardMouse.h"
#include "nuv/ulix/EventDispatcherStandardOther.h"

namespace nuv::ulix {

// Joins six part dispatchers over one owner; handlers are set through the use_ accessors, while
// the frame holds only this dispatcher.
template <class T>
class EventDispatcherStandard : public EventDispatcher {
 public:
  explicit EventDispatcherStandard(T& owner)
      : _mouse(owner), _keyboard(owner), _user_input(owner), _conduct(owner), _custom(owner), _data(owner) {}

  EventDispatcherStandardMouse<T>& use_mouse() { return _mouse; }
  EventDispatcherStandardKeyboard<T>& use_keyboard() { return _keyboard; }
  EventDispatcherStandardUserInput<T>& use_user_input() { return _user_input; }
  EventDispatcherStandardConduct<T>& use_conduct() { return _conduct; }
  EventDispatcherStandardCustom<T>& use_custom() { return _custom; }
  EventDispatcherStandardData<T>& use_data() { return _data; }

  // The union of the parts' declarations, so the tree skips this frame only for kinds that no part
  // handles.
  void declare_event_types(EventTypeCounter& counter) override {
    _mouse.declare_event_types(counter);
    _keyboard.declare_event_types(counter);
    _user_input.declare_event_types(counter);
    _conduct.declare_event_types(counter);
    _custom.declare_event_types(counter);
    _data.declare_event_types(counter);
  }

  // Routes by ranges of the Type enum: 0 to 4 go to mouse, 5 to 9 to keyboard, and 10 to 13 to one
  // part each, so these ranges depend on the enum's order. A kind outside 0 to 13, such as the -1
  // left by reset, reaches no part.
  void dispatch(Event& event) override {
    const int type = event.get_type();
    if (type >= Event::Type_MOUSE_MOVE && type <= Event::Type_MOUSE_CAPTURE_REQUEST) _mouse.dispatch(event);
    else if (type >= Event::Type_KEY_PRESSED && type <= Event::Type_KEYBOARD_FOCUS_REQUEST) _keyboard.dispatch(event);
    else if (type == Event::Type_USER_INPUT_LOST) _user_input.dispatch(event);
    else if (type == Event::Type_CONDUCT_CHANGED) _conduct.dispatch(event);
    else if (type == Event::Type_CUSTOM) _custom.dispatch(event);
    else if (type == Event::Type_DATA) _data.dispatch(event);
  }

 private:
  EventDispatcherStandardMouse<T> _mouse;
  EventDispatcherStandardKeyboard<T> _keyboard;
  EventDispatcherStandardUserInput<T> _user_input;
  EventDispatcherStandardConduct<T> _conduct;
  EventDispatcherStandardCustom<T> _custom;
  EventDispatcherStandardData<T> _data;
};

}  // namespace nuv::ulix
