// The editor window on Win32: a child window inside the host's editor frame,
// with its own window class, a window procedure that turns pointer input into
// the toolkit's down messages for the control root (or the capture holder),
// paints in tiles through a 128 x 128 DIB-section buffer, and a 2 ms thread
// timer that runs the window's TimerManager. It owns its rendering buffer,
// text line editor and popup-menu back end. Everything runs on the host's GUI
// thread, with the processor's rounding set to nearest inside the window
// procedure and the timer callback.
//
// The framework makes it through the window factory registered by the
// plug-in library's load hook:
//
//   static pengui::WindowWin32::Factory factory;
//   mppi::set_editor_window_factory(&factory);    // DllMain, DLL_PROCESS_ATTACH
//   ...
//   window.open(host_parent);    // create + ShowObject; close() destroys again
#pragma once

#include <windows.h>

#include <memory>

#include "mppi/EditorWindowFactory.h"
#include "pengui/TimerManager.h"
#include "pengui/WindowInterface.h"

namespace pengui {

class MenuWin32;
class RenderingBufferWin32;
class TextLineEditorWin32;

class WindowWin32 : public WindowInterface {
 public:
  // Sees every message of the window first; true consumes it.
  class MessageHookInterface {
   public:
    virtual ~MessageHookInterface() = default;
    virtual bool handle_win32_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  };

  class Factory : public mppi::EditorWindowFactoryInterface {
   public:
    // hook_ptr: a MessageHookInterface, or null.
    WindowInterface* create_window(int width, int height, void* hook_ptr) override;
  };

  static constexpr int kBufferSize = 128;
  static constexpr UINT kTimerPeriodMs = 2;

  WindowWin32(const Point& size, MessageHookInterface* hook_ptr);
  // Destroys the system window and the thread timer when they still exist
  // (the host may have destroyed its frame first, or never closed the editor).
  ~WindowWin32() override;

  int32_t handle_message(MessageInterface& msg) override;
  int32_t create(void* parent_window) override;
  void destroy() override;
  void on_resize() override;

  // True when the system's default handling is to run.
  bool process_win32_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static VOID CALLBACK timer_proc(HWND window, UINT message, UINT_PTR id, DWORD time);

  HWND get_window_handle() const { return _window_handle; }
  TimerManager& use_timer_manager() { return _timer_manager; }
  // The window class's name ("TarvelAudioPlugin" and eight hex digits).
  static const char* get_class_name();

 private:
  UINT_PTR start_thread_timer();
  int kill_thread_timer(UINT_PTR id);
  Point get_cursor_pos() const;
  void set_cursor_pos(const Point& p);
  void show_cursor();
  void hide_cursor();

  MessageHandlerInterface* find_mouse_target();
  // Mode 2: positions become movements, and the cursor goes back now and then.
  void apply_relative_mode(Point& p);
  void mouse_click(WPARAM wparam, LPARAM lparam, int32_t dbl);
  void mouse_wheel(WPARAM wparam, LPARAM lparam);
  void paint();
  void restore_focus();
  void end_text_input_on_press();

  HWND _window_handle = nullptr;
  HWND _parent_handle = nullptr;
  Point _last_cursor;
  DWORD _capture_thread = DWORD(-1);
  DWORD _capture_time = 0;
  DWORD _recentre_time = 0;
  bool _cursor_hidden = false;
  TimerManager _timer_manager;
  UINT_PTR _thread_timer = 0;
  bool _has_thread_timer = false;
  MessageHookInterface* _hook_ptr;
  std::unique_ptr<RenderingBufferWin32> _buffer_aptr;
  std::unique_ptr<TextLineEditorWin32> _text_editor_aptr;
  std::unique_ptr<MenuWin32> _menu_aptr;
};

}  // namespace pengui
