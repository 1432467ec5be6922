// The GUI framework's process-wide application object: runs and stops the
// GUI thread's run loop, decides which cursor shows when several frames ask
// for one, exchanges clipboard content, and offers file and folder dialogs.
// GUI thread only.
//
//   auto& app = nuv::ulix::Application::use_instance();
//   app.request_cursor(&link, 5, nuv::ulix::Application::CursorKind_IBEAM);
//   app.update_cursor();                  // once per GUI tick
//   nuv::ulix::Data data;
//   app.get_clipboard_data(data);         // "text/plain" when there is text
#pragma once

#include <string>
#include <vector>

#include "nuv/ulix/Data.h"

namespace nuv::ulix {

class ApplicationImpl;
class Cursor;
class CursorLink;
class FileType;

class Application {
 public:
  enum CursorKind {
    CursorKind_ARROW = 0,
    CursorKind_IBEAM = 1,
    CursorKind_ARROW_ALT = 2,  // shown as the arrow
    CursorKind_CUSTOM = 1000
  };

  static Application& use_instance();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();
  // Whether the platform offers an optional service; none here.
  virtual bool has_service(int service) const;

  // The GUI run loop until it is stopped; its result.
  bool run();
  bool stop();

  // Cursor requests, one per link: a new request replaces the link's.
  void request_cursor(CursorLink* link, int priority, int kind);
  void request_custom_cursor(CursorLink* link, int priority, Cursor* cursor);
  void remove_cursor_request(CursorLink* link);
  void show_cursor(CursorLink* link, bool visible);
  void obscure_cursor(CursorLink* link);
  // Applies the winning request (the highest priority, the latest among
  // equals) to the system cursor.
  void update_cursor();

  // Fills `data` from the system clipboard ("text/plain" when it holds text).
  void get_clipboard_data(Data& data);
  // Puts the first item's "text/plain" on the system clipboard (emptied
  // first) and keeps a copy of the data.
  void set_clipboard_data(const Data& data);

  // Dialogs; UTF-8 texts; an empty result when cancelled or failed.
  void open_file(std::string& result, const std::string& initial_folder, int unused, const std::string& title,
                 int unused2);
  void open_file_typed(std::string& result, const std::string& initial_folder, const std::vector<FileType>& types,
                       const std::string& title, int unused);
  // A cancel clears the result; without the shell's allocator it is left.
  void select_folder(std::string& result, const std::string& initial_folder, const std::string& title, int unused);
  void save_file(std::string& result, const std::string& file_name, const std::string& initial_folder,
                 const std::string& title, int unused);

  // State, for tests and diagnostics.
  size_t get_cursor_request_count() const { return _cursor_requests.size(); }
  int get_current_kind() const { return _current_kind; }
  Cursor* get_current_cursor() const { return _current_cursor; }
  bool is_cursor_shown() const { return _cursor_shown; }
  const Data& get_clipboard_copy() const { return _clipboard_copy; }
  ApplicationImpl& use_impl() { return _impl; }

 private:
  struct CursorRequest {
    CursorLink* link = nullptr;
    int priority = 0;
    int kind = CursorKind_ARROW;
    Cursor* cursor = nullptr;
    bool visible = true;
    bool obscured = false;
  };

  Application();
  void replace_request(CursorLink* link, int priority, int kind, Cursor* cursor);
  // The link's last request in list order, or null.
  CursorRequest* find_last_request(CursorLink* link);
  template <class Dialog>
  void run_modal(Dialog dialog);

  ApplicationImpl& _impl;
  Data _clipboard_copy;
  std::vector<CursorRequest> _cursor_requests;
  bool _cursor_dirty = false;
  int _current_kind = -1;
  Cursor* _current_cursor = nullptr;
  bool _cursor_shown = true;
  bool _cursor_obscured = false;
};

}  // namespace nuv::ulix
