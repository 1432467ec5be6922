/*
 * Brings the manager's last snapshot into line with a new one, one field per step. Each call to
 * handle_first_difference finds the first differing field in a fixed order, copies it into _last
 * and makes the matching call on the view. process repeats this until the two compare equal, no
 * listed field differs, or MAX_STEPS runs out. Only key actions and text feed the handled result.
 */
#include "nuv/ulix/SystemEventMgr.h"

#include "nuv/ulix/View.h"

namespace nuv::ulix {

namespace {

// Every step makes one field agree, so the fields bound the steps; the
// bound only matters for values that never compare equal (NaN).
constexpr int MAX_STEPS = 64;

}  // namespace

bool SystemEventMgr::process(SystemEvent& snapshot) {
  bool handled = false;
  // Pointer and text both differing, for example, take two steps: mouse_moved, then characters.
  for (int step = 0; step < MAX_STEPS && _last != snapshot; ++step)
    if (!handle_first_difference(snapshot, handled)) break;
  // Both sides are reset so that a flag the back end sets true again next time differs from
  // _last's false and fires once more.
  _last.clear_transients();
  snapshot.clear_transients();
  return handled;
}

void SystemEventMgr::handle_button(int index, const SystemEvent& next) {
  const int button = index + 1;
  _last.buttons[index] = next.buttons[index];
  if (next.buttons[index] != 0) {
    // A press first reports the pointer at its last known position with zero delta.
    _view.mouse_moved(_last.position, wexa::Point(0, 0));
    _view.mouse_pressed(button, next.buttons[index]);
  } else {
    _view.mouse_released(button);
  }
}

void SystemEventMgr::handle_key(const SystemEvent& next) {
  Key& last = _last.key;
  const Key& key = next.key;
  // Each changed modifier is reported on its own, as a press or release carrying the whole new
  // key.
  if (last.is_shift() != key.is_shift()) {
    last.set_shift(key.is_shift());
    key.is_shift() ? _view.key_pressed(key) : _view.key_released(key);
  }
  if (last.is_alt() != key.is_alt()) {
    last.set_alt(key.is_alt());
    key.is_alt() ? _view.key_pressed(key) : _view.key_released(key);
  }
  if (last.is_ctrl() != key.is_ctrl()) {
    last.set_ctrl(key.is_ctrl());
    key.is_ctrl() ? _view.key_pressed(key) : _view.key_released(key);
  }
  // A change of code or letter reports a release, then a press.
  if (last.get_code() != key.get_code() || last.get_letter() != key.get_letter()) {
    if (!last.is_empty()) _view.key_released(key);
    last = key;
    if (!last.is_empty()) _view.key_pressed(key);
  }
  last = key;
}

bool SystemEventMgr::handle_first_difference(const SystemEvent& next, bool& handled) {
  if (_last.position != next.position) {
    const wexa::Point delta(next.position.x - _last.position.x, next.position.y - _last.position.y);
    _last.position = next.position;
    _view.mouse_moved(next.position, delta);
  } else if (_last.buttons[0] != next.buttons[0]) {
    handle_button(0, next);
  } else if (_last.buttons[1] != next.buttons[1]) {
    handle_button(1, next);
  } else if (_last.key_action != next.key_action) {
    // The key is copied along with the action so that the key comparison below does not fire again
    // for the same key.
    _last.key = next.key;
    _last.key_action = next.key_action;
    switch (next.key_action) {
      case SystemEvent::KeyAction_PRESSED: handled |= _view.key_pressed(next.key); break;
      case SystemEvent::KeyAction_REPEATED: handled |= _view.key_repeated(next.key); break;
      case SystemEvent::KeyAction_RELEASED: handled |= _view.key_released(next.key); break;
      default: break;
    }
  } else if (_last.key != next.key) {
    handle_key(next);
  } else if (_last.text != next.text) {
    _last.text = next.text;
    handled |= _view.characters(next.text);
  } else if (_last.wheel != next.wheel) {
    _last.wheel = next.wheel;
    _view.mouse_wheel(next.wheel);
  } else if (_last.resized != next.resized) {
    _last.resized = next.resized;
    _view.window_size_changed();
  } else if (_last.pointer_refresh != next.pointer_refresh) {
    _last.pointer_refresh = next.pointer_refresh;
    _view.mouse_moved(next.position, wexa::Point(0, 0));
  } else if (_last.dropped != next.dropped) {
    _last.dropped = next.dropped;
    _view.data_moved(next.position, wexa::Point(0, 0));
  } else if (_last.pointer_left != next.pointer_left) {
    _last.pointer_left = next.pointer_left;
    _view.mouse_left(next.position, wexa::Point(0, 0));
  } else if (_last.focus_lost != next.focus_lost) {
    _last.focus_lost = next.focus_lost;
    _view.window_focus_lost();
  } else {
    // Reached when none of the compared fields differs, which makes process stop.
    return false;
  }
  return true;
}

}  // namespace nuv::ulix
