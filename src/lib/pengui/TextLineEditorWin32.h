// The text line editor on Win32: a standard one-line EDIT field, centred
// text in a font as tall as the requested rectangle, opened over the control
// as a child of the editor window. Its window procedure is replaced so that
// Enter accepts, Escape cancels and a lost focus accepts. Whichever way the
// edit ends (those, a click elsewhere, a new request, the window's stop), it
// finishes once with the text as typed: the text is read before the field
// closes, and the focus the closing field loses is no second way out. The
// field's own procedure gets its window back when it is destroyed, so that it
// frees its state. GUI thread.
//
//   pengui::TextLineEditorWin32 editor(&window);
//   editor.set_parent_window(hwnd);   // when the editor window is created
//   editor.begin(request);            // the field shows, selected and focused
#pragma once

#include <windows.h>

#include "pengui/TextLineEditorInterface.h"

namespace pengui {

class TextLineEditorWin32 : public TextLineEditorInterface {
 public:
  explicit TextLineEditorWin32(WindowInterface* window_ptr) : TextLineEditorInterface(window_ptr) {}
  // A field still open goes without delivering anything.
  ~TextLineEditorWin32() override;

  int32_t start(const TextInputRequest& msg) override;
  int32_t stop() override;

  // Gives the keyboard focus back to the window that had it before the edit.
  void restore_focus();
  void set_parent_window(HWND window) { _parent_window = window; }
  HWND get_edit_window() const { return _edit_window; }

 private:
  static LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT process_edit_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Enter, Escape or the lost focus: finish once.
  LRESULT end_edit();
  void read_text(HWND window);
  void delete_font();

  HWND _edit_window = nullptr;
  HWND _parent_window = nullptr;
  HWND _previous_focus = nullptr;
  WNDPROC _previous_proc = nullptr;
  HFONT _font = nullptr;
  bool _finishing = false;
};

}  // namespace pengui
