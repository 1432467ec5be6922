// Per-thread message queues: posting, sending, retrieving, waiting.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "keyboard_internal.h"
#include "stand_in.h"
#include "user_internal.h"

namespace win32::user {
namespace {

// Maps each thread id to its queue; lookups from any thread go through the mutex.
struct QueueTable {
  std::mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

QueueTable& queue_table() {
  static QueueTable* table = new QueueTable;  // outlives every thread's exit
  return *table;
}

// Removes the thread's queue and windows when the thread ends.
struct QueueOwner {
  std::shared_ptr<MessageQueue> queue;
  // The table entry is erased only if it still maps to this queue. Windows are dropped before
  // close, and close releases every sender still waiting on this thread.
  ~QueueOwner() {
    if (!queue) return;
    {
      auto& table = queue_table();
      std::lock_guard<std::mutex> lock(table.mutex);
      auto it = table.queues.find(queue->thread_id());
      if (it != table.queues.end() && it->second == queue) table.queues.erase(it);
    }
    drop_windows_of_thread(queue->thread_id());
    queue->close();
  }
};

// Destroyed at thread exit, which runs QueueOwner's cleanup for the ending thread.
thread_local QueueOwner t_queue;

// Injected text arrives as VK_PACKET with its character in the high word;
// every other key goes through the keyboard group's US layout.
bool default_key_translator(const MSG& key, MSG* character) {
  // For example, a VK_PACKET key with lParam 0x00410001 becomes a character message with wParam
  // 0x41. WM_SYSKEYDOWN gives WM_SYSCHAR; any other key message gives WM_CHAR.
  if (static_cast<UINT>(key.wParam) == VK_PACKET) {
    *character = key;
    character->message = key.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    character->wParam = static_cast<WPARAM>((static_cast<uint64_t>(key.lParam) >> 16) & 0xFFFF);
    return true;
  }
  return translate_key_message(key, character);
}

// Atomics, so any thread can swap the translator or hook while other threads pump messages.
std::atomic<KeyTranslator> g_key_translator{default_key_translator};
std::atomic<PumpHook> g_pump_hook{nullptr};
// Set to 1 when a hook is installed and never reset in this file.
std::atomic<int> g_polling{0};

// Stamps the current tick count; all other fields, the point included, are zero.
MSG make_msg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = GetTickCount();
  return msg;
}

}  // namespace

// Adapts a queue and a readiness test to the kernel wait.
class QueueWaitSource final : public ExtraWaitSource {
 public:
  // _ready is a reference, so the std::function must outlive this source; wait() passes its own
  // argument, which lasts for the call. Both methods run with the queue mutex held, so the
  // predicates may use the _locked accessors but must not lock the mutex again.
  QueueWaitSource(MessageQueue& queue, const std::function<bool()>& ready) : _queue(queue), _ready(ready) {}
  bool ready() override {
    std::lock_guard<std::mutex> lock(_queue._mutex);
    return _ready();
  }
  void set_waiter(Waiter* waiter) override {
    std::lock_guard<std::mutex> lock(_queue._mutex);
    _queue._waiter = waiter;
  }

 private:
  MessageQueue& _queue;
  const std::function<bool()>& _ready;
};

// The caller holds the queue mutex. With no waiter registered, nothing happens.
void MessageQueue::wake_locked() {
  if (_waiter) _waiter->wake();
}

void MessageQueue::post(const MSG& msg) {
  std::lock_guard<std::mutex> lock(_mutex);
  _posted.push_back(msg);
  _changed |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  wake_locked();
}

void MessageQueue::post_input(const MSG& msg) {
  std::lock_guard<std::mutex> lock(_mutex);
  _input.push_back(msg);
  _changed |= status_bit(msg.message);
  wake_locked();
}

// The marker with a null window and the stored call line up in order, so the marker at the front
// of _input always belongs to _calls.front().
void MessageQueue::post_input_call(std::function<void()> call) {
  std::lock_guard<std::mutex> lock(_mutex);
  MSG marker{};
  marker.message = kQueuedCallMessage;
  _input.push_back(marker);
  _calls.push_back(std::move(call));
  _changed |= status_bit(marker.message);
  wake_locked();
}

// Due calls are swapped out and run without the lock, so a call may post to this same queue.
void MessageQueue::run_taken_calls() {
  std::deque<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    due.swap(_taken_calls);
  }
  for (auto& call : due) call();
}

