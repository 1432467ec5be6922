// The installer's script thread and its only bridge to the GUI thread.
//
// The install scripts run on this thread (V8Wrapper). Every script call that
// touches a widget or a dialog becomes a request event: its first item is an
// EventType, then the arguments in a fixed order; it is posted through the
// observer "nuv.pinst.Engine" to the GUI run loop, where `process_event`
// handles it. Requests that need an answer block the script thread on the
// one reply port until the GUI thread replies; the clicked widget's
// identifier arrives on that port too, while the script waits in
// `wait_signal`.
//
// Threads: the api_* request operations, notify_progress and the system
// operations run on the script thread; process_event, the handlers, signal
// and get_cur_window on the GUI thread, which alone owns the widget registry,
// the pending list, the id counter, the current window, the armed flag and
// the progress widget (no lock). Construction and destruction happen on the
// GUI thread while its loop is not processing the Engine's events.
//
//   nuv::pinst::Engine engine;        // script thread created suspended
//   engine.launch();                   // runs "bootstrap.js"
//   gui_loop.run();                    // until the script asks to quit
//   engine.detach_observer();
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "InstallSequence.h"
#include "PrivilegedOp.h"
#include "nuv/sys/ThreadBase.h"
#include "nuv/sys/ThreadSync.h"

// Kept out of this header: the script interface includes it and is built
// without RTTI, which the run-loop headers need.
namespace nuv::task {
class Event;
class Observer;
class Port;
}

namespace nuv::pinst {

class EngineListener;
class WidgetBase;
class WidgetWindow;

class Engine : public sys::ThreadBase {
 public:
  enum EventType {
    EventType_CREATE_WINDOW = 0,
    EventType_CREATE_IMAGE,
    EventType_CREATE_CLICK_ZONE,
    EventType_CREATE_SCROLL_IMAGE,
    EventType_CREATE_BUTTON,
    EventType_CREATE_FLIP_FLOP,
    EventType_CREATE_TEXT_INPUT,
    EventType_CREATE_TEXT_LABEL,
    EventType_CREATE_PROGRESS,
    EventType_SET_NEXT_FOCUS,
    EventType_SET_IMAGE,
    EventType_SET_FLIP_FLOP,
    EventType_SET_TEXT,
    EventType_GET_TEXT,
    EventType_PROGRESS_STOP_GLOWING,
    EventType_SYNCHRONIZE,
    EventType_WAIT_SIGNAL,
    EventType_RELEASE,
    EventType_DIALOG_OK,
    EventType_DIRECTORY_SELECTOR,
    EventType_AUTHORIZE,
    EventType_NOTIFY_PROGRESS,
    EventType_NBR_ELT
  };

  // How long the destructor waits for a stopped script thread before it
  // logs that it goes on waiting.
  static constexpr double kStopTimeLimit = 5.0;

  // On the GUI thread: creates the script thread suspended, attaches the
  // observer to the GUI run loop and hands this Engine to V8Wrapper.
  Engine();
  // Stops a script still running (its V8 execution ended, a wait on the
  // reply port or a sleep woken, an install cancelled or refused) and joins
  // it; a thread still alive after kStopTimeLimit is logged and waited for.
  ~Engine() override;

  // Logs "Running Engine" and resumes the script thread; 0.
  int launch();
  void detach_observer();

  // Script thread: requests (the reply, where there is one, is awaited).
  int api_gui_create_window(const std::string& title, int width, int height);
  int api_gui_create_image(const std::string& path, int x, int y);
  int api_gui_create_click_zone(int x, int y, int width, int height);
  int api_gui_create_scroll_image(const std::string& path, const std::string& scroll_path, int x, int y, int width,
                                  int height, int sb_width, int sb_sprung_x, int sb_sprung_y, int sb_sprung_w,
                                  int sb_sprung_h);
  int api_gui_create_button(const std::string& path, int x, int y);
  int api_gui_create_flip_flop(const std::string& path, int x, int y);
  int api_gui_create_text_input(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                                int sprung_height, int x, int y, int width, int height,
                                const std::string& font_name, int font_size);
  int api_gui_create_text_label(int x, int y, int width, int height, const std::string& text,
                                const std::string& font_name, int font_size);
  int api_gui_create_progress(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                              int sprung_height, int x, int y, int width, int height);
  void api_gui_set_next_focus(int id, int next_id);
  void api_gui_set_image(int id, const std::string& path);
  void api_gui_set_flip_flop(int id, bool on);
  void api_gui_set_text(int id, const std::string& text);
  std::string api_gui_get_text(int id);
  void api_gui_progress_stop_glowing(int id);
  void api_gui_synchronize();
  int api_gui_wait_signal();
  void api_gui_release(int id);
  void api_sys_dialog_ok(const std::string& title, const std::string& message, const std::string& ok);
  int req_authorize();
  void notify_progress(float fraction);

