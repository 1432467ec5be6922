#include "pengui/TextLineEditorWin32.h"

#include "mppi/FpuGuard.h"
#include "pengui/MessagesUp.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

constexpr DWORD kEditStyle = 0x44000081;  // child, clip siblings, auto horizontal scroll, centred
constexpr int kMaxTextLen = 1023;

}  // namespace

TextLineEditorWin32::~TextLineEditorWin32() {
  if (_edit_window && IsWindow(_edit_window)) {
    SetWindowLongPtrA(_edit_window, GWLP_USERDATA, 0);
    if (_previous_proc) SetWindowLongPtrA(_edit_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_previous_proc));
    DestroyWindow(_edit_window);
  }
  _edit_window = nullptr;
  delete_font();
}

void TextLineEditorWin32::delete_font() {
  if (_font) DeleteObject(_font);
  _font = nullptr;
}

int32_t TextLineEditorWin32::start(const TextInputRequest& msg) {
  _finishing = false;
  const Rect& r = msg.get_rect();
  HWND edit = CreateWindowExA(0, "EDIT", "", kEditStyle, r.get_x1(), r.get_y1(), r.get_width(), r.get_height(),
                              _parent_window, nullptr, sys::get_module_handle(), nullptr);
  if (!edit) return -1;
  POINT height = {0, r.get_height()};
  if (HDC dc = GetDC(edit)) {
    DPtoLP(dc, &height, 1);
    ReleaseDC(edit, dc);
  }
  LOGFONTA font_desc{};
  font_desc.lfHeight = -height.y;
  HFONT font = CreateFontIndirectA(&font_desc);
  if (!font) {
    DestroyWindow(edit);
    return -1;
  }
  _edit_window = edit;
  _font = font;
  _previous_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextLineEditorWin32::edit_proc)));
  SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetWindowTextA(edit, get_text().c_str());
  SendMessageA(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  if (GetFocus() != edit) _previous_focus = SetFocus(edit);
  set_active(true);
  return 0;
}

int32_t TextLineEditorWin32::stop() {
  const bool had_field = _edit_window != nullptr;
  if (had_field) SendMessageA(_edit_window, WM_CLOSE, 0, 0);
  set_active(false);
  return had_field ? 0 : -1;
}

void TextLineEditorWin32::restore_focus() {
  if (!_previous_focus) return;
  HWND previous = _previous_focus;
  _previous_focus = nullptr;
  SetFocus(previous);
}

LRESULT CALLBACK TextLineEditorWin32::edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  mppi::FpuGuard guard;
  auto* editor_ptr = reinterpret_cast<TextLineEditorWin32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!editor_ptr) return DefWindowProcA(window, message, wparam, lparam);
  return editor_ptr->process_edit_message(window, message, wparam, lparam);
}

LRESULT TextLineEditorWin32::process_edit_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC previous_proc = _previous_proc;
  switch (message) {
    case WM_DESTROY: {
      char text[kMaxTextLen + 1] = {};
      GetWindowTextA(window, text, kMaxTextLen + 1);
      set_text(text);
      delete_font();
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      _edit_window = nullptr;
      _finishing = false;
      return CallWindowProcA(previous_proc, window, message, wparam, lparam);
    }
    case WM_KILLFOCUS:
      _previous_focus = nullptr;
      // Destroying the field after Escape takes its focus away: that is no
      // acceptance.
      if (!_finishing) set_accepted(true);
      return end_edit(window, message, wparam, lparam);
    case WM_CHAR:
      if (wparam == 13) {
        set_accepted(true);
        return end_edit(window, message, wparam, lparam);
      }
      if (wparam == 27) {
        set_accepted(false);
        return end_edit(window, message, wparam, lparam);
      }
      break;
    default: break;
  }
  return CallWindowProcA(previous_proc, window, message, wparam, lparam);
}

LRESULT TextLineEditorWin32::end_edit(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (_finishing) return CallWindowProcA(_previous_proc, window, message, wparam, lparam);
  _finishing = true;
  finish();
  return 0;
}

}  // namespace pengui
