// The clipboard on a display: the program's clipboard store stands behind
// the CLIPBOARD selection as UTF8_STRING. While the program owns the
// selection it answers other clients' requests from the store; reading
// another owner's text asks that owner and waits a bounded time, so a
// client that never answers costs a short wait, never a hung GUI thread.
//
// The bridge has a display connection and a thread of its own, so that
// requests are answered whatever the program's threads are doing. It runs
// until the program exits or the library holding it is unloaded (a host
// unloading the plug-in): its thread must be gone before its code is.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "stand_in.h"
#include "win32/seams.h"
#include "x11_clipboard.h"
#include "x11_presenter.h"

namespace win32::user::x11p {
namespace {

using x11::lib;
using x11::trapped;

constexpr int kReadWaitMs = 500;             // for an owner to answer
constexpr size_t kLargestText = 1u << 20;  // bytes given in one property
constexpr int kEventsPerTurn = 32;           // then commands and the stop flag are looked at

class Bridge {
 public:
  explicit Bridge(Display* display) : _display(display) {
    _window = lib()->XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    _clipboard = lib()->XInternAtom(display, "CLIPBOARD", False);
    _utf8 = lib()->XInternAtom(display, "UTF8_STRING", False);
    _targets = lib()->XInternAtom(display, "TARGETS", False);
    _property = lib()->XInternAtom(display, "VELBRIN_CLIPBOARD", False);
    lib()->XFlush(display);
    if (pipe2(_wake, O_CLOEXEC | O_NONBLOCK) != 0) _wake[0] = _wake[1] = -1;
  }

  ~Bridge() {
    trapped(_display, [&] { lib()->XDestroyWindow(_display, _window); });
    x11::close_display(_display);
    for (int fd : _wake)
      if (fd >= 0) close(fd);
  }

  void run() {
    for (;;) {
      // Without a wake pipe the thread looks for commands now and then.
      int timeout = _wake[0] >= 0 ? -1 : 50;
      {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
          finish_read_locked(ReadResult::kNoText, u"");  // a read still waiting ends empty
          return;
        }
        take_commands_locked();
        if (_reading) {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_deadline - Clock::now()).count();
          if (left <= 0) {
            finish_read_locked(ReadResult::kNoText, u"");
          } else {
            timeout = static_cast<int>(left);
          }
        }
      }
      // A turn answers a bounded number of events, and each is answered
      // only while the bridge is not stopping: a client flooding the
      // selection with requests neither holds up the program's own reads
      // nor an unload, which waits for this thread.
      int handled = 0;
      while (handled < kEventsPerTurn && !_stop_seen.load() && lib()->XPending(_display)) {
        XEvent e;
        lib()->XNextEvent(_display, &e);
        handle(e);
        ++handled;
      }
      // Events left over wait in Xlib's queue, where the poll cannot see them.
      if (handled == kEventsPerTurn || _stop_seen.load()) continue;
      pollfd fds[2] = {{ConnectionNumber(_display), POLLIN, 0}, {_wake[0], POLLIN, 0}};
      poll(fds, _wake[0] >= 0 ? 2 : 1, timeout);
      char drain[64];
      while (_wake[0] >= 0 && read(_wake[0], drain, sizeof drain) > 0) {
      }
    }
  }

  void stop() {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
    _stop_seen = true;
    wake();
  }

  void own() {
    std::lock_guard<std::mutex> lock(_mutex);
    _own_asked = true;
    _owned = true;  // the store answers from now on
    wake();
  }

  ReadResult read_text(std::u16string* text) {
    std::unique_lock<std::mutex> lock(_mutex);
    // A stopped bridge's thread answers nothing more.
    if (_stopping) return ReadResult::kNoText;
    // The program's own selection: its store holds the text already.
    if (_owned) return ReadResult::kOwnedHere;
    _read_asked = true;
    const uint64_t ticket = ++_read_ticket;
    wake();
    // The bridge's thread gives up on the owner first; this is its backstop.
    _answered.wait_for(lock, std::chrono::milliseconds(kReadWaitMs * 4),
                       [&] { return _done_ticket >= ticket; });
    if (_done_ticket < ticket) return ReadResult::kNoText;
    if (_result == ReadResult::kText) *text = _result_text;
    return _result;
  }

