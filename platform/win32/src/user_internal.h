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
#include <optional>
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

class FrameBuffer;
class Presenter;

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
  RECT rect{};  // the client area: in the parent's client coordinates, on the screen for top windows
  // Top-level windows: the frame's thickness on each side (left, top, right,
  // bottom), as fixed at creation, SetMenu and SWP_FRAMECHANGED; the window
  // rectangle is `rect` grown by it.
  RECT frame_insets{};
  HMENU menu = nullptr;  // the menu bar of a top-level window
  std::u16string title;
  std::vector<BYTE> extra;
  bool destroying = false;
  bool unicode = true;  // created through the wide entry: its texts are UTF-16
  // Painting: the bounding box of what was invalidated since the last
  // BeginPaint (client coordinates), and whether it asks for an erase.
  bool update_pending = false;
  bool erase_pending = false;
  RECT update{};
  // Top windows only: their pixels and what shows them outside the process.
  std::shared_ptr<FrameBuffer> frame;
  std::shared_ptr<Presenter> presenter;
  uintptr_t foreign_parent = 0;  // the host's window an embedded window lives in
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

// Order values of the message sources (see MessageSource::order).
constexpr int kPaintSourceOrder = 100;
constexpr int kTimerSourceOrder = 110;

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
  // Milliseconds until the source will hold a message without new input
  // (a timer coming due), or -1 (queue mutex held).
  virtual int64_t due_in_ms(MessageQueue&) { return -1; }
};

// A message sent from another thread, waiting for the receiver to handle it.
struct SentMessage {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;  // guarded by the sender queue's mutex
  std::shared_ptr<MessageQueue> sender;
};

// The input queue's marker of a queued call (MessageQueue::post_input_call),
// a number of the system's own range that no message has.
constexpr UINT kQueuedCallMessage = 0x03FE;

class MessageQueue {
 public:
  explicit MessageQueue(DWORD thread_id) : _thread_id(thread_id) {}

  DWORD thread_id() const { return _thread_id; }
  std::mutex& mutex() { return _mutex; }

  // Appends a posted message and wakes the owner thread.
  void post(const MSG& msg);
  // Appends mouse or keyboard input: retrieved after the posted messages, so
  // that a character TranslateMessage posts comes before the key's release.
  void post_input(const MSG& msg);
  // Queues a call behind the input queued so far: the owner thread runs it
  // once the input before it has been retrieved, before the input after it,
  // in place of a message (the application never sees it).
  void post_input_call(std::function<void()> call);
  void post_quit(int code);
  void add_sent(const std::shared_ptr<SentMessage>& sent);
  void add_source(MessageSource* source);
  void remove_source(MessageSource* source);
  // The queue's own source of that order, made by `make` at first use; it
  // lives as long as the queue.
  MessageSource* owned_source(int order, const std::function<std::shared_ptr<MessageSource>()>& make);
  // How long a wait for input may last before a source comes due (INFINITE
  // when none will); owner thread.
  DWORD wait_limit_ms();
  // Wakes the owner after a state change made under mutex().
  void wake_locked();
  // Marks QS_ bits as new input (under mutex()).
  void note_new_locked(UINT bits) { _changed |= bits; }

