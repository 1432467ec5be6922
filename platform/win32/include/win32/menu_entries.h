// A popup menu as a tree of entries, what TrackPopupMenu(Ex) asks, and the
// layout of the menus the X11 presenter shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HWND__;

namespace win32 {

struct MenuEntry {
  std::string text;  // as given (mnemonic ampersands included), UTF-8
  uint32_t id = 0;
  bool separator = false;
  bool grayed = false;  // grayed or disabled
  bool checked = false;
  uint64_t data = 0;
  std::vector<MenuEntry> children;  // a submenu
};

struct MenuRequest {
  std::vector<MenuEntry> items;
  int x = 0;
  int y = 0;
  uint32_t flags = 0;
  HWND__* owner = nullptr;
};

// Answers a command id, or 0 for a dismissed menu.
using MenuResponder = std::function<uint32_t(const MenuRequest&)>;

// Layout of a popup menu that the X11 presenter shows: items one under
// another from the top padding, submenus listed indented under their title.
constexpr int kX11MenuPadding = 3;
constexpr int kX11MenuItemHeight = 18;
constexpr int kX11MenuSeparatorHeight = 7;

// Starts the browser with an argument vector; answers whether it started.
using UrlOpener = std::function<bool(const std::vector<std::string>& argv)>;

}  // namespace win32
