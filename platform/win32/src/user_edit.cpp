// The system's one-line "EDIT" class: text, selection, caret, font, typing,
// and a deterministic look (white field, the stand-in's face, the selection
// in the highlight colour while focused, a one-pixel caret).
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_internal.h"

namespace win32::user {
namespace {

constexpr char16_t kEditClass[] = u"Edit";
constexpr size_t kDefaultLimit = 30000;

struct EditState {
  std::u16string text;
  size_t sel_start = 0;
  size_t sel_end = 0;
  HFONT font = nullptr;
  bool focused = false;
  size_t limit = kDefaultLimit;
};

struct EditTable {
  std::mutex mutex;
  std::map<HWND, EditState> states;
};

EditTable& edit_table() {
  static EditTable* table = new EditTable;  // lives until exit
  return *table;
}

template <typename F>
bool with_state(HWND hwnd, F&& f) {
  auto& table = edit_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.states.find(hwnd);
  if (it == table.states.end()) return false;
  f(it->second);
  return true;
}

bool is_unicode(HWND hwnd) {
  bool unicode = true;
  with_window(hwnd, [&](Window& w) { unicode = w.unicode; });
  return unicode;
}

std::u16string text_from_lparam(HWND hwnd, LPARAM lparam) {
  if (!lparam) return {};
  if (is_unicode(hwnd)) return std::u16string(reinterpret_cast<LPCWSTR>(lparam));
  return from_ansi(reinterpret_cast<LPCSTR>(lparam));
}

// Copies the text into a caller's buffer in the window's form.
LRESULT copy_text_out(HWND hwnd, const std::u16string& text, WPARAM room, LPARAM buffer, bool length_only) {
  if (is_unicode(hwnd)) {
    if (length_only) return static_cast<LRESULT>(text.size());
    if (room == 0 || !buffer) return 0;
    size_t n = std::min<size_t>(text.size(), room - 1);
    std::memcpy(reinterpret_cast<WCHAR*>(buffer), text.data(), n * sizeof(WCHAR));
    reinterpret_cast<WCHAR*>(buffer)[n] = 0;
    return static_cast<LRESULT>(n);
  }
  std::string narrow(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                             nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                      static_cast<int>(narrow.size()), nullptr, nullptr);
  if (length_only) return static_cast<LRESULT>(narrow.size());
  if (room == 0 || !buffer) return 0;
  size_t n = std::min<size_t>(narrow.size(), room - 1);
  std::memcpy(reinterpret_cast<char*>(buffer), narrow.data(), n);
  reinterpret_cast<char*>(buffer)[n] = 0;
  return static_cast<LRESULT>(n);
}

int font_height_of(HFONT font) {
  auto object = gdi::find_object(font);
  return object && object->kind == gdi::Kind::kFont ? object->font_height : 16;
}

void notify_change(HWND hwnd) {
  HWND parent = nullptr;
  LONG_PTR id = 0;
  with_window(hwnd, [&](Window& w) {
    parent = w.parent;
    id = w.id;
  });
  if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
}

void replace_selection(EditState& s, std::u16string_view with) {
  size_t a = std::min(s.sel_start, s.sel_end), b = std::max(s.sel_start, s.sel_end);
  a = std::min(a, s.text.size());
  b = std::min(b, s.text.size());
  size_t room = s.limit > s.text.size() - (b - a) ? s.limit - (s.text.size() - (b - a)) : 0;
  std::u16string_view kept = with.substr(0, std::min(room, with.size()));
  s.text.replace(a, b - a, kept);
  s.sel_start = s.sel_end = a + kept.size();
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  EditState s;
  with_state(hwnd, [&](EditState& state) { s = state; });
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
  const int height = font_height_of(s.font);
  const int width = gdi::text_width(s.text, height);
  int x = 1;
  if (style & ES_CENTER) x = (client.right - width) / 2;
  else if (style & ES_RIGHT) x = client.right - 1 - width;
  x = std::max(x, 1);
  const int y = 1;
  {
  gdi::Target target(hdc);
  if (!target) {
    EndPaint(hwnd, &ps);
    return;
  }
  const uint32_t text_pixel = gdi::pixel_of(GetSysColor(COLOR_WINDOWTEXT));
  const uint32_t sel_back = gdi::pixel_of(GetSysColor(COLOR_HIGHLIGHT));
  const uint32_t sel_text = gdi::pixel_of(GetSysColor(COLOR_HIGHLIGHTTEXT));
  size_t a = std::min({s.sel_start, s.sel_end, s.text.size()});
  size_t b = std::min(std::max(s.sel_start, s.sel_end), s.text.size());
  const POINT o = target.origin();
  const int cell = gdi::text_cell_height(height);
  std::u16string_view view(s.text);
  // Before, inside and after the selection; a field without focus hides it.
  if (!s.focused) a = b = 0;
  int left = x;
  gdi::draw_text(target.surface(), target.clip(), left + o.x, y + o.y, view.substr(0, a), height, text_pixel);
  left += gdi::text_width(view.substr(0, a), height);
  int sel_width = gdi::text_width(view.substr(a, b - a), height);
  target.fill(RECT{left, y, left + sel_width, y + cell}, sel_back);
  gdi::draw_text(target.surface(), target.clip(), left + o.x, y + o.y, view.substr(a, b - a), height, sel_text);
  left += sel_width;
  gdi::draw_text(target.surface(), target.clip(), left + o.x, y + o.y, view.substr(b), height, text_pixel);
  target.note_damage(client);
  if (s.focused && s.sel_start == s.sel_end) {
    int caret = x + gdi::text_width(view.substr(0, std::min(s.sel_end, s.text.size())), height);
    target.fill(RECT{caret, y, caret + 1, y + cell}, text_pixel);
  }
  }  // the frame is released before the paint ends
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      std::u16string initial;
      if (is_unicode(hwnd)) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
        if (cs && cs->lpszName) initial = cs->lpszName;
      } else {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
        if (cs && cs->lpszName) initial = from_ansi(cs->lpszName);
      }
      auto& table = edit_table();
      std::lock_guard<std::mutex> lock(table.mutex);
      table.states[hwnd].text = initial;
      return TRUE;
    }
    case WM_NCDESTROY: {
      auto& table = edit_table();
      std::lock_guard<std::mutex> lock(table.mutex);
      table.states.erase(hwnd);
      return 0;
    }
    case WM_SETTEXT: {
      std::u16string text = text_from_lparam(hwnd, lparam);
      with_state(hwnd, [&](EditState& s) {
        s.text = text.substr(0, s.limit);
        s.sel_start = s.sel_end = 0;
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::u16string text;
      with_state(hwnd, [&](EditState& s) { text = s.text; });
      return copy_text_out(hwnd, text, wparam, lparam, message == WM_GETTEXTLENGTH);
    }
    case EM_SETSEL: {
      with_state(hwnd, [&](EditState& s) {
        auto start = static_cast<LONG_PTR>(static_cast<int>(wparam));
        auto end = static_cast<LONG_PTR>(static_cast<int>(lparam));
        if (start < 0) {
          s.sel_start = s.sel_end;  // deselects, the caret stays
          return;
        }
        size_t n = s.text.size();
        s.sel_start = std::min<size_t>(static_cast<size_t>(start), n);
        s.sel_end = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
      });
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case EM_GETSEL: {
      size_t a = 0, b = 0;
      with_state(hwnd, [&](EditState& s) {
        a = std::min(s.sel_start, s.sel_end);
        b = std::max(s.sel_start, s.sel_end);
      });
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(a);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(b);
      return MAKELONG(std::min<size_t>(a, 0xFFFF), std::min<size_t>(b, 0xFFFF));
    }
    case EM_LIMITTEXT:
      with_state(hwnd, [&](EditState& s) { s.limit = wparam ? static_cast<size_t>(wparam) : 0x7FFFFFFE; });
      return 0;
    case WM_SETFONT:
      with_state(hwnd, [&](EditState& s) { s.font = reinterpret_cast<HFONT>(wparam); });
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: {
      HFONT font = nullptr;
      with_state(hwnd, [&](EditState& s) { font = s.font; });
      return reinterpret_cast<LRESULT>(font);
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      with_state(hwnd, [&](EditState& s) { s.focused = message == WM_SETFOCUS; });
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      RECT client;
      GetClientRect(hwnd, &client);
      int x = static_cast<short>(LOWORD(lparam));
      with_state(hwnd, [&](EditState& s) {
        const int height = font_height_of(s.font);
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        int width = gdi::text_width(s.text, height);
        int start = (style & ES_CENTER) ? std::max((client.right - width) / 2, 1)
                    : (style & ES_RIGHT) ? std::max(static_cast<int>(client.right) - 1 - width, 1) : 1;
        s.sel_start = s.sel_end = gdi::text_hit(s.text, height, x - start);
      });
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_CHAR: {
      const char16_t c = static_cast<char16_t>(wparam);
      bool changed = false;
      if (c == u'\b') {
        with_state(hwnd, [&](EditState& s) {
          if (s.sel_start == s.sel_end && s.sel_end > 0) s.sel_start = s.sel_end - 1;
          changed = s.sel_start != s.sel_end;
          replace_selection(s, u"");
        });
      } else if (c >= 0x20 && c != 0x7F) {
        with_state(hwnd, [&](EditState& s) {
          replace_selection(s, std::u16string_view(&c, 1));
          changed = true;
        });
      } else {
        MessageBeep(0);  // Enter, Escape and other controls insert nothing in one line
      }
      if (changed) {
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_change(hwnd);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      bool changed = false;
      with_state(hwnd, [&](EditState& s) {
        size_t n = s.text.size();
        switch (wparam) {
          case VK_LEFT: s.sel_start = s.sel_end = s.sel_end > 0 ? std::min(s.sel_end, n) - 1 : 0; break;
          case VK_RIGHT: s.sel_start = s.sel_end = std::min(s.sel_end + 1, n); break;
          case VK_HOME: s.sel_start = s.sel_end = 0; break;
          case VK_END: s.sel_start = s.sel_end = n; break;
          case VK_DELETE:
            if (s.sel_start == s.sel_end && s.sel_end < n) s.sel_end = s.sel_end + 1;
            changed = s.sel_start != s.sel_end;
            replace_selection(s, u"");
            break;
          default: break;
        }
      });
      InvalidateRect(hwnd, nullptr, FALSE);
      if (changed) notify_change(hwnd);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole field
    case WM_PAINT: paint(hwnd); return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

bool register_system_class(std::u16string_view folded_name) {
  if (folded_name != u"edit") return false;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = edit_proc;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
  wc.lpszClassName = kEditClass;
  // A second thread may have registered it meanwhile: that is as good.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace win32::user