// Quit is a flag, not a queue entry: repeated calls keep the last code and still deliver one
// WM_QUIT.
void MessageQueue::post_quit(int code) {
  std::lock_guard<std::mutex> lock(_mutex);
  _quit = true;
  _quit_code = code;
  _changed |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  wake_locked();
}

// Once the queue is closed, a send is completed at once with its result left unset, and the sender
// is woken.
void MessageQueue::add_sent(const std::shared_ptr<SentMessage>& sent) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_closed) {
      _sent.push_back(sent);
      _changed |= QS_SENDMESSAGE;
      wake_locked();
      return;
    }
  }
  // The receiving thread has ended: the send completes with 0.
  std::lock_guard<std::mutex> sender_lock(sent->sender->_mutex);
  sent->done = true;
  sent->sender->wake_locked();
}

// The queue does not own the source. stable_sort keeps sources of equal order in insertion order.
void MessageQueue::add_source(MessageSource* source) {
  std::lock_guard<std::mutex> lock(_mutex);
  _sources.push_back(source);
  std::stable_sort(_sources.begin(), _sources.end(),
                   [](MessageSource* a, MessageSource* b) { return a->order() < b->order(); });
  wake_locked();
}

// Returns the owned source with this order if there is one; otherwise it makes one, keeps
// ownership and registers it.
MessageSource* MessageQueue::owned_source(int order, const std::function<std::shared_ptr<MessageSource>()>& make) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& owned : _owned_sources)
      if (owned->order() == order) return owned.get();
  }
  std::shared_ptr<MessageSource> made = make();
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _owned_sources.push_back(made);
  }
  add_source(made.get());
  return made.get();
}

// The limit is the nearest due time among sources, capped at 50 ms, and at 10 ms while a pump hook
// polls. For example, a timer due in 120 ms gives 50. With nothing due the wait is INFINITE, or 10
// ms under polling.
DWORD MessageQueue::wait_limit_ms() {
  int64_t limit = -1;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (MessageSource* source : _sources) {
      int64_t due = source->due_in_ms(*this);
      if (due >= 0 && (limit < 0 || due < limit)) limit = due;
    }
  }
  // The clock may be moved by a test while this thread waits: look again soon.
  if (limit > 50) limit = 50;
  if (pump_hook_needs_polling() && (limit < 0 || limit > 10)) limit = 10;
  return limit < 0 ? INFINITE : static_cast<DWORD>(limit);
}

void MessageQueue::remove_source(MessageSource* source) {
  std::lock_guard<std::mutex> lock(_mutex);
  _sources.erase(std::remove(_sources.begin(), _sources.end(), source), _sources.end());
}

std::shared_ptr<SentMessage> MessageQueue::pop_sent() {
  std::lock_guard<std::mutex> lock(_mutex);
  if (_sent.empty()) return nullptr;
  auto sent = _sent.front();
  _sent.pop_front();
  return sent;
}

