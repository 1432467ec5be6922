// A selectable menu entry. Every item, copies included, takes a new id from
// the process-wide counter (1 first); the id is the Win32 command id. An
// assigned item keeps its own id. The listener is not owned.
#pragma once

#include <cstdint>

#include "pengui/MenuNodeInterface.h"

namespace pengui {

class MenuListenerInterface;

class MenuItem : public MenuNodeInterface {
 public:
  class MenuIdGenerator {
   public:
    // The next id: the counter is incremented first.
    static int32_t next();
  };

  MenuItem() : _id(MenuIdGenerator::next()) {}
  MenuItem(const char* caption_ptr, bool grayed, bool enabled, bool checked)
      : MenuNodeInterface(caption_ptr), _id(MenuIdGenerator::next()), _grayed(grayed), _enabled(enabled),
        _checked(checked) {}
  MenuItem(const MenuItem& other)
      : MenuNodeInterface(other), _id(MenuIdGenerator::next()), _listener_ptr(other._listener_ptr),
        _grayed(other._grayed), _enabled(other._enabled), _checked(other._checked) {}
  MenuItem& operator=(const MenuItem& other);

  int32_t get_id() const { return _id; }
  void set_grayed(bool flag) { _grayed = flag; }
  bool is_grayed() const { return _grayed; }
  // Kept for the owner; the Win32 back end shows `grayed` only.
  void set_enabled(bool flag) { _enabled = flag; }
  bool is_enabled() const { return _enabled; }
  void set_checked(bool flag) { _checked = flag; }
  bool is_checked() const { return _checked; }
  void set_listener(MenuListenerInterface* listener_ptr);
  MenuListenerInterface* get_listener() const { return _listener_ptr; }

 private:
  int32_t _id;
  MenuListenerInterface* _listener_ptr = nullptr;
  bool _grayed = false;
  bool _enabled = true;
  bool _checked = false;
};

}  // namespace pengui
