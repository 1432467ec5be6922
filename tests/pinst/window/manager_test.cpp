// The installer's window on an X server of the test program's own, its
// welcome and licence pages made by the real widgets as the installer's
// script makes them: with no window manager, this test playing a
// reparenting manager's steps on the window, and under openbox, which frames
// it itself. After them a click in the middle of the welcome page is taken,
// and on the licence page the Accept button shows the pointer over it and
// takes its click. The user acts from a thread of its own on a connection
// of its own, as a person at the display does; after each step it waits
// until the window has read what it gave (the pointer moved on a pixel,
// where the window knows it) and the page has settled, so that input the
// page did not take is told at once.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "WidgetWindow.h"
#include "private_display.h"
#include "reparenting_manager.h"
#include "skin_picture.h"
#include "widget_session.h"
#include "win32/user_input.h"
#include "x11_waits.h"

namespace {

using nuv::pinst::Engine;
using pinst_test::WidgetSession;

using testsupport::Manager;
using testsupport::manager_name;

// The display of this test program, kept until the program ends: the
// program's connections (the window's, the clipboard's) live as long.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ProgramDisplay);

// The licence's Accept button, as the installer's script places it.
constexpr int kAcceptX = 374, kAcceptY = 276;

// A skin picture's opaque pixels, 0xRRGGBB, and where it has none.
struct Look {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  std::vector<bool> opaque;
};

Look load_look(const std::string& url) {
  const pinst_test::SkinPicture picture = pinst_test::load_skin_picture(url);
  Look look{picture.width, picture.height, {}, {}};
  for (const nuv::ulix::PixArgb& p : picture.pixels) {
    look.rgb.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    look.opaque.push_back(p.a == 255);
  }
  return look;
}

// Whether the window shows the look's opaque pixels with its top left at
// (at_x, at_y), whatever the page shows through the rest.
bool shows(const win32::Image& image, const Look& look, int at_x, int at_y) {
  if (look.width == 0 || at_x + look.width > image.width || at_y + look.height > image.height) return false;
  for (int y = 0; y < look.height; ++y)
    for (int x = 0; x < look.width; ++x) {
      const size_t i = size_t(y) * look.width + x;
      if (!look.opaque[i]) continue;
      const uint32_t a = WidgetSession::rgb(image, at_x + x, at_y + y), b = look.rgb[i];
      for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
    }
  return true;
}

// Top-level windows go to the display while it lives (the test programs'
// main keeps them headless).
class OnDisplay {
 public:
  OnDisplay() {
    if (const char* v = std::getenv("VELBRIN_HEADLESS")) _before = v;
    unsetenv("VELBRIN_HEADLESS");
  }
  ~OnDisplay() {
    if (_before) setenv("VELBRIN_HEADLESS", _before->c_str(), 1);
  }

 private:
  std::optional<std::string> _before;
};

class InstallerWindowUnderManager : public ::testing::TestWithParam<Manager> {
 protected:
  void SetUp() override {
    ASSERT_NE(testsupport::ProgramDisplay::get(), nullptr);
    _d = XOpenDisplay(nullptr);
    ASSERT_NE(_d, nullptr);
    if (GetParam() == Manager::openbox) {
      std::string error;
      ASSERT_TRUE(testsupport::ProgramDisplay::get()->start_window_manager_in_world(&error)) << error;
      _probe.emplace(_d);
    }
    // The pointer starts away from where the window opens.
    XTestFakeMotionEvent(_d, -1, 5, 5, CurrentTime);
    XSync(_d, False);
  }
  void TearDown() override {
    _frame.reset();
    if (_d) XCloseDisplay(_d);
    testsupport::ProgramDisplay::get()->stop_window_manager();
  }

  // Once openbox has answered the probe, it has handled the window's map
  // and made the requests that follow from it.
  bool openbox_caught_up() {
    testsupport::PrivateDisplay* display = testsupport::ProgramDisplay::get();
    _probe->ask();
    return x11_waits::until([&] { return _probe->answered() || !display->window_manager_runs(); }) &&
           display->window_manager_runs();
  }

  Display* _d = nullptr;  // the user's and, with no manager running, the manager's
  std::optional<testsupport::CatchUpProbe> _probe;  // under openbox
  std::unique_ptr<reparenting_manager::Frame> _frame;
};

// What the user does, on a thread of its own while the script waits for
// clicks; each step fails with the reason, and the failed run is let go
// (the script's wait answered) so that the script's thread can end.
class User {
 public:
  User(WidgetSession& session, Display* d) : _session(session), _d(d) {}

