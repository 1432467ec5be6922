// The window system's shared state, for the user-group sources and for the
// groups that extend it (geometry, painting, input, menus, timers).
//
// A Window record lives in the window table from CreateWindowEx until
// DestroyWindow (or the end of its thread). A MessageQueue belongs to one
// thread; other threads only post into it or hand it sent messages. Extra
// kinds of queued input (mouse and keys, paint, timers) plug in as
// MessageSource objects, consulted after the posted messages.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel_object.h"
#include "windows.h"

namespace win32 {

// The core of every handle wait (sync.cpp), with an extra wake-up source.
DWORD wait_handles(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds, ExtraWaitSource* extra);

namespace user {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

struct Window {
  HWND handle = nullptr;
  DWORD thread_id = 0;
  std::shared_ptr<WindowClass> window_class;
  // Fields below are guarded by the window table's mutex.
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  LONG_PTR id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;  // null for top-level and message-only windows
  bool message_only = false;
  HINSTANCE instance = nullptr;
  RECT rect{};
  std::u16string title;
  std::vector<BYTE> extra;
  bool destroying = false;
};

// Answers the window, or null (last error ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<Window> find_window(HWND hwnd);
// Runs `f` on the window's fields under the table's lock; false when the
// window does not exist.
bool with_window(HWND hwnd, const std::function<void(Window&)>& f);
// Every live window of a thread.
std::vector<HWND> windows_of_thread(DWORD thread_id);
// The window's current procedure, called on the calling thread.
LRESULT call_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Forgets a thread's windows without messages (the thread has ended).
void drop_windows_of_thread(DWORD thread_id);
size_t window_count();

class MessageQueue;

// A kind of queued input besides posted messages (input, paint, timers).
class MessageSource {
 public:
  virtual ~MessageSource() = default;
  // QS_ bits of what the source holds for the queue (queue mutex held).
  virtual UINT status(MessageQueue& queue) = 0;
  // Fills `out` with the first message that passes the filter and removes it
  // when `remove` is set (queue mutex held).
  virtual bool take(MessageQueue& queue, HWND filter, UINT first, UINT last, bool remove, MSG* out) = 0;
  // Sources below 100 come before the quit message, the others after it.
  virtual int order() const = 0;
};

// A message sent from another thread, waiting for the receiver to handle it.
struct SentMessage {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;  // guarded by the sender queue's mutex
  std::shared_ptr<MessageQueue> sender;
};

class MessageQueue {
 public:
  explicit MessageQueue(DWORD thread_id) : _thread_id(thread_id) {}

  DWORD thread_id() const { return _thread_id; }
  std::mutex& mutex() { return _mutex; }

  // Appends a posted message and wakes the owner thread.
  void post(const MSG& msg);
  void post_quit(int code);
  void add_sent(const std::shared_ptr<SentMessage>& sent);
  void add_source(MessageSource* source);
  void remove_source(MessageSource* source);
  // Wakes the owner after a state change made under mutex().
  void wake_locked();
  // Marks QS_ bits as new input (under mutex()).
  void note_new_locked(UINT bits) { _changed |= bits; }

  // Owner thread only.
  std::shared_ptr<SentMessage> pop_sent();
  bool take(HWND filter, UINT first, UINT last, bool remove, MSG* out);
  UINT status_locked();
  UINT changed_locked() const { return _changed; }
  UINT take_changed(UINT mask);
  size_t posted_count();

  // Waits until `ready` holds (checked under mutex()), a handle is signalled
  // or the time-out passes; answers as WaitForMultipleObjects.
  DWORD wait(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds,
             const std::function<bool()>& ready);

  // The thread has ended: completes waiting senders.
  void close();

  DWORD last_message_time = 0;

 private:
  friend class QueueWaitSource;
  const DWORD _thread_id;
  std::mutex _mutex;
  std::deque<MSG> _posted;
  std::deque<std::shared_ptr<SentMessage>> _sent;
  std::vector<MessageSource*> _sources;
  bool _quit = false;
  int _quit_code = 0;
  UINT _changed = 0;
  bool _closed = false;
  Waiter* _waiter = nullptr;
};

// The calling thread's queue, created on demand.
std::shared_ptr<MessageQueue> current_queue();
// The calling thread's queue when it has one.
std::shared_ptr<MessageQueue> existing_current_queue();
// Another thread's queue, or null when that thread has none.
std::shared_ptr<MessageQueue> queue_of_thread(DWORD thread_id);

// True when a message passes a GetMessage/PeekMessage filter.
bool passes_filter(const MSG& msg, HWND filter, UINT first, UINT last);
// The QS_ bit of a message number.
UINT status_bit(UINT message);

// Turns key presses into characters; the keyboard group may replace it.
using KeyTranslator = bool (*)(const MSG& key, MSG* character);
void set_key_translator(KeyTranslator translator);

// Converts an ANSI text (CP_ACP) of a class or window name.
std::u16string from_ansi(LPCSTR text);
std::u16string fold_case(std::u16string_view text);

}  // namespace user
}  // namespace win32