  // Owner thread only.
  std::shared_ptr<SentMessage> pop_sent();
  // A queued call that has come due answers as kQueuedCallMessage, taken
  // whatever the filter and `remove`: run_taken_calls() runs it.
  bool take(HWND filter, UINT first, UINT last, bool remove, MSG* out);
  void run_taken_calls();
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
  std::deque<MSG> _input;
  std::deque<std::function<void()>> _calls;  // one for each call marker in _input, in order
  std::deque<std::function<void()>> _taken_calls;
  std::deque<std::shared_ptr<SentMessage>> _sent;
  std::vector<MessageSource*> _sources;
  std::vector<std::shared_ptr<MessageSource>> _owned_sources;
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

// Called at the start of every PeekMessage and GetMessage and while a
// thread waits for messages: the X11 presenter reads its events here.
using PumpHook = void (*)();
void set_pump_hook(PumpHook hook);
void run_pump_hook();
// True while some presenter needs the pump called during waits.
bool pump_hook_needs_polling();

// Window tree helpers (user_geometry.cpp). Windows of this module only.
std::vector<HWND> children_of(HWND parent);  // in creation order
HWND top_window_of(HWND hwnd);               // the window itself when it is top
bool is_top_window(const Window& window);
// Offset of the window's client origin inside its top window's frame.
POINT offset_in_top(HWND hwnd);
// Screen position of a top window's client origin.
POINT screen_origin_of_top(HWND top);
SIZE client_size_of(HWND hwnd);
// The part of the window's client area (client coordinates) that its
// ancestors let show; empty when it or an ancestor is hidden.
RECT visible_client_rect(HWND hwnd);
// The deepest visible window under a screen point, or null.
HWND window_from_screen_point(POINT screen);
bool is_visible_chain(HWND hwnd);

// Painting (user_paint.cpp).
void invalidate_client(HWND hwnd, const RECT* rect, bool erase);
// The thread's paint source (posting nothing: WM_PAINT is made on demand).
void ensure_paint_source(MessageQueue& queue);
// A window is gone: forget its timers, paint, capture, focus.
void forget_window_state(HWND hwnd);
void drop_timers_of_window(HWND hwnd);
// Focus and capture hooks for destruction (user_input.cpp).
void on_window_destroying(HWND hwnd);

// Input as the pointer, buttons, wheel and keyboard give it (user_input.cpp):
// the test API, the embedding host and the X11 presenter all come here.
// Buttons: 0 left, 1 right, 2 middle. Screen coordinates.
void inject_pointer_move(POINT screen);
// `made_ms`: when the press was made, in the display's milliseconds, where
// it comes from a display. A double click is told by those where both
// presses carry them, as Windows tells it by the input's own time, so a
// thread that reads the second press late still hears a double click.
void inject_button(int button, bool down, std::optional<uint32_t> made_ms = std::nullopt);
// `extra_flags`: MK_ flags the turn adds (MK_SHIFT for a horizontal wheel).
void inject_wheel(int delta, WPARAM extra_flags = 0);
// A key press and release for the focused window; `character` rides a
// VK_PACKET press when vk is 0.
void inject_key(UINT vk, char16_t character);
void set_modifier_key(UINT vk, bool down);  // VK_SHIFT, VK_CONTROL
POINT cursor_position();
// Queues a message as input (after the posted messages), for the window's thread.
void post_input_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The pointer moved without input (a presenter's own pointer): no message.
void note_cursor_position(POINT screen);
int cursor_show_count();
// Another program took the mouse capture: the holder hears WM_CAPTURECHANGED.
void cancel_capture();
// The window with the keyboard focus, whichever thread it belongs to.
HWND focus_window();
// The pointer left the program's windows for `screen` (a display's pointer):
// no move message, but a tracked window hears WM_MOUSELEAVE.
void pointer_left(POINT screen);

// Desktop (user_desktop.cpp): the frame a top-level window of that style
// has, as AdjustWindowRectEx grows a rectangle (all four values positive);
// none for children, message-only and embedded windows.
RECT frame_insets_for(DWORD style, DWORD ex_style, bool menu);
RECT frame_insets_of(const Window& window);
// The pointer moved: a window that tracks the mouse and no longer has it
// under the pointer hears WM_MOUSELEAVE.
void check_mouse_leave(POINT screen, bool outside_every_window = false);
// Makes `window` the active and foreground window with WA_ACTIVE or
// WA_CLICKACTIVE as `state`; answers the window that was active before.
HWND activate(HWND window, int state);
// A display gave the top-level window the focus: it becomes the active
// window as a click would make it.
void activate_from_display(HWND top);
// The focus went to another program: the active window is deactivated,
// every top-level window hears WM_ACTIVATEAPP (FALSE), the focus goes.
void application_left();
// An editor embedded in a host's window took a click or the keyboard: on
// Windows that activates the host's top-level window it lies in, so the
// foreground window is that editor's until another window takes input, and
// the boxes an editor opens over the foreground window open over it.
void embedded_took_input(HWND top);
// A window is being destroyed: forget it as active, foreground or tracked window.
void forget_desktop_state(HWND hwnd);
void note_menu_bar_drawn(HWND hwnd);

// The picture of an icon or cursor that CreateIconIndirect made: ARGB words
// (straight alpha), rows top to bottom; false for another handle.
struct IconImage {
  int width = 0;
  int height = 0;
  POINT hot{0, 0};
  std::vector<uint32_t> argb;
};
bool icon_image(HICON icon, IconImage* image);

// Registers the system's own class of that folded name ("edit"); false when
// there is none.
bool register_system_class(std::u16string_view folded_name);

// Converts an ANSI text (CP_ACP) of a class or window name.
std::u16string from_ansi(LPCSTR text);
std::u16string fold_case(std::u16string_view text);

}  // namespace user
}  // namespace win32
