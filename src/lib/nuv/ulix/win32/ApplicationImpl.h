// The Windows back end of the application: the module handle, an optional
// hidden window (its class registered by `init`), the system cursor state,
// and the Win32 calls of the clipboard, the cursors and the common dialogs.
#pragma once

#include <windows.h>

#include <string>

#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Data;

class ApplicationImpl {
 public:
  static ApplicationImpl& use_instance();

  ApplicationImpl(const ApplicationImpl&) = delete;
  ApplicationImpl& operator=(const ApplicationImpl&) = delete;
  virtual ~ApplicationImpl();

  // Stores the module; makes the hidden window once.
  void init(HINSTANCE instance);
  HINSTANCE get_hinstance() const { return _instance; }
  HWND get_hwnd() const { return _hwnd; }
  void quit();

  void set_arrow_cursor();
  // 0 and 2 the arrow, 1 the I-beam; other kinds change nothing.
  void set_standard_cursor(int kind);
  void show_system_cursor();
  void hide_system_cursor();
  void obscure_system_cursor() {}
  void unobscure_system_cursor() {}
  bool is_cursor_hidden() const { return _cursor_hidden; }
  void set_cursor_position(wexa::Point position);

  bool uses_system_clipboard() const { return true; }
  void set_clipboard_data(const Data& data);
  void get_clipboard_data(Data& data);

  int begin_modal() { return 0; }
  void end_modal(int) {}
  // UTF-8 texts; the result emptied on cancel or failure.
  void open_file(std::string& result, const std::string& initial_folder, const std::string& title);
  void save_file(std::string& result, const std::string& file_name, const std::string& initial_folder,
                 const std::string& title);
  // The result left as it was when the shell's allocator is missing.
  void select_folder(std::string& result, const std::string& initial_folder, const std::string& title);

 private:
  ApplicationImpl() = default;
  static int CALLBACK folder_callback(HWND hwnd, UINT message, LPARAM lparam, LPARAM data);
  void run_file_dialog(std::string& result, const std::string& file_name, const std::string& initial_folder,
                       const std::string& title, bool save);

  HINSTANCE _instance = nullptr;
  bool _cursor_hidden = false;
  HWND _hwnd = nullptr;
};

}  // namespace nuv::ulix
