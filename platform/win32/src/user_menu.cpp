// Menus: handles, items, and popup tracking. A popup shows on the owner's
// display when its presenter can show menus; headless, the tests' responder
// chooses. Either way the owner hears WM_ENTERMENULOOP, WM_INITMENUPOPUP and,
// once the choice is made, WM_EXITMENULOOP; with TPM_RETURNCMD the choice is
// the answer and no WM_COMMAND is sent.
#include <algorithm>
#include <map>
#include <mutex>

#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"
#include "win32/menu_entries.h"
#include "win32/seams.h"

namespace win32::user {
namespace {

// One menu entry. item_from_flags fills either submenu (for MF_POPUP) or id, never both;
// insert_item_info can set both when the info structure asks for them. data is only stored and
// handed back through menu_entries.
struct Item {
  std::u16string text;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  HMENU submenu = nullptr;
  ULONG_PTR data = 0;
};

// A menu is its ordered item list. Callers share it through shared_ptr, so a Menu found before
// DestroyMenu stays usable until the last holder lets go.
struct Menu {
  std::vector<Item> items;
};

// All menus of the process. The mutex guards the map, responder and requests. It does not guard a
// Menu's items, which callers change after the lookup returns.
struct MenuTable {
  std::mutex mutex;
  std::map<HMENU, std::shared_ptr<Menu>> menus;
  // Source of handle values. It grows by 4 per menu and is never reduced, so a handle is never
  // reused: the first menu gets 0x20000, the second 0x20004.
  uintptr_t next = 0x20000;
  // Called by track only when no presenter showed the menu; empty means the headless choice is 0.
  win32::MenuResponder responder;
  // One entry per tracked popup, kept until clear_menu_requests.
  std::vector<win32::MenuRequest> requests;
};

MenuTable& menu_table() {
  static MenuTable* table = new MenuTable;  // lives until exit
  return *table;
}

// The lock covers only the map lookup. The returned shared_ptr keeps the menu alive after the lock
// is released. An unknown handle sets ERROR_INVALID_MENU_HANDLE and yields null.
std::shared_ptr<Menu> find_menu(HMENU handle) {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.menus.find(handle);
  if (it == table.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second;
}

// CreateMenu and CreatePopupMenu both land here, so bars and popups are the same kind of empty
// menu.
HMENU create_menu() {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  HMENU handle = reinterpret_cast<HMENU>(table.next);
  table.next += 4;
  table.menus.emplace(handle, std::make_shared<Menu>());
  return handle;
}

// Index of an item by position or command (searched in submenus too; the
// menu holding it comes back through `holder`).
int locate(HMENU handle, UINT which, bool by_position, std::shared_ptr<Menu>* holder, int depth = 0) {
  // On any miss -1 comes back and *holder is left as it was.
  auto menu = find_menu(handle);
  // The depth cap stops submenu cycles, such as a menu appended to its own popup, from recursing
  // without end.
  if (!menu || depth > 32) return -1;
  if (by_position) {
    *holder = menu;
    // which is unsigned, so a huge value such as (UINT)-1 fails the bound and yields -1.
    return which < menu->items.size() ? static_cast<int>(which) : -1;
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const Item& item = menu->items[i];
    // Popup items and separators never match a command. An id stored on a popup item through
    // InsertMenuItem is therefore not found.
    if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == which) {
      *holder = menu;
      return static_cast<int>(i);
    }
    if (item.flags & MF_POPUP) {
      // The search goes depth first in item order, so an id found in an earlier submenu wins over
      // the same id later in the parent.
      int found = locate(item.submenu, which, false, holder, depth + 1);
      if (found >= 0) return found;
    }
  }
  return -1;
}

// A popup item must name a live menu. By position, (UINT)-1 appends and a position past the end
// clamps to the end: with 3 items, position 7 gives index 3. By command, the new item goes before
// the item with that id.
BOOL insert_item(HMENU handle, UINT position, bool by_position, const Item& item) {
  auto menu = find_menu(handle);
  if (!menu) return FALSE;
  if ((item.flags & MF_POPUP) && !find_menu(item.submenu)) return FALSE;
  size_t index = menu->items.size();
  if (by_position) {
    if (position != static_cast<UINT>(-1)) index = std::min<size_t>(position, menu->items.size());
  } else {
    std::shared_ptr<Menu> holder;
    int found = locate(handle, position, false, &holder);
    // If the id sits only in a submenu, holder is that submenu, so the item is appended to this
    // menu instead.
    if (found >= 0 && holder == menu) index = static_cast<size_t>(found);
  }
  menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(index), item);
  return TRUE;
}

// Only the five kept state bits survive; MF_BYPOSITION, MF_STRING and the rest are dropped. For
// MF_POPUP the id argument is the submenu handle. Separators keep no text.
Item item_from_flags(UINT flags, UINT_PTR id, std::u16string text) {
  Item item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP) item.submenu = reinterpret_cast<HMENU>(id);
  else item.id = static_cast<UINT>(id);
  if (!(flags & MF_SEPARATOR)) item.text = std::move(text);
  return item;
}