// Order of search: posted messages, input, sources with order below 100, WM_QUIT, then the
// remaining sources. A message the filter rejects stays where it is, and later ones can still be
// taken.
bool MessageQueue::take(HWND filter, UINT first, UINT last, bool remove, MSG* out) {
  std::lock_guard<std::mutex> lock(_mutex);
  for (auto it = _posted.begin(); it != _posted.end();) {
    // Messages of a window destroyed meanwhile are dropped unseen.
    if (it->hwnd && !IsWindow(it->hwnd)) {
      it = _posted.erase(it);
      continue;
    }
    if (!passes_filter(*it, filter, first, last)) {
      ++it;
      continue;
    }
    *out = *it;
    // With remove false, the message is copied out and left queued.
    if (remove) _posted.erase(it);
    return true;
  }
  for (auto it = _input.begin(); it != _input.end();) {
    if (it->hwnd && !IsWindow(it->hwnd)) {
      it = _input.erase(it);
      continue;
    }
    // A call marker is checked before the filter and is always removed, even when remove is false,
    // so it runs at most once.
    if (it->message == kQueuedCallMessage && !it->hwnd) {
      // Due once every input before it has been retrieved; a filtered
      // retrieval passes over it as over other windows' input.
      if (it != _input.begin()) {
        ++it;
        continue;
      }
      // The call moves to _taken_calls, to be run by the caller after the lock is released.
      _taken_calls.push_back(std::move(_calls.front()));
      _calls.pop_front();
      *out = *it;
      _input.erase(it);
      return true;
    }
    if (!passes_filter(*it, filter, first, last)) {
      ++it;
      continue;
    }
    *out = *it;
    if (remove) _input.erase(it);
    return true;
  }
  size_t i = 0;
  for (; i < _sources.size() && _sources[i]->order() < 100; ++i)
    if (_sources[i]->take(*this, filter, first, last, remove, out)) return true;
  if (_quit) {
    MSG quit = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(_quit_code), 0);
    // WM_QUIT ignores the window filter, so only the message range can hold it back.
    if (passes_filter(quit, nullptr, first, last)) {
      *out = quit;
      if (remove) _quit = false;
      return true;
    }
  }
  for (; i < _sources.size(); ++i)
    if (_sources[i]->take(*this, filter, first, last, remove, out)) return true;
  return false;
}

// Reflects everything currently queued, old or new, unlike _changed, which holds only what arrived
// since the last take_changed.
UINT MessageQueue::status_locked() {
  UINT bits = 0;
  if (!_posted.empty() || _quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (const MSG& msg : _input) bits |= status_bit(msg.message);
  if (!_sent.empty()) bits |= QS_SENDMESSAGE;
  for (MessageSource* source : _sources) bits |= source->status(*this);
  return bits;
}

// Returns the masked bits and clears only those; bits outside the mask stay for later callers.
UINT MessageQueue::take_changed(UINT mask) {
  std::lock_guard<std::mutex> lock(_mutex);
  UINT bits = _changed & mask;
  _changed &= ~mask;
  return bits;
}

size_t MessageQueue::posted_count() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _posted.size();
}

DWORD MessageQueue::wait(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds,
                         const std::function<bool()>& ready) {
  QueueWaitSource source(*this, ready);
  return wait_handles(count, handles, wait_all, milliseconds, &source);
}

// After _closed is set, add_sent completes new sends at once. Sends already queued are released
// without a result.
void MessageQueue::close() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _closed = true;
    pending.swap(_sent);
  }
  for (auto& sent : pending) {
    std::lock_guard<std::mutex> lock(sent->sender->_mutex);
    sent->done = true;
    sent->sender->wake_locked();
  }
}

// Made on first use and registered under the thread id, replacing any earlier entry with that id.
std::shared_ptr<MessageQueue> current_queue() {
  if (t_queue.queue) return t_queue.queue;
  auto queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
  {
    auto& table = queue_table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.queues[queue->thread_id()] = queue;
  }
  t_queue.queue = queue;
  return queue;
}

// Never creates a queue; null for a thread that has not used one.
std::shared_ptr<MessageQueue> existing_current_queue() { return t_queue.queue; }

std::shared_ptr<MessageQueue> queue_of_thread(DWORD thread_id) {
  auto& table = queue_table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.queues.find(thread_id);
  return it == table.queues.end() ? nullptr : it->second;
}

