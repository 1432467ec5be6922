// Script tests on the installer's real widgets: the real Engine and V8, the
// widgets the built-in factory makes, their windows headless on the
// stand-in's desktop, drawn by the real render thread on the software
// device. The GUI run loop runs on the test's main thread; the script (a
// JavaScript text or a C++ function calling the Engine's requests) runs on a
// thread of its own. The page driver gives the input steps it was handed,
// a batch each time the script waits in nuv.gui.wait_signal and the render
// thread has presented the page. The stand-in's clocks stand still while a
// session lives: the drawing clock moves only when the test moves it. A
// watchdog ends a run that hangs: the script's waits are answered so that
// its thread can end, and the run reports failure.
//
//   pinst_test::WidgetSession session;
//   session.set_steps("click 40 30\n");        // the page driver's input format
//   pinst_test::LogCapture log;
//   EXPECT_EQ(session.run_js("nuv.gui.create_window({title: 'T', width: 500, height: 350});"
//                            "var zone = nuv.gui.create_click_zone({x: 0, y: 0, width: 500, height: 350});"
//                            "nuv.gui.synchronize();"
//                            "nuv.console.log(String(nuv.gui.wait_signal()));"),
//             0);
//
//   // or C++ on the script thread, with the pixels and the clock at hand:
//   ASSERT_TRUE(session.run([&](nuv::pinst::Engine& engine) {
//     engine.api_gui_create_window("T", 500, 350);
//     engine.api_gui_synchronize();
//     session.input("move 10 10\npress\n");     // given now; returns once taken and drawn
//     win32::Image shown = session.window_pixels();
//     session.advance_clock_ms(250);             // the drawing clock, then a frame drawn
//   }));
//
// The render thread starts with the first session of the process and stops
// when the test program's tests have run. Sessions run one after another on
// the main thread. Link `pinst_widget_session`; the test program's main is
// tests/common's (it keeps windows headless).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"
#include "PageDriver.h"
#include "PngFile.h"
#include "fake_gui.h"
#include "win32/user_input.h"
#include "win32_testing_ui.h"

struct HWND__;

namespace nuv::pinst {
class WidgetBase;
class WidgetWindow;
}  // namespace nuv::pinst

namespace pinst_test {

// The watchdog only ends runs that hang (hang_limit.h), in every build.
inline constexpr double kWatchdogSeconds = testsupport::kHangSeconds;

class WidgetSession {
 public:
  // Main thread. `watchdog_seconds` bounds each run.
  explicit WidgetSession(double watchdog_seconds = kWatchdogSeconds);
  // Deletes the Engine (and with it every widget the script left).
  ~WidgetSession();
  WidgetSession(const WidgetSession&) = delete;
  WidgetSession& operator=(const WidgetSession&) = delete;

  // --- Before a run, on the main thread.

  // The page driver's input (app/nuv/pinst/session/InputSteps.h), given from
  // the next run on. False, with the parse error in `error()`, when the
  // text does not parse.
  bool set_steps(const std::string& text);
  // Where the driver saves a picture of each new page (created when
  // missing); `names` as PageDriver::set_picture_names. Either order with
  // set_steps.
  void set_picture_folder(const std::string& folder, std::vector<std::string> names = {});

  // --- Runs, on the main thread. Each ends when the script returns.

  // Runs the text as the entry script; V8Wrapper::run's answer (0, or -1
  // when it did not compile or threw), -2 when the watchdog ended the run.
  int run_js(const std::string& script);
  // Runs `script` on the script thread; false when the watchdog ended it.
  bool run(const std::function<void(nuv::pinst::Engine&)>& script);

  // --- During a run, from the script thread.

  // Runs `f` on the GUI thread at the end of a pass; returns once it ran.
  void on_gui(const std::function<void()>& f);
  // Returns once the GUI thread has taken every input given so far and the
  // render thread has presented every drawing change recorded so far.
  void settle();
  // Gives the steps at once, one after another, each once the one before
  // was taken, to the current window; then settles. Steps given while the
  // script is not waiting in wait_signal still move, press and type, but
  // a click then reaches no one. False (and nothing sent) when the text does
  // not parse or no window is built.
  bool input(const std::string& steps);
  // The current window's client area as presented (BGRX), after settling;
  // empty when no window is built.
  win32::Image window_pixels();
  // Moves the stand-in's clocks, the drawing clock among them, then
  // returns once a frame that began after the move has been drawn.
  void advance_clock_ms(int ms);

  // --- Any time on the GUI (main) thread; from the script thread through on_gui.

  nuv::pinst::Engine& engine() { return *_engine; }
  nuv::pinst::session::PageDriver& driver() { return *_driver; }
  GuiSession& gui() { return _gui; }
  // The Engine's current window, and its top-level window handle (null
  // when none is built).
  nuv::pinst::WidgetWindow* current_window() const;
  HWND__* window_handle() const;
  // The widget the script knows by that identifier, or null.
  nuv::pinst::WidgetBase* widget(int id) const;

  // Why the last run failed (the watchdog, the driver's error, the steps'
  // parse error); empty after a clean run. Once the watchdog has ended a
  // run, later runs of the session fail too: make a new session.
  const std::string& error() const { return _error; }

  // The 0xRRGGBB colour of a pixel of a window picture.
  static uint32_t rgb(const win32::Image& image, int x, int y) { return image.at(x, y) & 0xFFFFFF; }

 private:
  bool run_on_thread(const std::function<void()>& script);
  void rescue(const std::shared_ptr<std::atomic<bool>>& done);
  void make_driver(std::vector<nuv::pinst::session::InputStep> steps);

  GuiSession _gui;
  double _watchdog_seconds;
  std::unique_ptr<nuv::pinst::Engine> _engine;
  std::unique_ptr<nuv::pinst::session::PageDriver> _driver;
  std::vector<nuv::pinst::session::InputStep> _steps;
  std::string _picture_folder;
  std::vector<std::string> _picture_names;
  std::string _error;
};

// A window picture, or the part of it within a rectangle (clipped to it),
// as the PNG writer and the golden comparison (tests/platform/golden.h)
// take it.
vsthost::Picture to_picture(const win32::Image& image, int x = 0, int y = 0, int width = -1, int height = -1);

}  // namespace pinst_test