  // Script thread: operations that need no widget.
  void api_console_log(const std::string& text);
  void api_console_error(const std::string& text);
  void api_console_warning(const std::string& text);
  void api_sys_sleep(double seconds);
  bool api_sys_win_is_system_64_bit();
  std::string api_sys_win_get_64_bit_program_files_path();
  std::string api_sys_win_get_32_bit_program_files_path();
  bool api_sys_check_dir_path(const std::string& path);
  int api_sys_win_read_reg_key(bool user, const std::string& manufacturer, const std::string& product,
                               const std::string& path, const std::string& name, std::string& value);
  int api_sys_win_write_reg_key(bool user, const std::string& manufacturer, const std::string& product,
                                const std::string& path, const std::string& name, const std::string& value);
  int api_sys_win_create_shortcut(std::string path, std::string target, std::string work_dir,
                                  std::string arguments);
  // 0 chosen (path updated), 1 cancelled, negative on failure.
  int api_sys_directory_selector(const std::string& title, std::string& path);
  int api_execute_js(const std::string& url);

  // GUI thread.
  void signal(WidgetBase& widget);
  WidgetWindow* get_cur_window() const { return _cur_window; }
  // Whether a wait_signal request waits for a click.
  bool is_signal_armed() const { return _signal_armed != 0; }
  // The registered widget, or null.
  WidgetBase* find_widget(int id) const;
  // The one listener told of synchronisations, armed waits and progress
  // (not owned; null: none). Set and cleared while the Engine's events are
  // not handled; returns once a progress call the script thread is making
  // to the listener has returned.
  void set_listener(EngineListener* listener);
  // How the user reads and types a folder where that differs from the
  // system's own form (a Linux path outside the emulated world): a text
  // input shows `for_user` of what the script sets and gives the script
  // `from_user` of what it holds, so every later step sees one form. Unset:
  // the text as it is. Set before the loop handles the Engine's requests.
  // `chosen` is told each folder the scripts substitute into the described
  // paths (under the substitution's pattern): the folder the user chose,
  // below which the system may keep the install's writes from leaving it.
  struct UserPaths {
    std::function<std::string(const std::string&)> for_user;
    std::function<std::string(const std::string&)> from_user;
    std::function<void(const std::string& pattern, const std::string& folder)> chosen;
  };
  void set_user_paths(UserPaths paths) { _user_paths = std::move(paths); }
  void folder_chosen(const std::string& pattern, const std::string& folder) const {
    if (_user_paths.chosen) _user_paths.chosen(pattern, folder);
  }
  // A path of the system as the user reads it (`for_user`; unset: as it is).
  std::string path_for_user(const std::string& path) const {
    return _user_paths.for_user ? _user_paths.for_user(path) : path;
  }

  PrivilegedOp& use_privileged_op() { return _privileged_op; }
  InstallSequence& use_install_sequence() { return _install_sequence; }
  int make_id() { return ++_id_counter; }

  // Whether the script has ended with an error: 1 an entry script that was
  // missing, did not compile or threw; 2 after nuv.console.error; else 0.
  int get_exit_code() const { return _exit_code.load(); }
  // What the last api_sys_sleep asked for, in milliseconds.
  unsigned get_last_sleep_ms() const { return _last_sleep_ms.load(); }

  // 2 "rsrc://", 1 "file://", else 0 (rest then empty).
  static std::pair<int, std::string> split_url(const std::string& url);
  // 0 with the bytes, -1 on any failure.
  static int load_url(std::vector<char>& data, const std::string& url);

 protected:
  void run() override;

 private:
  // The script has ended with this exit code (the worst one stays).
  void note_exit_code(int code);
  void boot();

  // Script thread: posts a request; the reply variant waits for the answer
  // and answers false when the Engine is being stopped.
  void post_request(task::Event& event);
  bool request_reply(task::Event& event, task::Event& reply);
  // A request answered with an id; 0 when the Engine is being stopped.
  int request_id(task::Event& event);

  // GUI thread.
  int process_event(task::Event& event);
  void register_widget(int id, WidgetBase* widget);
  void reply_id(int id);
  void reply_empty(const char* name);
  void handle_create(EventType type, task::Event& event);
  void handle_set_next_focus(task::Event& event);
  void handle_set_image(task::Event& event);
  void handle_set_flip_flop(task::Event& event);
  void handle_set_text(task::Event& event);
  void handle_get_text(task::Event& event);
  void handle_stop_glowing(task::Event& event);
  void handle_synchronize(task::Event& event);
  void handle_wait_signal(task::Event& event);
  void handle_release(task::Event& event);
  void handle_dialog_ok(task::Event& event);
  void handle_directory_selector(task::Event& event);
  void handle_authorize(task::Event& event);
  void handle_notify_progress(task::Event& event);

  std::unique_ptr<task::Observer> _observer_aptr;  // "nuv.pinst.Engine"
  std::unique_ptr<task::Port> _reply_port_aptr;
  std::map<int, WidgetBase*> _widget_map;
  int _id_counter = 0;
  WidgetWindow* _cur_window = nullptr;
  int _signal_armed = 0;
  PrivilegedOp _privileged_op;
  std::list<std::pair<int, int>> _pending_list;  // (0 show | 1 delete, id)
  int _progress_widget = 0;
  InstallSequence _install_sequence;
  EngineListener* _listener = nullptr;
  UserPaths _user_paths;
  // Taken by set_listener and around the script thread's call to the
  // listener; the GUI thread's own reads need none.
  std::mutex _listener_mutex;

  std::atomic<bool> _stopping{false};
  sys::ThreadSync _stop_sync;  // cuts a sleep short when the Engine goes
  std::atomic<int> _exit_code{0};
  std::atomic<unsigned> _last_sleep_ms{0};
  std::atomic<bool> _script_done{false};  // the entry script has returned
  bool _launched = false;
};

}  // namespace nuv::pinst