// A range of 0 to 0 accepts every message. When first is greater than last, the range wraps: with
// first 0x200 and last 0x100, 0x050 passes and 0x150 fails. A filter of -1 accepts only messages
// without a window.
bool passes_filter(const MSG& msg, HWND filter, UINT first, UINT last) {
  if (first != 0 || last != 0) {
    if (first <= last ? (msg.message < first || msg.message > last) : (msg.message < first && msg.message > last))
      return false;
  }
  if (msg.message == WM_QUIT || !filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return msg.hwnd == nullptr;
  return msg.hwnd == filter;
}

// WM_MOUSEMOVE is tested before the mouse range because it is the range's first message. Anything
// unlisted counts as posted.
UINT status_bit(UINT message) {
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
  if (message == WM_PAINT) return QS_PAINT;
  if (message == WM_TIMER) return QS_TIMER;
  return QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

// A null translator restores the default.
void set_key_translator(KeyTranslator translator) {
  g_key_translator.store(translator ? translator : default_key_translator);
}

void set_pump_hook(PumpHook hook) {
  g_pump_hook.store(hook);
  // Polling stops once the hook is cleared, because pump_hook_needs_polling also checks for a
  // hook.
  if (hook) g_polling.store(1);
}

void run_pump_hook() {
  if (PumpHook hook = g_pump_hook.load()) hook();
}

bool pump_hook_needs_polling() { return g_polling.load() != 0 && g_pump_hook.load() != nullptr; }

}  // namespace win32::user
using namespace win32;
using namespace win32::user;

namespace {

// Handles the messages other threads sent to this one.
void handle_sent_messages(MessageQueue& queue) {
  // Runs the window procedure on this, the receiving, thread. The result is stored under the
  // sender's mutex, and the sender is then woken.
  while (auto sent = queue.pop_sent()) {
    LRESULT result = call_window_proc(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
    std::lock_guard<std::mutex> lock(sent->sender->mutex());
    sent->result = result;
    sent->done = true;
    sent->sender->wake_locked();
  }
}

bool valid_filter(HWND filter) {
  if (!filter || filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return true;
  return find_window(filter) != nullptr;
}

// Unlike get_message, the filter window is not validated. Clearing the changed bits means a later
// MsgWaitForMultipleObjects without MWMO_INPUTAVAILABLE waits for newer input.
BOOL peek_message(LPMSG msg, HWND filter, UINT first, UINT last, UINT flags) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto queue = current_queue();
  run_pump_hook();
  handle_sent_messages(*queue);
  queue->take_changed(QS_ALLINPUT);
  for (;;) {
    if (!queue->take(filter, first, last, (flags & PM_REMOVE) != 0, msg)) return FALSE;
    // A queued-call marker is never returned: its call runs, and the next message is looked for.
    if (msg->message != kQueuedCallMessage || msg->hwnd) break;
    queue->run_taken_calls();
  }
  queue->last_message_time = msg->time;
  // Key state is noted only for messages actually removed.
  if (flags & PM_REMOVE) note_key_message(*msg);
  return TRUE;
}

// Returns -1 for a null msg or an unknown filter window, FALSE for WM_QUIT, and TRUE otherwise.
BOOL get_message(LPMSG msg, HWND filter, UINT first, UINT last) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!valid_filter(filter)) return -1;
  auto queue = current_queue();
  MessageQueue* q = queue.get();
  // Messages the filter excludes stay queued: wait for newer arrivals. A
  // message sent between handling the sent ones and clearing the changed bits
  // has lost its bit, so the wait also looks at what is still there to handle.
  std::function<bool()> ready = [&] {
    return (q->changed_locked() & QS_ALLINPUT) != 0 || (q->status_locked() & QS_SENDMESSAGE) != 0;
  };
  for (;;) {
    run_pump_hook();
    handle_sent_messages(*q);
    q->take_changed(QS_ALLINPUT);
    if (q->take(filter, first, last, true, msg)) {
      if (msg->message != kQueuedCallMessage || msg->hwnd) break;
      q->run_taken_calls();
      continue;
    }
    // The bounded wait makes timers and polling hooks get checked again even when nothing wakes
    // the thread.
    q->wait(0, nullptr, false, q->wait_limit_ms(), ready);
  }
  q->last_message_time = msg->time;
  note_key_message(*msg);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Posts into a thread's queue; `error` when the thread has none.
BOOL post_to_thread(DWORD thread_id, const MSG& msg, DWORD error) {
  auto queue = queue_of_thread(thread_id);
  if (!queue) {
    SetLastError(error);
    return FALSE;
  }
  queue->post(msg);
  return TRUE;
}

BOOL post_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (injected_failure("PostMessage")) return FALSE;
  // A null window posts a thread message to the caller's own queue.
  if (!hwnd) {
    current_queue()->post(make_msg(nullptr, message, wparam, lparam));
    return TRUE;
  }
  if (hwnd == HWND_BROADCAST) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto window = find_window(hwnd);
  if (!window) return FALSE;
  // Fails with ERROR_INVALID_WINDOW_HANDLE when the window's thread has no queue.
  return post_to_thread(window->thread_id, make_msg(hwnd, message, wparam, lparam), ERROR_INVALID_WINDOW_HANDLE);
}

BOOL post_thread_message(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (injected_failure("PostThreadMessage")) return FALSE;
  return post_to_thread(thread_id, make_msg(nullptr, message, wparam, lparam), ERROR_INVALID_THREAD_ID);
}

// An unknown window returns 0. A window of the calling thread has its procedure called directly,
// bypassing the queue.
LRESULT send_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto window = find_window(hwnd);
  if (!window) return 0;
  if (window->thread_id == GetCurrentThreadId()) return call_window_proc(hwnd, message, wparam, lparam);
  auto target = queue_of_thread(window->thread_id);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto own = current_queue();
  auto sent = std::make_shared<SentMessage>();
  sent->msg = make_msg(hwnd, message, wparam, lparam);
  sent->sender = own;
  target->add_sent(sent);
  MessageQueue* q = own.get();
  SentMessage* s = sent.get();
  // The wait ends when the reply is done or another thread's send arrives here.
  std::function<bool()> ready = [&] { return s->done || (q->status_locked() & QS_SENDMESSAGE) != 0; };
  for (;;) {
    // Messages sent to this thread meanwhile are handled, so two threads
    // sending to each other do not block for ever.
    handle_sent_messages(*q);
    {
      std::lock_guard<std::mutex> lock(q->mutex());
      // done is read under this queue's mutex, the same mutex handle_sent_messages writes it
      // under.
      if (s->done) return s->result;
    }
    q->wait(0, nullptr, false, INFINITE, ready);
  }
}

