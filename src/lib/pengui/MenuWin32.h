// The popup-menu back end on Win32: a small owner window of its own class,
// a popup menu built from the MenuList tree (hidden nodes left out, captions'
// ampersands doubled, titled delimiters as grayed "--- title ---" lines),
// tracked at the pointer until the user chooses or dismisses it; the chosen
// item's listener is called before popup returns. The end of the menu loop
// destroys the menu and the owner window and unregisters the class. GUI thread.
//
//   pengui::MenuWin32 menu(&window);
//   menu.set_parent_window(hwnd);           // when the editor window is created
//   menu.popup(pengui::MenuRequest(&root, pengui::Point(0, 0)));
#pragma once

#include <windows.h>

#include "pengui/Menu.h"

namespace pengui {

class MenuList;

class MenuWin32 : public Menu {
 public:
  explicit MenuWin32(WindowInterface* window_ptr) : Menu(window_ptr) {}
  ~MenuWin32() override;

  int32_t popup(const MenuRequest& msg) override;
  // Destroys the menu and the owner window it made, forgetting both, and
  // unregisters the class; 0 when all three went well.
  int32_t close() override;

  void set_parent_window(HWND window) { _parent_window = window; }

  // The Win32 popup menu of a tree (null when it cannot be made).
  static HMENU build_menu(const MenuList& list);

 private:
  static LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  int32_t select(int32_t id);

  HWND _owner_window = nullptr;
  HWND _parent_window = nullptr;
  HMENU _menu_handle = nullptr;
};

}  // namespace pengui
