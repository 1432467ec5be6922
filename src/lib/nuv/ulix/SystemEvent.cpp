/*
 * Compares every input field, which the event manager uses to stop once its last snapshot matches.
 * Also resets the one-shot fields, keeping position, buttons and key.
 */
#include "nuv/ulix/SystemEvent.h"

namespace nuv::ulix {

bool SystemEvent::operator==(const SystemEvent& other) const {
  return position == other.position && buttons[0] == other.buttons[0] && buttons[1] == other.buttons[1] &&
         key == other.key && key_action == other.key_action && text == other.text && wheel == other.wheel &&
         resized == other.resized && pointer_left == other.pointer_left &&
         pointer_refresh == other.pointer_refresh && dropped == other.dropped && focus_lost == other.focus_lost;
}

void SystemEvent::clear_transients() {
  resized = false;
  pointer_left = false;
  pointer_refresh = false;
  dropped = false;
  focus_lost = false;
  key_action = KeyAction_NONE;
  text.clear();
  wheel = wexa::Point();
}

}  // namespace nuv::ulix