  // Waits until the script waits for a click (a click before that reaches
  // no one).
  ::testing::AssertionResult page_waits() {
    bool armed = false;
    if (x11_waits::until([&] {
          _session.on_gui([&] { armed = _session.engine().is_signal_armed(); });
          return armed;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the script never waited for a click";
  }
  HWND window() {
    HWND hwnd = nullptr;
    _session.on_gui([&] { hwnd = _session.window_handle(); });
    return hwnd;
  }
  ::Window x_window() { return static_cast<::Window>(win32::x11_window_of(window())); }
  // Where the server has the window's top left on the screen.
  POINT place() {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(_d, x_window(), DefaultRootWindow(_d), 0, 0, &x, &y, &child);
    return POINT{x, y};
  }
  // The pointer to a point of the screen; `click`: pressed and released there.
  void pointer(POINT at, bool click) {
    XTestFakeMotionEvent(_d, -1, at.x, at.y, CurrentTime);
    if (click) {
      XTestFakeButtonEvent(_d, 1, True, CurrentTime);
      XTestFakeButtonEvent(_d, 1, False, CurrentTime);
    }
    XSync(_d, False);
  }
  // The pointer moved on by a pixel from `at`, where it was: where the
  // window reads it after all the input given before.
  POINT nudged(POINT at) {
    const POINT next{at.x + 1, at.y + 1};
    pointer(next, false);
    return next;
  }
  // Waits until the window has read the pointer at `at` (its move, and all
  // the input given before), then until the page has taken that input and
  // drawn what it changed.
  ::testing::AssertionResult read_and_settled(POINT at) {
    POINT now{};
    if (!x11_waits::until([&] {
          _session.on_gui([&] { GetCursorPos(&now); });
          return now.x == at.x && now.y == at.y;
        }))
      return ::testing::AssertionFailure() << "the window never read the pointer at " << at.x << ", " << at.y;
    _session.settle();
    return ::testing::AssertionSuccess();
  }
  // The script's wait was answered: it waits no more, or it has noted the
  // answer (and may wait for the next page's click already).
  bool answered(const std::atomic<int>& answer) {
    bool armed = true;
    _session.on_gui([&] { armed = _session.engine().is_signal_armed(); });
    return !armed || answer.load() != 0;
  }
  // Lets a failed run go: the script's wait is answered by the window.
  void let_go() {
    _session.on_gui([&] {
      Engine& engine = _session.engine();
      if (engine.is_signal_armed())
        if (nuv::pinst::WidgetWindow* window = _session.current_window()) engine.signal(*window);
    });
  }

 private:
  WidgetSession& _session;
  Display* _d;
};

TEST_P(InstallerWindowUnderManager, TheWelcomePageAndTheLicenceButtonsTakeThePointer) {
  const OnDisplay on_display;
  const Look accept_over = load_look("rsrc://nuv.accept.over.png");
  ASSERT_GT(accept_over.width, 0);
  WidgetSession session;
  std::atomic<int> zone{0}, accept{0}, welcome_answer{0}, licence_answer{0};
  std::atomic<bool> licence_waits{false};
  std::vector<std::string> failures;  // the user's, in order

  const auto act = [&] {
    User user(session, _d);
    // A step that failed: told, and the run let go.
    const auto failed = [&](const ::testing::AssertionResult& result) {
      if (result) return false;
      failures.push_back(result.message());
      user.let_go();
      return true;
    };
    const auto unless = [](bool ok, const char* why) {
      return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << why;
    };
    if (failed(user.page_waits())) return;
    const bool shown = x11_waits::until([&] {
      XWindowAttributes a{};
      return XGetWindowAttributes(_d, user.x_window(), &a) && a.map_state == IsViewable;
    });
    if (failed(unless(shown, "the window never showed"))) return;
    if (GetParam() == Manager::openbox) {
      if (failed(unless(openbox_caught_up(), "openbox never framed the window"))) return;
    } else {
      _frame = std::make_unique<reparenting_manager::Frame>(_d, user.x_window());
      if (failed(unless(_frame->restacked(), "the window was not restacked in its frame"))) return;
      // The window heard where it stood in the frame at the top left.
      const HWND hwnd = user.window();
      const bool heard = x11_waits::until([&] {
        POINT framed{0, 0};
        session.on_gui([&] { ClientToScreen(hwnd, &framed); });
        return framed.x == reparenting_manager::kBorder && framed.y == reparenting_manager::kTitle;
      });
      if (failed(unless(heard, "the window never heard it was framed"))) return;
      _frame->move_home();
    }
    const POINT at = user.place();

    // Welcome: a click in the middle of the page.
    const POINT middle{at.x + 250, at.y + 175};
    user.pointer(middle, true);
    if (failed(user.read_and_settled(user.nudged(middle)))) return;
    const bool taken = user.answered(welcome_answer);
    if (failed(unless(taken, "the click in the middle of the welcome page was not taken"))) return;

    // Licence: the pointer over Accept, then a click on it.
    if (failed(unless(x11_waits::until([&] { return licence_waits.load(); }), "the licence page never came")) ||
        failed(user.page_waits()))
      return;
    const bool before = shows(session.window_pixels(), accept_over, kAcceptX, kAcceptY);
    if (failed(unless(!before, "Accept shows the pointer over it before it came"))) return;
    const POINT over_accept{at.x + kAcceptX + accept_over.width / 2, at.y + kAcceptY + accept_over.height / 2};
    user.pointer(over_accept, false);
    if (failed(user.read_and_settled(over_accept))) return;
    const bool over = shows(session.window_pixels(), accept_over, kAcceptX, kAcceptY);
    if (failed(unless(over, "Accept does not show the pointer over it"))) return;
    user.pointer(over_accept, true);
    if (failed(user.read_and_settled(user.nudged(over_accept)))) return;
    failed(unless(user.answered(licence_answer), "the click on Accept was not taken"));
  };

  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    const int back = engine.api_gui_create_image("rsrc://nuv.welcome", 0, 0);
    zone = engine.api_gui_create_click_zone(0, 0, 500, 350);
    engine.api_gui_synchronize();
    std::thread user(act);
    welcome_answer = engine.api_gui_wait_signal();
    if (welcome_answer == zone) {
      accept = engine.api_gui_create_button("rsrc://nuv.accept", kAcceptX, kAcceptY);
      engine.api_gui_create_button("rsrc://nuv.not.accept", kAcceptX, 309);
      engine.api_gui_set_image(back, "rsrc://nuv.license.back");
      engine.api_gui_synchronize();
      licence_waits = true;
      licence_answer = engine.api_gui_wait_signal();
    }
    user.join();
  })) << session.error();
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(welcome_answer, zone) << "the welcome page's click zone";
  EXPECT_EQ(licence_answer, accept) << "Accept";
}

INSTANTIATE_TEST_SUITE_P(InstallerWindow, InstallerWindowUnderManager,
                         ::testing::Values(Manager::none, Manager::openbox), manager_name);

}  // namespace