template <typename Info>
BOOL insert_item_info(HMENU handle, UINT position, BOOL by_position, const Info* info, std::u16string text) {
  // A cbSize smaller than the structure the caller passed is rejected before any field is read.
  if (!info || info->cbSize < sizeof(Info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Item item;
  // fType counts only when MIIM_FTYPE or MIIM_TYPE says it is present.
  UINT type = (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) ? info->fType : 0;
  if (type & MFT_SEPARATOR) item.flags |= MF_SEPARATOR;
  // MFS_GRAYED and MFS_CHECKED use the same bits as MF_GRAYED|MF_DISABLED and MF_CHECKED, so they
  // are stored unchanged.
  if (info->fMask & MIIM_STATE) item.flags |= info->fState & (MFS_GRAYED | MFS_CHECKED);
  if (info->fMask & MIIM_ID) item.id = info->wID;
  // A null hSubMenu leaves a plain item. A non-null one must still pass insert_item's existence
  // check.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu) {
    item.flags |= MF_POPUP;
    item.submenu = info->hSubMenu;
  }
  if (info->fMask & MIIM_DATA) item.data = info->dwItemData;
  // Text is kept for MIIM_STRING, or for MIIM_TYPE with a non-separator type, and never for a
  // separator.
  if (((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(type & MFT_SEPARATOR))) &&
      !(item.flags & MF_SEPARATOR))
    item.text = std::move(text);
  return insert_item(handle, position, by_position != FALSE, item);
}

// The entry is erased under the lock, but the recursion runs after the lock is released.
// std::mutex is not recursive, so recursing while holding it would deadlock. A submenu reached
// twice is destroyed once; the second visit finds nothing and returns.
void destroy_menu(HMENU handle, int depth) {
  std::shared_ptr<Menu> menu;
  {
    auto& table = menu_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.menus.find(handle);
    if (it == table.menus.end()) return;
    menu = it->second;
    table.menus.erase(it);
  }
  // A menu deeper than 32 is still erased, but its own submenus stay in the table.
  if (depth > 32) return;
  for (const Item& item : menu->items)
    if (item.flags & MF_POPUP) destroy_menu(item.submenu, depth + 1);
}

// Whether `id` is an item a user can choose in the tree.
bool choosable(const std::vector<win32::MenuEntry>& entries, uint32_t id) {
  // Entries with children, and separators, are never choosable themselves, but their children are
  // searched. If the same id appears twice, one non-grayed copy is enough.
  for (const auto& e : entries) {
    if (!e.children.empty() || e.separator) {
      if (choosable(e.children, id)) return true;
      continue;
    }
    if (e.id == id && !e.grayed) return true;
  }
  return false;
}

}  // namespace

