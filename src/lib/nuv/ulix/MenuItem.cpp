#include "nuv/ulix/MenuItem.h"

namespace nuv::ulix {

void MenuItem::set_title(const std::string& title) {
  if (title == _title) return;
  _title = title;
  set_dirty();
  _title_dirty = true;
}

void MenuItem::set_checked(bool checked) {
  if (checked == _checked) return;
  _checked = checked;
  set_dirty();
  _checked_dirty = true;
}

void MenuItem::set_enabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  set_dirty();
  _enabled_dirty = true;
}

void MenuItem::set_shortcut(const Key& shortcut) {
  // Key equality is loose (an empty key equals any key with its modifiers
  // from one side); a shortcut changes when either side sees a difference.
  if (shortcut == _shortcut && _shortcut == shortcut) return;
  _shortcut = shortcut;
  set_dirty();
  _shortcut_dirty = true;
}

void MenuItem::set_id(int std_id) {
  if (std_id == _std_id) return;
  _std_id = std_id;
  set_dirty();
  _std_id_dirty = true;
}

void MenuItem::set_action(const util::Delegate& action) {
  if (action == _action) return;
  _action = action;
  set_dirty();
  _action_dirty = true;
}

void MenuItem::clear_action() {
  if (!_action.is_set()) return;
  _action.clear();
  set_dirty();
  _action_dirty = true;
}

void MenuItem::clear_dirty() {
  _title_dirty = false;
  _checked_dirty = false;
  _enabled_dirty = false;
  _shortcut_dirty = false;
  _std_id_dirty = false;
  _action_dirty = false;
  MenuContainer::clear_dirty();
}

}  // namespace nuv::ulix
