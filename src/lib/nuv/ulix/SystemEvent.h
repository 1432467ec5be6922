// The raw input state a window back end keeps for its view: pointer,
// buttons, last key, typed text, wheel and five one-shot flags. The view's
// manager turns each difference from the last snapshot into an event.
#pragma once

#include <string>

#include "nuv/ulix/Key.h"
#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class SystemEvent {
 public:
  enum KeyAction { KeyAction_NONE = 0, KeyAction_PRESSED, KeyAction_REPEATED, KeyAction_RELEASED };

  SystemEvent() = default;
  SystemEvent(const SystemEvent&) = default;
  SystemEvent& operator=(const SystemEvent&) = default;
  virtual ~SystemEvent() = default;

  bool operator==(const SystemEvent& other) const;
  bool operator!=(const SystemEvent& other) const { return !(*this == other); }
  // The one-shot fields back to their rest values.
  void clear_transients();

  wexa::Point position;
  int buttons[2] = {0, 0};  // click count while pressed, 0 when up
  Key key;
  int key_action = KeyAction_NONE;
  std::string text;  // UTF-8
  wexa::Point wheel;  // notches
  bool resized = false;
  bool pointer_left = false;
  bool pointer_refresh = false;
  bool dropped = false;
  bool focus_lost = false;
};

}  // namespace nuv::ulix
