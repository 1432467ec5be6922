// Views on windows of the stand-in's desktop, with the render thread
// running: a shown top-level window, the GUI loop of this thread pumped by
// hand, a frame that records the events reaching it, and a drawer that
// records where it was asked to draw. The handshakes wait without limit; the
// test's own time limit (ctest) bounds them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nuv/sys/ThreadSync.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/ClockListener.h"
#include "nuv/ulix/EventDispatcher.h"
#include "nuv/ulix/EventTypeCounter.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/Primitive.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/ViewImpl.h"
#include "win32_testing.h"
#include "win32_testing_d3d9.h"

namespace view_test {

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;
typedef std::vector<std::string> Log;

inline std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Every event that reaches the frame, once per event (at the first pass
// that brings it), as text: "press b1 c2", "release b1", "wheel 0,1",
// "key+ L0" (letter), "key= C25" (code), "key- shift", "text é", "lost",
// "data <n>", "move x,y" (when moves are logged), "focus".
class Recorder : public ulix::Frame, public ulix::View::EventListener {
 public:
  Recorder(ulix::View& view, Log& log) : Frame("recorder"), _view(view), _log(log), _dispatcher(*this) {
    add_event_dispatcher(_dispatcher);
    view.add_event_listener(7, *this);
  }
  ~Recorder() override {
    _view.remove_event_listener(7);
    remove_event_dispatcher(_dispatcher);
  }

  bool _log_moves = false;
  bool _log_hover = false;
  bool _catch_keys = false;
  // Called in the handler of the next press, then forgotten.
  std::function<void(ulix::Event&)> _on_press;
  std::function<void(ulix::Event&)> _on_key;
  std::vector<ulix::Data> _data;

  void event_started() override { _seen = false; }
  void event_ended() override {}
  void mouse_capture_lost(ulix::Event&) override { _log.push_back("capture lost"); }
  void mouse_entered(ulix::Event&) override {
    if (_log_hover) _log.push_back("enter");
  }
  void mouse_exited(ulix::Event&) override {
    if (_log_hover) _log.push_back("exit");
  }
  void keyboard_focus_lost(ulix::Event&) override { _log.push_back("focus lost"); }

 private:
  class All : public ulix::EventDispatcher {
   public:
    explicit All(Recorder& owner) : _owner(owner) {}
    void declare_event_types(ulix::EventTypeCounter& counter) override { counter.add_all(); }
    void dispatch(ulix::Event& e) override { _owner.record(e); }

   private:
    Recorder& _owner;
  };

  static std::string key_text(const ulix::Key& k) {
    std::string s;
    if (k.is_shift()) s += "shift";
    if (k.is_ctrl()) s += s.empty() ? "ctrl" : "+ctrl";
    if (k.get_letter() >= 0) s += (s.empty() ? "L" : "+L") + std::to_string(k.get_letter());
    if (k.get_code() >= 0) s += (s.empty() ? "C" : "+C") + std::to_string(k.get_code());
    return s;
  }

  void record(ulix::Event& e) {
    const int type = e.get_type();
    if ((type >= ulix::Event::Type_KEY_PRESSED && type <= ulix::Event::Type_KEY_RELEASED) && _catch_keys)
      e.catch_event();
    if (type == ulix::Event::Type_KEY_PRESSED && _on_key) {
      auto f = std::move(_on_key);
      _on_key = nullptr;
      f(e);
    }
    if (_seen) return;
    _seen = true;
    const ulix::Mouse& m = e.use_mouse();
    switch (type) {
      case ulix::Event::Type_MOUSE_MOVE:
        if (_log_moves) {
          const wexa::Point p = e.use_mouse().use_location().get();
          _log.push_back("move " + num(p.x) + "," + num(p.y) + " p" + std::to_string(e.get_pass()));
        }
        break;
      case ulix::Event::Type_MOUSE_PRESSED:
        _log.push_back("press b" + std::to_string(m.get_button()) + " c" + std::to_string(m.get_click_count()));
        if (_on_press) {
          auto f = std::move(_on_press);
          _on_press = nullptr;
          f(e);
        }
        break;
      case ulix::Event::Type_MOUSE_RELEASED:
        _log.push_back("release b" + std::to_string(m.get_button()) + " p" + std::to_string(e.get_pass()));
        break;
      case ulix::Event::Type_MOUSE_WHEEL: {
        const wexa::Point d = e.use_mouse().use_wheel_delta().get();
        _log.push_back("wheel " + num(d.x) + "," + num(d.y));
        break;
      }
      case ulix::Event::Type_KEY_PRESSED: _log.push_back("key+ " + key_text(e.use_key())); break;
      case ulix::Event::Type_KEY_REPEATED: _log.push_back("key= " + key_text(e.use_key())); break;
      case ulix::Event::Type_KEY_RELEASED: _log.push_back("key- " + key_text(e.use_key())); break;
      case ulix::Event::Type_CHARACTERS: _log.push_back("text " + e.use_text()); break;
      case ulix::Event::Type_USER_INPUT_LOST: _log.push_back("lost"); break;
      case ulix::Event::Type_KEYBOARD_FOCUS_REQUEST: _log.push_back("focus"); break;
      case ulix::Event::Type_DATA:
        _log.push_back("data " + std::to_string(e.use_data().size()));
        _data.push_back(e.use_data());
        break;
      default: break;
    }
  }

  ulix::View& _view;
  Log& _log;
  All _dispatcher;
  bool _seen = false;
};

// Records the clip of every call; draws with a function when one is given.
class Drawer : public ulix::Primitive {
 public:
  void display(ulix::GraphicContextInterface& gc) override {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _clips.push_back(gc.get_clip());
    }
    if (_draw) _draw(gc);
  }
  void invalidate_all() override {}
  std::vector<wexa::Rect> clips() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _clips;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _clips.clear();
  }
  // Set before the drawer is given to a view.
  std::function<void(ulix::GraphicContextInterface&)> _draw;

