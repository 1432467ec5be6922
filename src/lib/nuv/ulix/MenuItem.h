// A menu item: title, check mark, enabled state, shortcut, standard id and
// delegates; an item with children of its own is a submenu. Setters mark
// the item and the field dirty only when the value changes.
#pragma once

#include <string>

#include "nuv/ulix/Key.h"
#include "nuv/ulix/MenuContainer.h"
#include "nuv/ulix/MenuEvent.h"
#include "nuv/util/Delegate.h"

namespace nuv::ulix {

class MenuItem : public MenuContainer {
 public:
  // Standard ids of the editing commands.
  enum StdId { StdId_NONE = 0, StdId_COPY = 3, StdId_CUT = 4, StdId_PASTE = 5, StdId_SELECT_ALL = 6 };

  void set_title(const std::string& title);
  void set_checked(bool checked);
  void set_enabled(bool enabled);
  void set_shortcut(const Key& shortcut);
  void set_id(int std_id);
  void set_action(const util::Delegate& action);
  void clear_action();
  // The standard delegate, set without marking anything.
  void bind(const util::Delegate& std_delegate) { _std_delegate = std_delegate; }
  void clear_std_delegate() { _std_delegate.clear(); }
  void set_after_separator(bool after) { _after_separator = after; }

  const std::string& get_title() const { return _title; }
  bool is_checked() const { return _checked; }
  bool is_enabled() const { return _enabled; }
  const Key& get_shortcut() const { return _shortcut; }
  int get_id() const { return _std_id; }
  const util::Delegate& get_std_delegate() const { return _std_delegate; }
  const util::Delegate& get_action() const { return _action; }
  bool is_after_separator() const { return _after_separator; }
  bool is_title_dirty() const { return _title_dirty; }
  bool is_checked_dirty() const { return _checked_dirty; }
  bool is_enabled_dirty() const { return _enabled_dirty; }
  bool is_shortcut_dirty() const { return _shortcut_dirty; }
  bool is_id_dirty() const { return _std_id_dirty; }
  bool is_action_dirty() const { return _action_dirty; }

  void clear_dirty() override;

 private:
  std::string _title;
  bool _title_dirty = false;
  bool _checked = false;
  bool _checked_dirty = false;
  bool _enabled = true;
  bool _enabled_dirty = false;
  Key _shortcut;
  bool _shortcut_dirty = false;
  int _std_id = StdId_NONE;
  bool _std_id_dirty = false;
  util::Delegate _std_delegate;
  util::Delegate _action;
  bool _action_dirty = false;
  bool _after_separator = false;
};

}  // namespace nuv::ulix