// Builds a snapshot tree with UTF-8 text. grayed covers both MF_GRAYED and MF_DISABLED. An unknown
// handle, or a depth past 32, gives an empty list.
std::vector<win32::MenuEntry> menu_entries(HMENU handle, int depth) {
  std::vector<win32::MenuEntry> entries;
  auto menu = find_menu(handle);
  if (!menu || depth > 32) return entries;
  for (const Item& item : menu->items) {
    win32::MenuEntry e;
    e.text = utf16_to_utf8(item.text);
    e.id = item.id;
    e.separator = (item.flags & MF_SEPARATOR) != 0;
    e.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    e.checked = (item.flags & MF_CHECKED) != 0;
    e.data = item.data;
    if (item.flags & MF_POPUP) e.children = menu_entries(item.submenu, depth + 1);
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

namespace {

// Fails before sending any message if the menu or owner is unknown. WM_ENTERMENULOOP and
// WM_EXITMENULOOP are always sent around the choice; TPM_NONOTIFY suppresses only WM_INITMENUPOPUP
// and WM_COMMAND.
BOOL track(HMENU handle, UINT flags, int x, int y, HWND owner) {
  if (!find_menu(handle)) return FALSE;
  if (!find_window(owner)) return FALSE;
  const bool notify = !(flags & TPM_NONOTIFY);
  SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  if (notify) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), 0);
  win32::MenuRequest request;
  // The snapshot is taken after WM_INITMENUPOPUP, so items the owner checks, grays or adds there
  // are what gets shown, recorded and validated.
  request.items = menu_entries(handle, 0);
  request.x = x;
  request.y = y;
  request.flags = flags;
  request.owner = owner;
  UINT chosen = 0;
  bool shown = false;
  if (auto presenter = presenter_of(owner)) shown = presenter->track_menu(handle, POINT{x, y}, &chosen);
  win32::MenuResponder responder;
  {
    auto& table = menu_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The request is recorded even when a presenter showed the menu. The responder is copied under
    // the lock and called outside it, so a responder may call the seams functions, which take the
    // same lock.
    table.requests.push_back(request);
    responder = table.responder;
  }
  if (!shown) chosen = responder ? responder(request) : 0;
  // A choice missing from the snapshot, or grayed there, becomes 0. For example, a responder
  // returning a grayed item's id cancels the menu.
  if (chosen && !choosable(request.items, chosen)) chosen = 0;
  SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  // With TPM_RETURNCMD the result is the command, or 0 when nothing was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // WM_COMMAND is posted, not sent, and only if the owner survived the menu-loop messages.
  if (chosen && notify && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

// A null pointer yields an empty string, so callers never pass null text on.
std::u16string text_a(LPCSTR text) { return text ? ansi_to_wide(text) : std::u16string(); }
std::u16string text_w(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

extern "C" {

HMENU WINAPI CreatePopupMenu(void) { return create_menu(); }
HMENU WINAPI CreateMenu(void) { return create_menu(); }

// An unknown handle fails through find_menu, so ERROR_INVALID_MENU_HANDLE is set.
BOOL WINAPI DestroyMenu(HMENU handle) {
  if (!find_menu(handle)) return FALSE;
  destroy_menu(handle, 0);
  return TRUE;
}

// Unlike find_menu, this reads the map directly and leaves the last error untouched.
BOOL WINAPI IsMenu(HMENU handle) {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.menus.count(handle) ? TRUE : FALSE;
}

// Counts only direct items; an unknown handle gives -1.
int WINAPI GetMenuItemCount(HMENU handle) {
  auto menu = find_menu(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR id, LPCSTR text) {
  return insert_item(handle, static_cast<UINT>(-1), true, item_from_flags(flags, id, text_a(text)));
}
BOOL WINAPI AppendMenuW(HMENU handle, UINT flags, UINT_PTR id, LPCWSTR text) {
  return insert_item(handle, static_cast<UINT>(-1), true, item_from_flags(flags, id, text_w(text)));
}
BOOL WINAPI InsertMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  // Without MF_BYPOSITION, position is read as a command id.
  return insert_item(handle, position, (flags & MF_BYPOSITION) != 0, item_from_flags(flags, id, text_a(text)));
}
BOOL WINAPI InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  return insert_item(handle, position, (flags & MF_BYPOSITION) != 0, item_from_flags(flags, id, text_w(text)));
}
BOOL WINAPI InsertMenuItemA(HMENU handle, UINT position, BOOL by_position, LPCMENUITEMINFOA info) {
  // The text is converted whatever fMask says; insert_item_info decides whether to keep it. A null
  // info goes through and fails there with ERROR_INVALID_PARAMETER.
  return insert_item_info(handle, position, by_position, info, info ? text_a(info->dwTypeData) : std::u16string());
}
BOOL WINAPI InsertMenuItemW(HMENU handle, UINT position, BOOL by_position, LPCMENUITEMINFOW info) {
  return insert_item_info(handle, position, by_position, info, info ? text_w(info->dwTypeData) : std::u16string());
}

// Only the MF_CHECKED bit of check is used, so MF_UNCHECKED (0) clears it. The previous state
// comes back as 0 or MF_CHECKED, or (DWORD)-1 when the item is not found. A match inside a submenu
// is changed through holder.
DWORD WINAPI CheckMenuItem(HMENU handle, UINT which, UINT check) {
  std::shared_ptr<Menu> holder;
  int index = locate(handle, which, (check & MF_BYPOSITION) != 0, &holder);
  if (index < 0) return static_cast<DWORD>(-1);
  Item& item = holder->items[static_cast<size_t>(index)];
  DWORD previous = item.flags & MF_CHECKED;
  item.flags = (item.flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return previous;
}

// MF_ENABLED (0) clears both disabling bits. The previous MF_GRAYED/MF_DISABLED bits come back, or
// -1 when the item is not found.
BOOL WINAPI EnableMenuItem(HMENU handle, UINT which, UINT enable) {
  std::shared_ptr<Menu> holder;
  int index = locate(handle, which, (enable & MF_BYPOSITION) != 0, &holder);
  if (index < 0) return -1;
  Item& item = holder->items[static_cast<size_t>(index)];
  BOOL previous = static_cast<BOOL>(item.flags & (MF_GRAYED | MF_DISABLED));
  item.flags = (item.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

// Takes an item out; DeleteMenu also destroys the submenu it opens.
BOOL remove_item(HMENU handle, UINT which, UINT flags, bool destroy) {
  // The item is copied before erase, because erase invalidates any reference into the vector. With
  // destroy false the submenu stays in the table for its owner to reuse or destroy.
  std::shared_ptr<Menu> holder;
  int index = locate(handle, which, (flags & MF_BYPOSITION) != 0, &holder);
  if (index < 0) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  Item item = holder->items[static_cast<size_t>(index)];
  holder->items.erase(holder->items.begin() + index);
  if (destroy && (item.flags & MF_POPUP)) destroy_menu(item.submenu, 0);
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU handle, UINT which, UINT flags) { return remove_item(handle, which, flags, true); }
BOOL WINAPI RemoveMenu(HMENU handle, UINT which, UINT flags) { return remove_item(handle, which, flags, false); }

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
  // A null menu is allowed and detaches the bar.
  if (menu && !find_menu(menu)) return FALSE;
  bool top_level = false;
  if (!with_window(hwnd, [&](Window& w) {
        // Only windows without WS_CHILD that are neither message-only nor under a foreign parent
        // take a bar. For the rest, w.menu is left as it was.
        top_level = !(w.style & WS_CHILD) && !w.message_only && !w.foreign_parent;
        if (top_level) w.menu = menu;
      }))
    return FALSE;
  if (!top_level) {
    SetLastError(ERROR_CHILD_WINDOW_MENU);
    return FALSE;
  }
  // The menu bar takes its height from the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// Null both for a window without a menu and for an unknown window.
HMENU WINAPI GetMenu(HWND hwnd) {
  HMENU menu = nullptr;
  with_window(hwnd, [&](Window& w) { menu = w.menu; });
  return menu;
}

// Nothing is drawn here; the call is only recorded for the window.
BOOL WINAPI DrawMenuBar(HWND hwnd) {
  if (!find_window(hwnd)) return FALSE;
  note_menu_bar_drawn(hwnd);
  return TRUE;
}

// The reserved int and the exclusion rectangle are ignored, as is TPMPARAMS in the Ex form.
BOOL WINAPI TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return track(handle, flags, x, y, owner);
}

BOOL WINAPI TrackPopupMenuEx(HMENU handle, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  return track(handle, flags, x, y, owner);
}

}  // extern "C"

namespace win32::seams {

std::vector<MenuEntry> menu_items(HMENU__* menu) { return menu_entries(menu, 0); }

// Replaces any earlier responder. An empty one makes every headless track choose 0.
void set_menu_responder(MenuResponder responder) {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.responder = std::move(responder);
}

// Returns a copy, so callers can read it while other threads track menus.
std::vector<MenuRequest> menu_requests() {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.requests;
}

void clear_menu_requests() {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.requests.clear();
}

// Submenus are counted separately from the menus that open them.
size_t menu_count() {
  auto& table = menu_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.menus.size();
}

}  // namespace win32::seams