// Text messages between a caller and a window of different character forms
// are converted, as Windows does for its ANSI and wide entries.
LRESULT send_text_aware(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool ansi_caller) {
  // Only these three messages are converted; all others pass through unchanged.
  if (message != WM_SETTEXT && message != WM_GETTEXT && message != WM_GETTEXTLENGTH)
    return send_message(hwnd, message, wparam, lparam);
  bool unicode_window = true;
  if (!with_window(hwnd, [&](Window& w) { unicode_window = w.unicode; })) return 0;
  // Caller and window use the same character form, so nothing needs converting.
  if (unicode_window != ansi_caller) return send_message(hwnd, message, wparam, lparam);
  if (message == WM_SETTEXT) {
    if (ansi_caller) {
      std::u16string wide = from_ansi(reinterpret_cast<LPCSTR>(lparam));
      // The converted string lives until the send returns.
      return send_message(hwnd, message, wparam, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    std::u16string_view wide = lparam ? std::u16string_view(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string_view();
    // The first call measures and the second fills. With an explicit length no terminator is
    // written, so c_str supplies one.
    std::string narrow(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                               nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
    return send_message(hwnd, message, wparam, reinterpret_cast<LPARAM>(narrow.c_str()));
  }
  // Read the whole text in the window's form, then convert for the caller.
  LRESULT length = send_message(hwnd, WM_GETTEXTLENGTH, 0, 0);
  // A negative length is treated as empty text.
  if (length < 0) length = 0;
  std::u16string wide;
  std::string narrow;
  if (unicode_window) {
    // One extra slot for the terminator. got is the count of characters actually copied.
    wide.assign(static_cast<size_t>(length) + 1, u'\0');
    LRESULT got = send_message(hwnd, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    narrow.assign(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                          nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
  } else {
    narrow.assign(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = send_message(hwnd, WM_GETTEXT, narrow.size(), reinterpret_cast<LPARAM>(narrow.data()));
    narrow.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    wide = from_ansi(narrow.c_str());
  }
  // The length is returned in the caller's form, which can differ from the window's count.
  if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(ansi_caller ? narrow.size() : wide.size());
  if (wparam == 0 || !lparam) return 0;
  if (ansi_caller) {
    // Truncation keeps room for the terminator: a buffer of 5 with 10 characters of text copies 4,
    // terminates, and returns 4.
    size_t n = std::min<size_t>(narrow.size(), wparam - 1);
    std::memcpy(reinterpret_cast<char*>(lparam), narrow.data(), n);
    reinterpret_cast<char*>(lparam)[n] = 0;
    return static_cast<LRESULT>(n);
  }
  size_t n = std::min<size_t>(wide.size(), wparam - 1);
  std::memcpy(reinterpret_cast<WCHAR*>(lparam), wide.data(), n * sizeof(WCHAR));
  reinterpret_cast<WCHAR*>(lparam)[n] = 0;
  return static_cast<LRESULT>(n);
}

DWORD msg_wait(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD mask, DWORD flags) {
  // One wait slot is kept for the queue, so the handle count must stay below MAXIMUM_WAIT_OBJECTS.
  if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (injected_failure("MsgWaitForMultipleObjects")) return WAIT_FAILED;
  auto queue = current_queue();
  MessageQueue* q = queue.get();
  // Without MWMO_INPUTAVAILABLE only input that arrived since the thread last
  // looked at its queue ends the wait, as on Windows.
  const bool available = (flags & MWMO_INPUTAVAILABLE) != 0;
  std::function<bool()> ready = [&] { return ((available ? q->status_locked() : q->changed_locked()) & mask) != 0; };
  DWORD result = q->wait(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds, ready);
  // Only a wake caused by the queue consumes the masked changed bits.
  if (result == WAIT_OBJECT_0 + count) q->take_changed(mask);
  return result;
}

}  // namespace

extern "C" {

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  return peek_message(msg, hwnd, first, last, flags);
}
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  // A and W forms behave alike, because no message text is converted here.
  return peek_message(msg, hwnd, first, last, flags);
}
BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) { return get_message(msg, hwnd, first, last); }
BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) { return get_message(msg, hwnd, first, last); }

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return post_message(hwnd, message, wparam, lparam);
}
BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return post_message(hwnd, message, wparam, lparam);
}
BOOL WINAPI PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  return post_thread_message(thread_id, message, wparam, lparam);
}
BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  return post_thread_message(thread_id, message, wparam, lparam);
}
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return send_text_aware(hwnd, message, wparam, lparam, false);
}
LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return send_text_aware(hwnd, message, wparam, lparam, true);
}

