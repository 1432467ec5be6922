// The popup-menu back end of a window: shows a MenuList tree (MenuRequest)
// and calls the listener of the chosen item; popups are synchronous. GUI thread.
#pragma once

#include <cstdint>

namespace pengui {

class MenuItem;
class MenuList;
class MenuRequest;
class WindowInterface;

class Menu {
 public:
  explicit Menu(WindowInterface* window_ptr) : _window_ptr(window_ptr) {}
  virtual ~Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  virtual int32_t popup(const MenuRequest& msg) = 0;
  virtual int32_t close() = 0;

  void set_root(MenuList* root_ptr) { _root_ptr = root_ptr; }
  MenuList* get_root() const { return _root_ptr; }
  WindowInterface* get_window() const { return _window_ptr; }

  // Depth first: a submenu is searched before the items after it; hidden
  // nodes count. Null when no item has that id.
  static MenuItem* find_item(MenuList& list, int32_t id);

 private:
  MenuList* _root_ptr = nullptr;
  WindowInterface* _window_ptr;
};

}  // namespace pengui
