// The keyboard part of the standard dispatcher (kinds 5 to 9): key-down,
// key-repeat, key-up and characters handlers per pass (0 to 2), and one
// handler for a focus request aimed at the owner.
#pragma once

#include "nuv/ulix/Event.h"
#include "nuv/ulix/EventDispatcher.h"
#include "nuv/ulix/EventTypeCounter.h"
#include "nuv/ulix/Frame.h"

namespace nuv::ulix {

// Handlers are indexed by kind and pass; the kind is the event type minus key-pressed, so KEY_DOWN
// to CHARACTERS line up with types 5 to 8.
template <class T>
class EventDispatcherStandardKeyboard : public EventDispatcher {
 public:
  typedef void (T::*Handler)(Event& event);
  enum { KEY_DOWN = 0, KEY_REPEAT, KEY_UP, CHARACTERS, NBR_KINDS };

  explicit EventDispatcherStandardKeyboard(T& owner) : _owner(owner) {}

  void set_key_down_handler(int pass, Handler h) { set(KEY_DOWN, pass, h); }
  void set_key_repeat_handler(int pass, Handler h) { set(KEY_REPEAT, pass, h); }
  void set_key_up_handler(int pass, Handler h) { set(KEY_UP, pass, h); }
  void set_characters_handler(int pass, Handler h) { set(CHARACTERS, pass, h); }
  void set_focus_request_handler(Handler h) { _focus_request = h; }

  void declare_event_types(EventTypeCounter& counter) override {
    for (int pass = 0; pass < 3; ++pass) {
      if (_handlers[KEY_DOWN][pass]) counter.add_key_down(pass);
      if (_handlers[KEY_REPEAT][pass]) counter.add_key_repeat(pass);
      if (_handlers[KEY_UP][pass]) counter.add_key_up(pass);
      if (_handlers[CHARACTERS][pass]) counter.add_characters(pass);
    }
    if (_focus_request) counter.add_focus_request();
  }

  // A pass outside 0 to 2 finds no handler. For example, a key release (type 7) in pass 2 calls
  // _handlers[2][2], the key-up handler. A focus request is handled only while its state is 1 and
  // it targets this owner.
  void dispatch(Event& event) override {
    const int pass = event.get_pass();
    const int type = event.get_type();
    Handler h = nullptr;
    if (type >= Event::Type_KEY_PRESSED && type <= Event::Type_CHARACTERS) {
      if (pass >= 0 && pass <= 2) h = _handlers[type - Event::Type_KEY_PRESSED][pass];
    } else if (type == Event::Type_KEYBOARD_FOCUS_REQUEST) {
      KeyboardCatchFocus& focus = event.use_catch_focus();
      if (focus.get_state() == 1 && focus.get_target() == static_cast<Frame*>(&_owner)) h = _focus_request;
    }
    if (h) (_owner.*h)(event);
  }

 private:
  // Passes outside 0 to 2 are ignored without notice.
  void set(int kind, int pass, Handler h) {
    if (pass >= 0 && pass <= 2) _handlers[kind][pass] = h;
  }

  T& _owner;
  Handler _handlers[NBR_KINDS][3] = {};
  Handler _focus_request = nullptr;
};

}  // namespace nuv::ulix