  size_t selection_reads() const { return _selection_reads.load(); }

 private:
  using Clock = std::chrono::steady_clock;

  void wake() {
    const char one = 1;
    if (_wake[1] >= 0 && write(_wake[1], &one, 1) < 0) {
      // The pipe is full: the thread is awake already.
    }
  }

  void take_commands_locked() {
    if (std::exchange(_own_asked, false)) {
      lib()->XSetSelectionOwner(_display, _clipboard, _window, CurrentTime);
      lib()->XFlush(_display);
    }
    if (std::exchange(_read_asked, false) && !_reading) {
      const ::Window owner = lib()->XGetSelectionOwner(_display, _clipboard);
      if (owner == None) {
        finish_read_locked(ReadResult::kNoOwner, u"");
      } else if (owner == _window) {
        finish_read_locked(ReadResult::kOwnedHere, u"");
      } else {
        ++_selection_reads;
        lib()->XDeleteProperty(_display, _window, _property);
        lib()->XConvertSelection(_display, _clipboard, _utf8, _property, _window, CurrentTime);
        lib()->XFlush(_display);
        _reading = true;
        _deadline = Clock::now() + std::chrono::milliseconds(kReadWaitMs);
      }
    }
  }

  void finish_read_locked(ReadResult result, const std::u16string& text) {
    _reading = false;
    _result = result;
    _result_text = text;
    _done_ticket = _read_ticket;
    _answered.notify_all();
  }

  void handle(const XEvent& e) {
    switch (e.type) {
      case SelectionClear:
        if (e.xselectionclear.selection == _clipboard) {
          std::lock_guard<std::mutex> lock(_mutex);
          _owned = false;
        }
        break;
      case SelectionRequest: answer(e.xselectionrequest); break;
      case SelectionNotify: {
        const XSelectionEvent& s = e.xselection;
        std::lock_guard<std::mutex> lock(_mutex);
        // An answer that comes after the wait gave up is dropped.
        if (!_reading || s.selection != _clipboard) break;
        std::u16string text;
        const bool got = s.property != None && fetch(&text);
        finish_read_locked(got ? ReadResult::kText : ReadResult::kNoText, text);
        break;
      }
      default: break;
    }
  }