void WINAPI PostQuitMessage(int code) { current_queue()->post_quit(code); }

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  // Returns TRUE for any key-down, even when no character results. A character is posted to the
  // calling thread's queue.
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  MSG character{};
  if (g_key_translator.load()(*msg, &character)) current_queue()->post(character);
  return TRUE;
}

static LRESULT dispatch_message(const MSG* msg) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A timer with a callback calls it, with or without a window.
  if (msg->message == WM_TIMER && msg->lParam) {
    // A timer callback for a window that no longer exists is skipped.
    if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // Other thread messages have no procedure to reach and return 0.
  if (!msg->hwnd) return 0;
  return call_window_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
LRESULT WINAPI DispatchMessageW(const MSG* msg) { return dispatch_message(msg); }
LRESULT WINAPI DispatchMessageA(const MSG* msg) { return dispatch_message(msg); }

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD mask,
                                         DWORD flags) {
  return msg_wait(count, handles, milliseconds, mask, flags);
}
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                       DWORD mask) {
  return msg_wait(count, handles, milliseconds, mask, wait_all ? MWMO_WAITALL : 0);
}

BOOL WINAPI WaitMessage(void) {
  // Returns only for input that arrived since the queue was last looked at.
  msg_wait(0, nullptr, INFINITE, QS_ALLINPUT, 0);
  return TRUE;
}

// The high word holds what is queued now, and the low word what arrived since the last look. Those
// low bits are then cleared.
DWORD WINAPI GetQueueStatus(UINT flags) {
  auto queue = current_queue();
  UINT now;
  {
    std::lock_guard<std::mutex> lock(queue->mutex());
    now = queue->status_locked() & flags;
  }
  UINT fresh = queue->take_changed(flags);
  return (static_cast<DWORD>(now) << 16) | fresh;
}

LONG WINAPI GetMessageTime(void) {
  // A thread that never used a queue reports 0.
  auto queue = existing_current_queue();
  return queue ? static_cast<LONG>(queue->last_message_time) : 0;
}

}  // extern "C"
