// The system's one-line "EDIT" class: text, selection, caret, font, typing,
// the selection keys and mouse, the clipboard's cut, copy and paste, and a
// deterministic look (white field, the stand-in's face, the selection in the
// highlight colour while focused, a one-pixel caret).
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_internal.h"

namespace win32::user {
namespace {

constexpr char16_t kEditClass[] = u"Edit";
constexpr size_t kDefaultLimit = 30000;

// The selection runs from sel_start (where it was anchored) to sel_end (the
// caret): Shift and a drag move the caret end only.
struct EditState {
  std::u16string text;
  size_t sel_start = 0;
  size_t sel_end = 0;
  HFONT font = nullptr;
  bool focused = false;
  bool selecting = false;  // the left button went down in the field and is held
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

// The character boundary nearest to client x, laid out as paint lays out
// the text.
size_t hit_of(HWND hwnd, const EditState& s, int x) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int height = font_height_of(s.font);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const int width = gdi::text_width(s.text, height);
  const int start = (style & ES_CENTER) ? std::max((client.right - width) / 2, 1)
                    : (style & ES_RIGHT) ? std::max(static_cast<int>(client.right) - 1 - width, 1) : 1;
  return gdi::text_hit(s.text, height, x - start);
}

bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x3000; }

// The word at a boundary: the run of non-space characters (or of spaces)
// that the character after it belongs to, the one before it at the end.
void select_word(EditState& s, size_t at) {
  const size_t n = s.text.size();
  at = std::min(at, n);
  if (n == 0) {
    s.sel_start = s.sel_end = 0;
    return;
  }
  const size_t probe = at < n ? at : n - 1;
  const bool space = is_space(s.text[probe]);
  size_t a = probe, b = probe + 1;
  while (a > 0 && is_space(s.text[a - 1]) == space) --a;
  while (b < n && is_space(s.text[b]) == space) ++b;
  s.sel_start = a;
  s.sel_end = b;
}

// What the one-line field takes of pasted text: its first line, without the
// control characters typing would not insert either.
std::u16string one_line(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') break;
    if (c >= 0x20 && c != 0x7F) out += c;
  }
  return out;
}

// The selected text, empty when nothing is selected.
std::u16string selected_text(HWND hwnd) {
  std::u16string out;
  with_state(hwnd, [&](EditState& s) {
    const size_t a = std::min({s.sel_start, s.sel_end, s.text.size()});
    const size_t b = std::min(std::max(s.sel_start, s.sel_end), s.text.size());
    out = s.text.substr(a, b - a);
  });
  return out;
}

// Puts the selection on the clipboard as CF_UNICODETEXT; false when nothing
// was selected or the clipboard refused it.
bool copy_selection(HWND hwnd) {
  const std::u16string text = selected_text(hwnd);
  if (text.empty()) return false;
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return false;
  void* data = GlobalLock(block);
  if (!data) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(data, text.c_str(), bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return false;
  }
  bool placed = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  if (!placed) GlobalFree(block);  // the clipboard took it only when it was set
  return placed;
}

// The clipboard's CF_UNICODETEXT; false when it holds none.
bool clipboard_text(HWND hwnd, std::u16string* text) {
  if (!OpenClipboard(hwnd)) return false;
  bool found = false;
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  if (const auto* units = block ? static_cast<const char16_t*>(GlobalLock(block)) : nullptr) {
    // The block's size bounds the read when its terminating zero is missing.
    const size_t room = GlobalSize(block) / sizeof(char16_t);
    size_t n = 0;
    while (n < room && units[n]) ++n;
    text->assign(units, n);
    GlobalUnlock(block);
    found = true;
  }
  CloseClipboard();
  return found;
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
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      const int x = static_cast<short>(LOWORD(lparam));
      with_state(hwnd, [&](EditState& s) {
        const size_t at = hit_of(hwnd, s, x);
        if (message == WM_LBUTTONDBLCLK) {
          select_word(s, at);
        } else {
          s.sel_end = at;
          // Shift extends the selection from where it was anchored.
          if (!(wparam & MK_SHIFT)) s.sel_start = at;
          s.selecting = true;
        }
      });
      // The drag selects until the button goes up, wherever the pointer goes.
      if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      bool moved = false;
      const int x = static_cast<short>(LOWORD(lparam));
      with_state(hwnd, [&](EditState& s) {
        if (!s.selecting || !(wparam & MK_LBUTTON)) return;
        const size_t at = hit_of(hwnd, s, x);
        moved = at != s.sel_end;
        s.sel_end = at;
      });
      if (moved) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONUP: {
      bool selecting = false;
      with_state(hwnd, [&](EditState& s) { selecting = std::exchange(s.selecting, false); });
      if (selecting && GetCapture() == hwnd) ReleaseCapture();
      return 0;
    }
    case WM_CAPTURECHANGED:
      with_state(hwnd, [&](EditState& s) { s.selecting = false; });
      return 0;
    case WM_CHAR: {
      const char16_t c = static_cast<char16_t>(wparam);
      bool changed = false;
      switch (c) {
        // Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X as their control characters.
        case 0x01: SendMessageW(hwnd, EM_SETSEL, 0, -1); return 0;
        case 0x03: SendMessageW(hwnd, WM_COPY, 0, 0); return 0;
        case 0x16: SendMessageW(hwnd, WM_PASTE, 0, 0); return 0;
        case 0x18: SendMessageW(hwnd, WM_CUT, 0, 0); return 0;
        default: break;
      }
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
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      with_state(hwnd, [&](EditState& s) {
        const size_t n = s.text.size();
        const size_t caret = std::min(s.sel_end, n);
        const size_t low = std::min({s.sel_start, s.sel_end, n});
        const size_t high = std::min(std::max(s.sel_start, s.sel_end), n);
        // Shift moves the caret end of the selection; without it the caret
        // moves and takes the anchor along (an arrow first leaves a
        // selection at its side).
        const auto move_caret = [&](size_t to) {
          s.sel_end = to;
          if (!shift) s.sel_start = to;
        };
        switch (wparam) {
          case VK_LEFT: move_caret(!shift && low != high ? low : caret > 0 ? caret - 1 : 0); break;
          case VK_RIGHT: move_caret(!shift && low != high ? high : std::min(caret + 1, n)); break;
          case VK_HOME: move_caret(0); break;
          case VK_END: move_caret(n); break;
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
    case WM_COPY: copy_selection(hwnd); return 0;
    case WM_CUT:
      // What the clipboard refused stays in the field.
      if (copy_selection(hwnd)) SendMessageW(hwnd, WM_CLEAR, 0, 0);
      return 0;
    case WM_CLEAR: {
      bool changed = false;
      with_state(hwnd, [&](EditState& s) {
        changed = std::min(s.sel_start, s.text.size()) != std::min(s.sel_end, s.text.size());
        replace_selection(s, u"");
      });
      if (changed) {
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_change(hwnd);
      }
      return 0;
    }
    case WM_PASTE: {
      std::u16string pasted;
      if (!clipboard_text(hwnd, &pasted)) return 0;
      pasted = one_line(pasted);
      if (pasted.empty()) return 0;
      with_state(hwnd, [&](EditState& s) { replace_selection(s, pasted); });
      InvalidateRect(hwnd, nullptr, FALSE);
      notify_change(hwnd);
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
