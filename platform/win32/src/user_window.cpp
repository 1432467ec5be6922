// Window classes, windows and their procedures, registered messages.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"

namespace win32::user {
namespace {

// One atom table for class names and registered messages, as Windows has.
struct AtomTable {
  std::mutex mutex;
  // Class names and registered messages draw from this one map. Entries are never removed, even
  // when their class is unregistered.
  std::map<std::u16string, ATOM> atoms;  // by folded name
  // New atoms run from 0xC000 to 0xFFFF. After the last one, next wraps to 0, which marks the
  // table as full.
  ATOM next = 0xC000;
};

AtomTable& atom_table() {
  static AtomTable* table = new AtomTable;
  return *table;
}

// Lookups ignore ASCII case, so "MyMsg" and "MYMSG" get the same atom. Once all 0x4000 atoms are
// used, each new name fails with ERROR_NOT_ENOUGH_MEMORY, while names already known still resolve.
ATOM add_atom(std::u16string_view name) {
  auto& table = atom_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::u16string key = fold_case(name);
  auto it = table.atoms.find(key);
  if (it != table.atoms.end()) return it->second;
  if (table.next == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  ATOM atom = table.next;
  table.next = static_cast<ATOM>(table.next == 0xFFFF ? 0 : table.next + 1);
  table.atoms.emplace(std::move(key), atom);
  return atom;
}

struct ClassTable {
  std::mutex mutex;
  // Maps a folded name to a shared class. Windows hold the same pointer, which is what lets
  // unregister_class find a class's windows.
  std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // by folded name
};

ClassTable& class_table() {
  static ClassTable* table = new ClassTable;
  return *table;
}

struct WindowTable {
  std::mutex mutex;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  // Handles start at 0x10010 and grow by 2, so they are even, never reused, and increase in
  // creation order.
  uintptr_t next = 0x10010;
};

WindowTable& window_table() {
  static WindowTable* table = new WindowTable;
  return *table;
}

// A class by name, or by atom when the name is an integer resource.
std::shared_ptr<WindowClass> find_registered_class(const std::u16string* name, ATOM atom) {
  // A non-null name is looked up in the map. A null name means the atom is searched for linearly.
  auto& table = class_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  if (name) {
    auto it = table.classes.find(fold_case(*name));
    return it == table.classes.end() ? nullptr : it->second;
  }
  for (auto& [key, cls] : table.classes)
    if (cls->atom == atom) return cls;
  return nullptr;
}

// A class by name or atom; the system's own classes are registered at their
// first use.
std::shared_ptr<WindowClass> find_class(const std::u16string* name, ATOM atom) {
  auto cls = find_registered_class(name, atom);
  // A system class is registered on demand only when it is looked up by name. An atom lookup never
  // triggers that.
  if (!cls && name && register_system_class(fold_case(*name))) cls = find_registered_class(name, atom);
  return cls;
}

// Validates the arguments, then rejects a name already registered under any case. The atom table
// lock is taken while the class table lock is held. If no atom is available, the class is not
// added. A name registered again after being unregistered gets its old atom back.
ATOM register_class(const WNDCLASSEXW& wc, const std::u16string& name) {
  if (injected_failure("RegisterClass")) return 0;
  if (name.empty() || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& table = class_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::u16string key = fold_case(name);
  if (table.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = name;
  cls->atom = add_atom(name);
  if (!cls->atom) return 0;
  cls->style = wc.style;
  cls->proc = wc.lpfnWndProc;
  cls->class_extra = wc.cbClsExtra;
  cls->window_extra = wc.cbWndExtra;
  cls->instance = wc.hInstance;
  cls->icon = wc.hIcon;
  cls->cursor = wc.hCursor;
  cls->background = wc.hbrBackground;
  table.classes.emplace(std::move(key), cls);
  return cls->atom;
}

// Refuses while any window on any thread still uses the class. The window check and the erase
// happen under separate locks.
BOOL unregister_class(const std::u16string* name, ATOM atom) {
  auto cls = find_class(name, atom);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  {
    auto& windows = window_table();
    std::lock_guard<std::mutex> lock(windows.mutex);
    for (auto& [hwnd, window] : windows.windows) {
      if (window->window_class == cls) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
      }
    }
  }
  auto& table = class_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.classes.erase(fold_case(cls->name));
  return TRUE;
}

// Drops only the table entry; no message is sent.
void remove_window(HWND hwnd) {
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.windows.erase(hwnd);
}

// Creation, for the wide and the ANSI entry (which differ only in the texts
// the creation structure carries).
template <typename Create, typename Char>
HWND create_window(DWORD ex_style, const std::u16string* class_name, ATOM class_atom, const Char* class_text,
                   const Char* window_text, std::u16string title, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Resolves the class, then classifies the parent and computes the rectangle. Next it allocates
  // the handle and attaches a presenter. Only then are WM_NCCREATE and WM_CREATE sent. The window
  // is already in the table at that point, so the procedure can use its handle.
  if (injected_failure("CreateWindowEx")) return nullptr;
  auto cls = find_class(class_name, class_atom);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool message_only = parent == HWND_MESSAGE;
  // A message-only window has no parent, no frame buffer and no presenter.
  if (message_only) parent = nullptr;
  // A child of a window this module does not know lives in the host's window.
  uintptr_t foreign_parent = 0;
  // A parent handle unknown here is accepted only for a child window. The window then counts as
  // parentless locally, with the handle kept in foreign_parent.
  if (parent && !IsWindow(parent)) {
    if (!(style & WS_CHILD)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    foreign_parent = reinterpret_cast<uintptr_t>(parent);
    parent = nullptr;
  }

  auto window = std::make_shared<Window>();
  window->thread_id = GetCurrentThreadId();
  window->window_class = cls;
  window->proc = cls->proc;
  window->style = style;
  window->ex_style = ex_style;
  window->parent = parent;
  window->message_only = message_only;
  window->instance = instance;
  // For a child window, the menu argument is its control id.
  window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  // Each CW_USEDEFAULT coordinate or size becomes 0.
  int left = x == CW_USEDEFAULT ? 0 : x;
  int top = y == CW_USEDEFAULT ? 0 : y;
  int cx = width == CW_USEDEFAULT ? 0 : width;
  int cy = height == CW_USEDEFAULT ? 0 : height;
  window->rect = RECT{left, top, left + cx, top + cy};
  if (!(style & WS_CHILD) && !message_only && !foreign_parent) {
    // A top-level window's size is its outer size: the client area is what
    // its frame leaves.
    window->menu = menu;
    window->frame_insets = frame_insets_of(*window);
    const RECT& f = window->frame_insets;
    // Example: x=10, y=20, cx=300, cy=200 with insets 8, 31, 8, 8 gives a client rect of {18, 51,
    // 310, 212}. The max keeps right and bottom from falling below left and top when the outer
    // size is smaller than the frame.
    window->rect = RECT{left + f.left, top + f.top, std::max(left + f.left, left + cx - f.right),
                        std::max(top + f.top, top + cy - f.bottom)};
  }
  window->title = std::move(title);
  // The class's extra window bytes start zeroed and are read and written through GetWindowLongPtr
  // with non-negative indices.
  window->extra.assign(static_cast<size_t>(cls->window_extra), 0);
  window->unicode = sizeof(Char) != 1;
  window->foreign_parent = foreign_parent;
  // Any window without a local parent, including a foreign-parented child, gets a frame buffer of
  // its client size.
  if (!message_only && !parent)
    window->frame = std::make_shared<FrameBuffer>(window->rect.right - window->rect.left,
                                                  window->rect.bottom - window->rect.top);

  current_queue();  // the creating thread receives the window's messages
  HWND hwnd;
  {
    auto& table = window_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    hwnd = reinterpret_cast<HWND>(table.next);
    table.next += 2;
    window->handle = hwnd;
    table.windows.emplace(hwnd, window);
  }
  // When there is no display, no presenter is made and the window works without one.
  if (!message_only && !parent && !foreign_parent) {
    // A top-level window shows on the display when the program has one.
    if (auto presenter = make_x11_top_presenter(hwnd, *window))
      with_window(hwnd, [&](Window& w) { w.presenter = presenter; });
  }
  if (foreign_parent) {
    auto presenter = make_foreign_presenter(foreign_parent, hwnd, window->rect);
    // A foreign parent that cannot be attached undoes the creation before any message is sent. The
    // presenter's error is kept, or ERROR_INVALID_WINDOW_HANDLE is used when there is none.
    if (!presenter) {
      DWORD error = GetLastError();
      remove_window(hwnd);
      SetLastError(error ? error : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    with_window(hwnd, [&](Window& w) { w.presenter = presenter; });
  }

  // The creation structure carries the caller's own class and title pointers and the unadjusted
  // position and size, not the client rect. A foreign parent shows up here as null.
  Create cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = message_only ? HWND_MESSAGE : parent;
  cs.cy = cy;
  cs.cx = cx;
  cs.y = top;
  cs.x = left;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_text;
  cs.lpszClass = class_text;
  cs.dwExStyle = ex_style;
  LPARAM lparam = reinterpret_cast<LPARAM>(&cs);
  // A procedure that refuses WM_NCCREATE gets only WM_NCDESTROY, with no WM_DESTROY. The window is
  // then torn down directly.
  if (!call_window_proc(hwnd, WM_NCCREATE, 0, lparam)) {
    call_window_proc(hwnd, WM_NCDESTROY, 0, 0);
    std::shared_ptr<Presenter> presenter;
    with_window(hwnd, [&](Window& w) { presenter = std::move(w.presenter); });
    if (presenter) presenter->destroyed();
    remove_window(hwnd);
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  // A WM_CREATE result of -1 goes through the full DestroyWindow sequence, WM_DESTROY included.
  if (call_window_proc(hwnd, WM_CREATE, 0, lparam) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  // A child reports its change to the presenter that presenter_of finds. A top window that was
  // created with WS_VISIBLE is shown.
  if (auto presenter = message_only ? nullptr : presenter_of(hwnd)) {
    if (parent) presenter->child_changed(hwnd);
    else if (style & WS_VISIBLE) presenter->shown(true);
  }
  // Invalidates the whole client area, since the rect argument is null.
  if ((style & WS_VISIBLE) && !message_only) invalidate_client(hwnd, nullptr, true);
  return hwnd;
}

// Only these two indices are plain LONG_PTR fields that can be read and written directly.
LONG_PTR* field_of(Window& window, int index) {
  switch (index) {
    case GWLP_USERDATA: return &window.user_data;
    case GWLP_ID: return &window.id;
    default: return nullptr;
  }
}

// An unknown window yields 0, with the error set by with_window. A non-negative index reads
// sizeof(LONG_PTR) extra bytes. Example: with 16 extra bytes on a 64-bit build, index 8 is valid
// and index 9 fails with ERROR_INVALID_INDEX. memcpy allows indices that are not aligned.
LONG_PTR get_long(HWND hwnd, int index) {
  LONG_PTR value = 0;
  bool valid = true;
  if (!with_window(hwnd, [&](Window& w) {
        if (index >= 0) {
          if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) valid = false;
          else std::memcpy(&value, w.extra.data() + index, sizeof value);
          return;
        }
        if (LONG_PTR* field = field_of(w, index)) value = *field;
        else if (index == GWLP_WNDPROC) value = reinterpret_cast<LONG_PTR>(w.proc);
        else if (index == GWL_STYLE) value = static_cast<LONG>(w.style);
        else if (index == GWL_EXSTYLE) value = static_cast<LONG>(w.ex_style);
        else if (index == GWLP_HINSTANCE) value = reinterpret_cast<LONG_PTR>(w.instance);
        else if (index == GWLP_HWNDPARENT) value = reinterpret_cast<LONG_PTR>(w.parent);
        else valid = false;
      }))
    return 0;
  if (!valid) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return value;
}

// Returns the previous value. A GWLP_WNDPROC value of 0 is rejected as an invalid index.
// GWLP_HWNDPARENT can be read but not set here. Only the stored value changes; no message is sent
// and no presenter is told.
LONG_PTR set_long(HWND hwnd, int index, LONG_PTR value) {
  if (injected_failure("SetWindowLongPtr")) return 0;
  LONG_PTR previous = 0;
  bool valid = true;
  if (!with_window(hwnd, [&](Window& w) {
        if (index >= 0) {
          if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) {
            valid = false;
          } else {
            std::memcpy(&previous, w.extra.data() + index, sizeof previous);
            std::memcpy(w.extra.data() + index, &value, sizeof value);
          }
          return;
        }
        if (LONG_PTR* field = field_of(w, index)) {
          previous = *field;
          *field = value;
        } else if (index == GWLP_WNDPROC && value) {
          previous = reinterpret_cast<LONG_PTR>(w.proc);
          w.proc = reinterpret_cast<WNDPROC>(value);
        } else if (index == GWL_STYLE) {
          previous = static_cast<LONG>(w.style);
          w.style = static_cast<DWORD>(value);
        } else if (index == GWL_EXSTYLE) {
          previous = static_cast<LONG>(w.ex_style);
          w.ex_style = static_cast<DWORD>(value);
        } else if (index == GWLP_HINSTANCE) {
          previous = reinterpret_cast<LONG_PTR>(w.instance);
          w.instance = reinterpret_cast<HINSTANCE>(value);
        } else {
          valid = false;
        }
      }))
    return 0;
  if (!valid) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return previous;
}

// Any message not listed below returns 0.
template <typename Char>
LRESULT default_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ACTIVATE:
      // An activated window takes the keyboard focus, unless it is minimised.
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) SetFocus(hwnd);
      return 0;
    // Accepts the proposed sizing rectangle unchanged.
    case WM_SIZING: return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint validate the update region, so WM_PAINT does not keep coming back.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = nullptr;
      with_window(hwnd, [&](Window& w) { brush = w.window_class->background; });
      if (!brush) return 0;
      // A class brush may name a system colour by its index plus one.
      if (reinterpret_cast<uintptr_t>(brush) <= 31) brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush) - 1));
      RECT client;
      GetClientRect(hwnd, &client);
      // wParam carries the device context. Returning 1 reports that the background was erased.
      FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
      return 1;
    }
    case WM_MOUSEWHEEL: {
      // Unhandled wheel turns go up to the parent.
      HWND parent = nullptr;
      with_window(hwnd, [&](Window& w) { parent = w.parent; });
      return parent ? SendMessageW(parent, message, wparam, lparam) : 0;
    }
    case WM_SETTEXT: {
      std::u16string text;
      // An ANSI text is widened first. A null lParam gives an empty title.
      if constexpr (sizeof(Char) == 1) text = from_ansi(reinterpret_cast<LPCSTR>(lparam));
      else if (lparam) text = reinterpret_cast<LPCWSTR>(lparam);
      std::shared_ptr<Presenter> presenter;  // top windows only
      if (!with_window(hwnd, [&](Window& w) {
            w.title = text;
            presenter = w.presenter;
          }))
        return FALSE;
      // The presenter is told after the table lock is released.
      if (presenter) presenter->titled(text);
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
      std::u16string title;
      if (!with_window(hwnd, [&](Window& w) { title = w.title; })) return 0;
      // For the ANSI entry, lengths are counted in bytes of the active code page, so they can
      // differ from the wide length of the same title.
      if constexpr (sizeof(Char) == 1) {
        std::string text(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, title.data(),
                                                                 static_cast<int>(title.size()), nullptr, 0,
                                                                 nullptr, nullptr)), '\0');
        WideCharToMultiByte(CP_ACP, 0, title.data(), static_cast<int>(title.size()), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr);
        if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
        if (wparam == 0 || !lparam) return 0;
        // Copies at most wparam - 1 characters and always terminates the copy. Example: wparam 5
        // and the title "Hello World" copy "Hell" and return 4.
        size_t n = std::min<size_t>(text.size(), wparam - 1);
        std::memcpy(reinterpret_cast<char*>(lparam), text.data(), n);
        reinterpret_cast<char*>(lparam)[n] = 0;
        return static_cast<LRESULT>(n);
      } else {
        if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(title.size());
        if (wparam == 0 || !lparam) return 0;
        size_t n = std::min<size_t>(title.size(), wparam - 1);
        std::memcpy(reinterpret_cast<WCHAR*>(lparam), title.data(), n * sizeof(WCHAR));
        reinterpret_cast<WCHAR*>(lparam)[n] = 0;
        return static_cast<LRESULT>(n);
      }
    }
    default: return 0;
  }
}

}  // namespace

