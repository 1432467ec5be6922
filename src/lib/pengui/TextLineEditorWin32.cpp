#include "pengui/TextLineEditorWin32.h"

#include <string>
#include <vector>

#include "mppi/FpuGuard.h"
#include "pengui/MessagesUp.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

constexpr DWORD kEditStyle = 0x44000081;  // child, clip siblings, auto horizontal scroll, centred
constexpr int kMaxTextLen = 1023;

// The editor's texts, program names above all, are bytes of the Windows-1252
// code page: banks keep them so and the editor's fonts draw each byte as its
// 1252 character. The field holds Unicode and the system's ANSI code page may
// be another one, so the text goes in and comes out through 1252 by its
// number; a character 1252 lacks comes out as '?'.
constexpr UINT kTextCodePage = 1252;

std::vector<WCHAR> field_text_of(const std::string& text) {
  std::vector<WCHAR> wide(text.size() + 1, 0);
  if (!text.empty()) {
    MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
  }
  return wide;
}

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
  SetWindowTextW(edit, field_text_of(get_text()).data());
  SendMessageA(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  if (GetFocus() != edit) _previous_focus = SetFocus(edit);
  set_active(true);
  return 0;
}

int32_t TextLineEditorWin32::stop() {
  HWND edit = _edit_window;
  set_active(false);
  if (!edit) return -1;
  // The edit ends with what was typed: read it while the field still holds it.
  read_text(edit);
  // The focus the field loses as it goes is this way out, not another one.
  _finishing = true;
  SendMessageA(edit, WM_CLOSE, 0, 0);
  return 0;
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

void TextLineEditorWin32::read_text(HWND window) {
  WCHAR wide[kMaxTextLen + 1] = {};
  GetWindowTextW(window, wide, kMaxTextLen + 1);
  char text[kMaxTextLen + 1] = {};
  WideCharToMultiByte(kTextCodePage, 0, wide, -1, text, kMaxTextLen + 1, nullptr, nullptr);
  set_text(text);
}

LRESULT TextLineEditorWin32::process_edit_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC previous_proc = _previous_proc;
  switch (message) {
    case WM_DESTROY: {
      const bool ended_here = _finishing;
      if (!ended_here) read_text(window);
      delete_font();
      // The field's own procedure gets its window back, so that the rest of
      // the field's going (its last message frees its state) reaches it.
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc));
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      _previous_proc = nullptr;
      _edit_window = nullptr;
      _finishing = false;
      const LRESULT result = CallWindowProcA(previous_proc, window, message, wparam, lparam);
      // Destroyed with the window it lives in, unfocused: a way out as the
      // focus lost is, so the requester hears of it once.
      if (!ended_here && is_active()) {
        set_accepted(true);
        finish();
      }
      return result;
    }
    case WM_KILLFOCUS:
      _previous_focus = nullptr;
      // The field's going takes its focus away: that is the way out already
      // being taken.
      if (_finishing) break;
      set_accepted(true);
      return end_edit();
    case WM_CHAR:
      if (_finishing) break;
      if (wparam == 13) {
        set_accepted(true);
        return end_edit();
      }
      if (wparam == 27) {
        set_accepted(false);
        return end_edit();
      }
      break;
    default: break;
  }
  return CallWindowProcA(previous_proc, window, message, wparam, lparam);
}

LRESULT TextLineEditorWin32::end_edit() {
  _finishing = true;
  finish();
  return 0;
}

}  // namespace pengui
