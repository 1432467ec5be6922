// Told when its menu item is chosen. MenuItem::set_listener gives it the item
// it belongs to. GUI thread.
#pragma once

#include <cstdint>

namespace pengui {

class MenuItem;

class MenuListenerInterface {
 public:
  MenuListenerInterface() = default;
  MenuListenerInterface(const MenuListenerInterface&) = default;
  MenuListenerInterface& operator=(const MenuListenerInterface&) = default;
  virtual ~MenuListenerInterface() = default;
  virtual int32_t on_select() = 0;

  void set_menu_item(MenuItem* item_ptr) { _menu_item_ptr = item_ptr; }
  MenuItem* get_menu_item() const { return _menu_item_ptr; }

 private:
  MenuItem* _menu_item_ptr = nullptr;
};

}  // namespace pengui