// Returns a shared pointer, so the caller's window object stays alive even if the window is
// removed meanwhile.
std::shared_ptr<Window> find_window(HWND hwnd) {
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.windows.find(hwnd);
  if (it == table.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return it->second;
}

// f runs while the table's mutex is held. Because std::mutex is not recursive, f must not call
// anything that locks the window table again.
bool with_window(HWND hwnd, const std::function<void(Window&)>& f) {
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.windows.find(hwnd);
  if (it == table.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  f(*it->second);
  return true;
}

// A snapshot: windows created or removed afterwards are not reflected.
std::vector<HWND> windows_of_thread(DWORD thread_id) {
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::vector<HWND> found;
  for (auto& [hwnd, window] : table.windows)
    if (window->thread_id == thread_id) found.push_back(hwnd);
  return found;
}

// The procedure is read under the lock but called after it is released, so it may call back into
// this code. An unknown window or a null procedure gives 0.
LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = nullptr;
  if (!with_window(hwnd, [&](Window& w) { proc = w.proc; }) || !proc) return 0;
  return proc(hwnd, message, wparam, lparam);
}

// Removes the entries without sending any message.
void drop_windows_of_thread(DWORD thread_id) {
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (auto it = table.windows.begin(); it != table.windows.end();) {
    if (it->second->thread_id == thread_id) it = table.windows.erase(it);
    else ++it;
  }
}

size_t window_count() {
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.windows.size();
}

std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> found;
  {
    auto& table = window_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto& [hwnd, window] : table.windows)
      if (window->parent == parent && !window->message_only && !window->destroying) found.push_back(hwnd);
  }
  // Handles grow with creation, so their order is the creation order.
  std::sort(found.begin(), found.end(),
            [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
  return found;
}

std::u16string from_ansi(LPCSTR text) { return text ? ansi_to_wide(text) : std::u16string(); }

// Only ASCII A–Z are folded. Other letters, such as É, keep their case.
std::u16string fold_case(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return folded;
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

namespace {

// A class name argument: a text, or an atom in an integer resource.
struct ClassName {
  std::u16string text;
  ATOM atom = 0;
  bool by_atom = false;
  // Null for an atom name, which sends every lookup to the atom search instead.
  const std::u16string* name() const { return by_atom ? nullptr : &text; }
};

ClassName class_name_w(LPCWSTR name) {
  ClassName c;
  // A pointer with only low bits set is an atom, not a text. A null wide name leaves an empty
  // text, which matches no class, just as a null ANSI name does through from_ansi.
  if (name && IS_INTRESOURCE(name)) {
    c.by_atom = true;
    c.atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  } else if (name) {
    c.text = name;
  }
  return c;
}

ClassName class_name_a(LPCSTR name) {
  ClassName c;
  if (name && IS_INTRESOURCE(name)) {
    c.by_atom = true;
    c.atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  } else {
    c.text = from_ansi(name);
  }
  return c;
}

// Copies the fields every class structure has.
template <typename Source, typename Target>
void copy_class_fields(const Source& source, Target& target) {
  target.style = source.style;
  target.lpfnWndProc = source.lpfnWndProc;
  target.cbClsExtra = source.cbClsExtra;
  target.cbWndExtra = source.cbWndExtra;
  target.hInstance = source.hInstance;
  target.hIcon = source.hIcon;
  target.hCursor = source.hCursor;
  target.hbrBackground = source.hbrBackground;
}

// The class name is passed separately, so lpszClassName stays null here and the menu name is
// dropped.
WNDCLASSEXW widen(const WNDCLASSEXA& a) {
  WNDCLASSEXW w{};
  w.cbSize = sizeof w;
  copy_class_fields(a, w);
  w.hIconSm = a.hIconSm;
  return w;
}

template <typename Class, typename ClassEx>
ClassEx extend(const Class& c) {
  // The small icon stays null, because the plain class structures do not have one.
  ClassEx e{};
  e.cbSize = sizeof e;
  copy_class_fields(c, e);
  e.lpszMenuName = c.lpszMenuName;
  e.lpszClassName = c.lpszClassName;
  return e;
}

ATOM register_ex_w(const WNDCLASSEXW* wc) {
  // A class can be registered only by a text name. An integer-resource name is rejected.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*wc, std::u16string(wc->lpszClassName));
}

ATOM register_ex_a(const WNDCLASSEXA* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(widen(*wc), from_ansi(wc->lpszClassName));
}

}  // namespace

extern "C" {

// Shares the atom table with class names, so a message named like a registered class gets that
// class's atom. Results are always 0xC000 or more.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (injected_failure("RegisterWindowMessage")) return 0;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return add_atom(name);
}

UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
  // Checks for an empty name before widening. The wide call then also applies its injected-failure
  // check.
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string wide = from_ansi(name);
  return RegisterWindowMessageW(wide.c_str());
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) { return register_ex_w(wc); }
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) { return register_ex_a(wc); }
ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW e = extend<WNDCLASSW, WNDCLASSEXW>(*wc);
  return register_ex_w(&e);
}
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA e = extend<WNDCLASSA, WNDCLASSEXA>(*wc);
  return register_ex_a(&e);
}