  bool fetch(std::u16string* text) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool got = false;
    trapped(_display, [&] {
      if (lib()->XGetWindowProperty(_display, _window, _property, 0, static_cast<long>(kLargestText / 4), True,
                                    AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return;
      // Text too large for one property comes in parts: not taken.
      if (data && format == 8 && (type == _utf8 || type == XA_STRING) && after == 0) {
        const std::string bytes(reinterpret_cast<const char*>(data), count);
        if (type == _utf8) {
          *text = utf8_to_utf16(bytes);
        } else {
          text->clear();
          for (unsigned char c : bytes) *text += static_cast<char16_t>(c);
        }
        got = true;
      }
    });
    if (data) lib()->XFree(data);
    return got;
  }

  void answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Old clients name no property: the target's name serves.
    const Atom property = request.property != None ? request.property : request.target;
    std::u16string text;
    const bool has_text = stored_clipboard_text(&text);
    trapped(_display, [&] {
      if (request.selection != _clipboard) return;
      if (request.target == _targets) {
        const Atom offered[] = {_targets, _utf8};
        lib()->XChangeProperty(_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                               reinterpret_cast<const unsigned char*>(offered), has_text ? 2 : 1);
        reply.xselection.property = property;
      } else if (request.target == _utf8 && has_text) {
        const std::string utf8 = utf16_to_utf8(text);
        if (utf8.size() > kLargestText) return;
        lib()->XChangeProperty(_display, request.requestor, property, _utf8, 8, PropModeReplace,
                               reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        reply.xselection.property = property;
      }
    });
    // A requestor gone meanwhile: the error is logged, nothing else.
    trapped(_display, [&] { lib()->XSendEvent(_display, request.requestor, False, 0, &reply); });
  }

  Display* const _display;
  ::Window _window = 0;
  Atom _clipboard = 0, _utf8 = 0, _targets = 0, _property = 0;
  int _wake[2] = {-1, -1};
  std::mutex _mutex;
  std::condition_variable _answered;
  bool _stopping = false;
  std::atomic<bool> _stop_seen{false};  // _stopping, read between events without the lock
  bool _owned = false;
  bool _own_asked = false;
  bool _read_asked = false;
  bool _reading = false;
  Clock::time_point _deadline{};
  uint64_t _read_ticket = 0;
  uint64_t _done_ticket = 0;
  ReadResult _result = ReadResult::kNoText;
  std::u16string _result_text;
  std::atomic<size_t> _selection_reads{0};
};

// Starts the bridge at the first window that asks for it, and stops it. A
// stop also forgets the try: the next window to ask starts a bridge again.
//
// A host may end its process while another of its threads opens an editor,
// whose start is then anywhere. The start opens its display outside the
// lock, so a stop never waits for a server to answer, and starts no thread
// where a stop came meanwhile; the stop looks for a bridge under the lock,
// so it finds every thread a start made. A window's thread that reads or
// takes the clipboard as the stop comes holds the bridge until it is done:
// the last holder frees it.
class BridgeOwner {
 public:
  std::shared_ptr<Bridge> bridge() {
    std::lock_guard<std::mutex> lock(_start_mutex);
    return _bridge;
  }
  // Answers whether a bridge was running.
  bool stop() {
    std::unique_lock<std::mutex> lock(_start_mutex);
    ++_stops;
    _tried = false;
    std::shared_ptr<Bridge> bridge = std::move(_bridge);
    std::thread thread = std::move(_thread);
    lock.unlock();
    if (!bridge) return false;
    bridge->stop();
    // Xlib ends the program from the bridge's own thread when the server
    // goes away: that thread cannot wait for itself, nor free what it runs.
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
      std::lock_guard<std::mutex> relock(_start_mutex);
      _left_running = std::move(bridge);
      return true;
    }
    thread.join();
    return true;
  }
  // Opens the display and starts the bridge on it, unless that was tried
  // since the last stop, whether the bridge started or its display did not
  // open: a display that did not open is not asked again for every window.
  void start_unless_tried(Display* (*open)()) {
    uint64_t stops = 0;
    {
      std::lock_guard<std::mutex> lock(_start_mutex);
      if (std::exchange(_tried, true)) return;
      stops = _stops;
    }
    Display* display = open();
    if (!display) return;
    auto bridge = std::make_shared<Bridge>(display);
    std::lock_guard<std::mutex> lock(_start_mutex);
    if (_stops != stops) return;
    // The stop joins the thread before it lets the bridge go.
    _thread = std::thread([running = bridge.get()] { running->run(); });
    _bridge = std::move(bridge);
  }

 private:
  std::mutex _start_mutex;
  bool _tried = false;  // a start was tried since the last stop
  uint64_t _stops = 0;
  std::shared_ptr<Bridge> _bridge;
  std::thread _thread;
  std::shared_ptr<Bridge> _left_running;  // its own thread ends the program
};

// Made once and never freed: a start still running on another thread as
// the program exits finds it there, and no thread object is destroyed while
// a start may give it a thread.
BridgeOwner& owner() {
  static BridgeOwner* const made = new BridgeOwner;
  return *made;
}

// Stops the bridge's thread and closes its connection as the program exits
// or the library is unloaded (its static objects go then).
struct StopAtEnd {
  ~StopAtEnd() { owner().stop(); }
} g_stop_at_end;

}  // namespace

void start_clipboard_bridge() {
  owner().start_unless_tried([] { return x11::open_display_for_top_windows(); });
}

void start_clipboard_bridge_on_host_display() {
  owner().start_unless_tried([]() -> Display* {
    // The host's display: the process's error handler stays the host's.
    if (!x11::lib()) return nullptr;
    return x11::open_display(nullptr);
  });
}

void clipboard_owned_by_program() {
  if (auto bridge = owner().bridge()) bridge->own();
}

ReadResult read_display_clipboard(std::u16string* text) {
  auto bridge = owner().bridge();
  return bridge ? bridge->read_text(text) : ReadResult::kNotBridged;
}

}  // namespace win32::user::x11p

namespace win32::seams {

bool stop_x11_clipboard_bridge() { return win32::user::x11p::owner().stop(); }

size_t x11_selection_reads() {
  auto bridge = win32::user::x11p::owner().bridge();
  return bridge ? bridge->selection_reads() : 0;
}

}  // namespace win32::seams