 private:
  std::mutex _mutex;
  std::vector<wexa::Rect> _clips;
};

// Holds the render thread at a frame's clock tick, before the frame serves
// its commands, until the test lets it go.
class FrameGate : public ulix::ClockListener {
 public:
  void clock_started(double) override {}
  void tick(double) override {
    if (!_armed.exchange(false)) return;
    _parked.signal(1);
    _gate.wait(-1);
  }
  // Returns once a frame waits at the gate.
  void hold() {
    _armed.store(true);
    _parked.wait(-1);
  }
  void release() { _gate.signal(1); }

 private:
  std::atomic<bool> _armed{false};
  nuv::sys::ThreadSync _parked;
  nuv::sys::ThreadSync _gate;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32test::d3d9::reset();
    win32test::hold_clock(true);
    nuv::task::RunLoopManager::use_instance().register_run_loop(&loop);
    // The clock is the render thread's once it runs.
    ulix::Clock::use_instance().add(&gate, 5);
    ASSERT_TRUE(video.start());
  }
  void TearDown() override {
    views.clear();
    window.reset();
    video.stop();
    ulix::Clock::use_instance().remove(&gate);
    nuv::task::RunLoopManager::use_instance().unregister_run_loop(&loop);
    loop.shutdown();
    win32test::hold_clock(false);
    win32test::d3d9::reset();
  }

  // The installer's kind of window (no caption, no border) of that client
  // size at the screen's corner, shown (which brings it in front), and a
  // view on it.
  ulix::View& open(int width, int height) {
    window = ulix::Window::create();
    window->set_position(wexa::Point(0, 0));
    window->set_size(wexa::Size(float(width), float(height)));
    ShowWindow(window->get_handle(), SW_SHOW);
    views.push_back(std::make_unique<ulix::View>(*window));
    pump();
    return *views.back();
  }
  HWND child(size_t i = 0) { return views[i]->get_impl().get_hwnd(); }

  // Window messages one at a time, each followed by the loop's posted
  // events, as the GUI loop orders them.
  void pump() {
    loop.process();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      loop.process();
    }
  }
  // Returns after a frame that began after the call: it applied every
  // drawing change committed before and served every command posted before,
  // and drew. The render thread answers a request at the end of the frame
  // that served it, whose tick (where commits are applied) may have run
  // just before the call: only the second answer comes from a frame that
  // began after it, as the transaction master's commit_and_wait() counts.
  void frame() {
    video.request_vbr();
    video.request_vbr();
    video.wait_vbr();
    video.wait_vbr();
  }

  nuv::task::RunLoopGui& loop = nuv::task::RunLoopGui::use_instance();
  ulix::VideoThread& video = ulix::VideoThread::use_instance();
  FrameGate gate;
  std::unique_ptr<ulix::Window> window;
  std::vector<std::unique_ptr<ulix::View>> views;
};

}  // namespace view_test