// The instance is ignored, because classes are kept by name alone.
BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE) {
  ClassName c = class_name_w(name);
  return unregister_class(c.name(), c.atom);
}
BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  ClassName c = class_name_a(name);
  return unregister_class(c.name(), c.atom);
}

HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_text, LPCWSTR window_text, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  ClassName c = class_name_w(class_text);
  // A null title becomes an empty one.
  return create_window<CREATESTRUCTW>(ex_style, c.name(), c.atom, class_text, window_text,
                                      window_text ? std::u16string(window_text) : std::u16string(), style, x, y,
                                      width, height, parent, menu, instance, param);
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_text, LPCSTR window_text, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  ClassName c = class_name_a(class_text);
  return create_window<CREATESTRUCTA>(ex_style, c.name(), c.atom, class_text, window_text, from_ansi(window_text),
                                      style, x, y, width, height, parent, menu, instance, param);
}

// Only the owning thread may destroy a window. The order is fixed: mark the window, send
// WM_DESTROY, destroy the children, send WM_NCDESTROY, detach the presenter, then remove the
// window and repaint the parent.
BOOL WINAPI DestroyWindow(HWND hwnd) {
  auto window = find_window(hwnd);
  if (!window) return FALSE;
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  bool again = false;
  with_window(hwnd, [&](Window& w) {
    again = w.destroying;
    w.destroying = true;
  });
  // A nested call made during destruction reports success without repeating the sequence.
  if (again) return TRUE;
  on_window_destroying(hwnd);
  call_window_proc(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    auto& table = window_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The children are collected under the lock and destroyed after it is released, because each
    // DestroyWindow call takes the lock again.
    for (auto& [child, w] : table.windows)
      if (w->parent == hwnd) children.push_back(child);
  }
  for (HWND child : children) DestroyWindow(child);
  call_window_proc(hwnd, WM_NCDESTROY, 0, 0);
  std::shared_ptr<Presenter> presenter;
  HWND parent = nullptr;
  RECT rect{};
  bool visible = false;
  with_window(hwnd, [&](Window& w) {
    presenter = std::move(w.presenter);
    parent = w.parent;
    rect = w.rect;
    visible = (w.style & WS_VISIBLE) != 0;
  });
  if (parent)
    if (auto top_presenter = presenter_of(hwnd)) top_presenter->child_destroyed(hwnd);
  forget_window_state(hwnd);
  forget_desktop_state(hwnd);
  remove_window(hwnd);
  if (presenter) presenter->destroyed();
  // Repaints the area the child covered, but only if the child was visible and the parent still
  // exists.
  if (parent && visible && IsWindow(parent)) invalidate_client(parent, &rect, true);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  // A null handle gives FALSE without setting the last error.
  if (!hwnd) return FALSE;
  auto& table = window_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.windows.count(hwnd) ? TRUE : FALSE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  auto window = find_window(hwnd);
  if (!window) return 0;
  // Every window belongs to the current process.
  if (process_id) *process_id = GetCurrentProcessId();
  return window->thread_id;
}

// The ANSI and wide entries share one implementation; procedures set or read here are not
// converted between character sets.
LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) { return set_long(hwnd, index, value); }
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return set_long(hwnd, index, value); }
LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) { return get_long(hwnd, index); }
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) { return get_long(hwnd, index); }

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return default_proc<WCHAR>(hwnd, message, wparam, lparam);
}
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return default_proc<char>(hwnd, message, wparam, lparam);
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Calls the given procedure directly, with no lookup of the window.
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

}  // extern "C"
