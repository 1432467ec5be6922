/*
 * Shows a MenuList tree as a Win32 popup menu and calls the chosen item's listener. popup
 * registers a window class, makes an owner window at the pointer that stores this object, builds
 * the HMENU recursively and tracks it synchronously. Item ids double as command ids, so select can
 * find the item in the tree from the returned id. owner_proc forwards WM_COMMAND to select and
 * calls close when the menu loop ends, which undoes the window, the menu and the class.
 */
#include "pengui/MenuWin32.h"

#include <cstring>
#include <string>
#include <vector>

#include "mppi/FpuGuard.h"
#include "pengui/MenuDelimiter.h"
#include "pengui/MenuItem.h"
#include "pengui/MenuList.h"
#include "pengui/MenuListenerInterface.h"
#include "pengui/MessagesUp.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

constexpr char kClassName[] = "TarvelAudioPluginMenu";
constexpr size_t kMaxItemLen = 126;
constexpr size_t kMaxTitleLen = 122;
constexpr size_t kTitleDashes = 40;

// Ampersands doubled, so that they show instead of marking a mnemonic.
std::string escape_caption(const std::string& caption) {
  // Example: "Save & Exit" becomes "Save && Exit".
  std::string out;
  for (char c : caption) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// The escaped caption's first `characters` characters, in at most `bytes`
// bytes. The caption is in the ANSI code page, where a character may take
// more than one byte: characters are counted (in UTF-16, a pair of
// surrogates as one), so that the cut falls between two of them, and never
// between the two ampersands that stand for one.
std::string cut_caption(const std::string& escaped, size_t characters, size_t bytes) {
  // There is nothing to cut when the byte length is within both limits, since every character
  // takes at least one byte.
  if (escaped.size() <= characters && escaped.size() <= bytes) return escaped;
  const int length = MultiByteToWideChar(CP_ACP, 0, escaped.data(), int(escaped.size()), nullptr, 0);
  // Text that cannot be converted yields an empty caption.
  if (length <= 0) return std::string();
  std::vector<WCHAR> wide(size_t(length) + 1);
  MultiByteToWideChar(CP_ACP, 0, escaped.data(), int(escaped.size()), wide.data(), length);
  // Characters are taken while they fit; `units` of the text are kept.
  size_t units = 0, taken = 0, size = 0;
  while (units < size_t(length) && taken < characters) {
    // A high surrogate followed by a low one counts as one character of two units.
    const bool pair = units + 1 < size_t(length) && wide[units] >= 0xD800 && wide[units] <= 0xDBFF &&
                      wide[units + 1] >= 0xDC00 && wide[units + 1] <= 0xDFFF;
    const int n = pair ? 2 : 1;
    const int more = WideCharToMultiByte(CP_ACP, 0, wide.data() + units, n, nullptr, 0, nullptr, nullptr);
    // Stops at the first character whose bytes would pass the limit or that cannot be converted
    // back.
    if (more <= 0 || size + size_t(more) > bytes) break;
    size += size_t(more);
    units += size_t(n);
    ++taken;
  }
  std::string out(size, '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), int(units), out.data(), int(size), nullptr, nullptr);
  // An odd number of ampersands at the end: the cut fell inside a pair.
  size_t ampersands = 0;
  while (ampersands < out.size() && out[out.size() - 1 - ampersands] == '&') ++ampersands;
  if (ampersands % 2 == 1) out.pop_back();
  return out;
}

// "--- title ---...": 40 characters at least, the title from the fifth.
std::string title_text(const std::string& caption) {
  char buf[128];
  std::memset(buf, 0, sizeof(buf));
  std::memset(buf, '-', kTitleDashes);
  buf[3] = ' ';
  // What follows the fourth byte fits the buffer with its terminator.
  const std::string escaped = cut_caption(escape_caption(caption), kMaxTitleLen, sizeof(buf) - 5);
  // Copies the terminator too, ending the string just after the title.
  std::memcpy(buf + 4, escaped.c_str(), escaped.size() + 1);
  const size_t len = std::strlen(buf);
  // For a short title the terminator becomes a space so the remaining dashes show: "Gain" ends at
  // byte 8 and becomes "--- Gain " followed by 31 dashes, 40 characters in all.
  if (len < kTitleDashes) buf[len] = ' ';
  return buf;
}

}  // namespace

MenuWin32::~MenuWin32() {
  // Clears the stored pointer first, so messages sent while the window is being destroyed no
  // longer reach this object through owner_proc.
  if (_owner_window && IsWindow(_owner_window)) {
    SetWindowLongPtrA(_owner_window, GWLP_USERDATA, 0);
    DestroyWindow(_owner_window);
  }
  if (_menu_handle) DestroyMenu(_menu_handle);
}

HMENU MenuWin32::build_menu(const MenuList& list) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (int32_t i = 0; i < list.get_nbr_children(); ++i) {
    MenuNodeInterface* node_ptr = list.get_child(i);
    // Hidden nodes and null slots leave nothing in the Win32 menu.
    if (!node_ptr || !node_ptr->is_visible()) continue;
    // Visible children land in list order: inserting at i past the end appends.
    const UINT pos = UINT(i);
    if (auto* sub_ptr = dynamic_cast<MenuList*>(node_ptr)) {
      HMENU sub = build_menu(*sub_ptr);
      // A submenu that cannot be made is left out.
      if (!sub) continue;
      const UINT flags = MF_BYPOSITION | MF_POPUP | MF_STRING | (sub_ptr->is_checked() ? MF_CHECKED : 0);
      if (!InsertMenuA(menu, pos, flags, reinterpret_cast<UINT_PTR>(sub), escape_caption(sub_ptr->use_caption()).c_str())) {
        // A submenu that is not attached to its parent would not be destroyed with it, so it is
        // destroyed here.
        DestroyMenu(sub);
      }
    } else if (auto* item_ptr = dynamic_cast<MenuItem*>(node_ptr)) {
      // Items are capped in characters only; npos lifts the byte limit.
      std::string text = cut_caption(escape_caption(item_ptr->use_caption()), kMaxItemLen, std::string::npos);
      MENUITEMINFOA info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
      info.wID = UINT(item_ptr->get_id());
      info.dwItemData = ULONG_PTR(item_ptr->get_id() + 100);
      info.fState = (item_ptr->is_grayed() ? MFS_GRAYED : 0) | (item_ptr->is_checked() ? MFS_CHECKED : 0);
      info.dwTypeData = text.data();
      InsertMenuItemA(menu, UINT(GetMenuItemCount(menu)), TRUE, &info);
    } else if (node_ptr->use_caption().empty()) {
      InsertMenuA(menu, pos, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    } else {
      InsertMenuA(menu, pos, MF_BYPOSITION | MF_STRING | MF_GRAYED | MF_DISABLED, 0,
                  title_text(node_ptr->use_caption()).c_str());
    }
  }
  return menu;
}

int32_t MenuWin32::popup(const MenuRequest& msg) {
  POINT pointer = {0, 0};
  GetCursorPos(&pointer);
  // The request's position is an offset from the cursor, in screen coordinates.
  pointer.x += msg.get_pos().get_x();
  pointer.y += msg.get_pos().get_y();

  int32_t result = 0;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &MenuWin32::owner_proc;
  wc.hInstance = sys::get_module_handle();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExA(&wc)) {
    char text[4096];
    sys::print_error_text(text, GetLastError());
    result = -1;
  }
  HWND owner = CreateWindowExA(0, kClassName, "ze menu", WS_CHILD, pointer.x, pointer.y, 200, 200, _parent_window, nullptr,
                               sys::get_module_handle(), nullptr);
  if (!owner) return -1;
  _owner_window = owner;
  // owner_proc reads this pointer back to route menu notifications.
  SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(owner, SW_SHOWNORMAL);

  MenuList* root_ptr = msg.get_menu();
  set_root(root_ptr);
  _menu_handle = root_ptr ? build_menu(*root_ptr) : nullptr;
  if (_menu_handle) {
    // TPM_RETURNCMD makes the call return the chosen command id, or 0 when the menu is dismissed,
    // instead of posting WM_COMMAND, so the listener runs before popup returns.
    const int32_t id = TrackPopupMenu(_menu_handle, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, pointer.x,
                                      pointer.y, 0, owner, nullptr);
    if (id != 0) select(id);
  }
  return result;
}

