#include "widget_session.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "InputSteps.h"
#include "V8Wrapper.h"
#include "WidgetWindow.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/Window.h"
#include "nuv/wexa/WidgetLayoutManager.h"
#include "win32/user_input.h"
#include "win32_testing.h"

namespace pinst_test {

namespace {

// The render thread runs once per process: it starts with the first session
// and stops when the program's tests have run.
class RenderThreadEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { nuv::ulix::VideoThread::use_instance().stop(); }
};

void start_render_thread() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!nuv::ulix::VideoThread::use_instance().start()) {
    std::fprintf(stderr, "widget session: the render thread did not start\n");
    std::abort();
  }
  // Owned by the test framework.
  ::testing::AddGlobalTestEnvironment(new RenderThreadEnvironment);
}

// Input of a step still queued for the GUI thread's windows.
bool input_pending() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
         PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

// The page as the user sees it: every drawing change and dirty area of the
// GUI thread so far drawn and presented, and no repaint waiting to ask for
// more. What was recorded is committed here, as a drawing view commits at
// the end of each pass: with no window left, no view would.
bool presented() {
  MSG msg;
  if (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) return false;
  nuv::dravo::TransactionMaster::use_instance().commit();
  return nuv::ulix::VideoThread::use_instance().is_all_presented();
}

}  // namespace

WidgetSession::WidgetSession(double watchdog_seconds) : _gui(watchdog_seconds), _watchdog_seconds(watchdog_seconds) {
  win32test::hold_clock(true);
  // Away from where any window opens: a page starts with nothing hovered.
  win32::move_pointer(0, 0);
  start_render_thread();
  nuv::wexa::WidgetLayoutManager::use_instance().start();
  _engine = std::make_unique<nuv::pinst::Engine>();
  make_driver({});
}

WidgetSession::~WidgetSession() {
  _driver->detach();
  _driver.reset();
  _engine.reset();
  // A last GUI pass after the widgets went (their frames went with the
  // Engine), before the layout manager stops.
  _gui.at_pass_end([this] {
    _gui.stop_loop();
    return true;
  });
  _gui.run_loop();
  nuv::wexa::WidgetLayoutManager::use_instance().stop();
  win32test::hold_clock(false);
}

void WidgetSession::make_driver(std::vector<nuv::pinst::session::InputStep> steps) {
  if (_driver) _driver->detach();
  _driver = std::make_unique<nuv::pinst::session::PageDriver>(std::move(steps), _picture_folder);
  _driver->set_picture_names(_picture_names);
  _driver->set_presented_test(presented);
  _driver->set_window_finder([this]() -> HWND {
    HWND window = window_handle();
    return window && IsWindowVisible(window) ? window : nullptr;
  });
  _driver->attach(*_engine);
}

bool WidgetSession::set_steps(const std::string& text) {
  nuv::pinst::session::StepList list = nuv::pinst::session::parse_steps(text, "steps");
  if (!list.error.empty()) {
    _error = list.error;
    return false;
  }
  _steps = std::move(list.steps);
  make_driver(_steps);
  return true;
}

void WidgetSession::set_picture_folder(const std::string& folder, std::vector<std::string> names) {
  _picture_folder = folder;
  _picture_names = std::move(names);
  make_driver(_steps);
}

nuv::pinst::WidgetWindow* WidgetSession::current_window() const { return _engine->get_cur_window(); }

HWND WidgetSession::window_handle() const {
  nuv::pinst::WidgetWindow* window = current_window();
  return window && window->get_window() ? window->get_window()->get_handle() : nullptr;
}

nuv::pinst::WidgetBase* WidgetSession::widget(int id) const { return _engine->find_widget(id); }

int WidgetSession::run_js(const std::string& script) {
  int result = -2;
  const bool ok = run_on_thread([&] { result = nuv::pinst::V8Wrapper::use_instance().run(script); });
  return ok ? result : -2;
}

bool WidgetSession::run(const std::function<void(nuv::pinst::Engine&)>& script) {
  return run_on_thread([&] { script(*_engine); });
}

bool WidgetSession::run_on_thread(const std::function<void()>& script) {
  _error.clear();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, &script, done] {
    script();
    done->store(true);
    _gui.stop_loop();
  });
  const bool ok = _gui.run_loop();
  if (!ok) {
    _error = "the watchdog ended the run";
    rescue(done);
  }
  thread.join();
  if (_error.empty() && !_driver->error().empty()) _error = "page driver: " + _driver->error();
  return ok;
}

// The script may wait for a reply or a click, or run JavaScript: the
// JavaScript is ended and every wait answered (a click on the window) until
// its thread returns.
void WidgetSession::rescue(const std::shared_ptr<std::atomic<bool>>& done) {
  nuv::pinst::V8Wrapper::use_instance().terminate(_engine.get());
  _gui.at_pass_end([this, done] {
    if (_engine->is_signal_armed())
      if (nuv::pinst::WidgetWindow* window = current_window()) _engine->signal(*window);
    return done->load();
  });
  // Only a hang of the rescue itself makes the test program give up.
  _gui.set_watchdog_seconds(testsupport::kHangSeconds);
  _gui.run_loop();
  _gui.set_watchdog_seconds(_watchdog_seconds);
  if (!done->load()) {
    std::fprintf(stderr, "widget session: the script does not end after the watchdog; the test program stops\n");
    std::fflush(stderr);
    std::_Exit(3);
  }
}

void WidgetSession::on_gui(const std::function<void()>& f) {
  auto ran = std::make_shared<std::promise<void>>();
  std::future<void> future = ran->get_future();
  _gui.at_pass_end([&f, ran] {
    f();
    ran->set_value();
    return true;
  });
  future.wait();
}

void WidgetSession::settle() {
  // Twice in a row: a pass may post work for the next one.
  int quiet = 0;
  while (quiet < 2) {
    bool done = false;
    on_gui([&] { done = !input_pending() && presented(); });
    quiet = done ? quiet + 1 : 0;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool WidgetSession::input(const std::string& steps) {
  nuv::pinst::session::StepList list = nuv::pinst::session::parse_steps(steps, "input");
  if (!list.error.empty()) {
    ADD_FAILURE() << list.error;
    return false;
  }
  bool sent = true;
  for (const nuv::pinst::session::InputStep& step : list.steps) {
    on_gui([&] {
      HWND window = window_handle();
      if (window) nuv::pinst::session::PageDriver::send(step, window);
      else sent = false;
    });
    if (!sent) return false;
    bool pending = true;
    while (pending) {
      on_gui([&] { pending = input_pending(); });
      if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  settle();
  return true;
}

win32::Image WidgetSession::window_pixels() {
  settle();
  win32::Image image;
  on_gui([&] {
    if (HWND window = window_handle()) image = win32::window_pixels(window);
  });
  return image;
}

void WidgetSession::advance_clock_ms(int ms) {
  win32test::advance_clock_ms(ms);
  on_gui([] { nuv::dravo::TransactionMaster::use_instance().commit_and_wait(); });
}

vsthost::Picture to_picture(const win32::Image& image, int x, int y, int width, int height) {
  if (width < 0) width = image.width - x;
  if (height < 0) height = image.height - y;
  const int x0 = std::clamp(x, 0, image.width), y0 = std::clamp(y, 0, image.height);
  const int x1 = std::clamp(x + width, x0, image.width), y1 = std::clamp(y + height, y0, image.height);
  vsthost::Picture picture;
  picture.width = x1 - x0;
  picture.height = y1 - y0;
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) picture.pixels.push_back(image.at(col, row));
  return picture;
}

}  // namespace pinst_test