int32_t MenuWin32::select(int32_t id) {
  MenuList* root_ptr = get_root();
  // Each item has its own id, so the first match in the depth-first search is the chosen item.
  MenuItem* item_ptr = root_ptr ? find_item(*root_ptr, id) : nullptr;
  MenuListenerInterface* listener_ptr = item_ptr ? item_ptr->get_listener() : nullptr;
  return listener_ptr ? listener_ptr->on_select() : 0;
}

int32_t MenuWin32::close() {
  int32_t result = 0;
  // Each step is tried even after an earlier one has failed; any failure turns the result into -1.
  if (!_menu_handle || !DestroyMenu(_menu_handle)) result = -1;
  _menu_handle = nullptr;
  HWND owner = _owner_window;
  _owner_window = nullptr;
  if (owner && IsWindow(owner)) {
    // With the pointer cleared, WM_CLOSE goes to DefWindowProc, which destroys the window.
    SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
    SendMessageA(owner, WM_CLOSE, 0, 0);
  } else {
    result = -1;
  }
  if (!UnregisterClassA(kClassName, sys::get_module_handle())) result = -1;
  return result;
}

LRESULT CALLBACK MenuWin32::owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  mppi::FpuGuard guard;
  auto* menu_ptr = reinterpret_cast<MenuWin32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (menu_ptr) {
    // The low word of wparam carries the command id, which is the MenuItem id.
    if (message == WM_COMMAND) return menu_ptr->select(int32_t(LOWORD(wparam)));
    if (message == WM_EXITMENULOOP) {
      menu_ptr->close();
      return 0;
    }
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace pengui
