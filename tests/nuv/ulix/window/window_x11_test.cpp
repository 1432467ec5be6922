// A window with a view on the test run's X server: what the render thread
// presents is what the view's X window shows (a screenshot is kept in the
// build folder: window_x11_scene.png), input given with XTest reaches the
// frames as injected input does headless, an exposed region is redrawn
// alone, the window manager's close protocol asks the close delegate, a
// resize from outside reaches the view, and focus taken by another X client
// ends what the user held.
// Waits on the X server have generous limits and check order, not duration.
#include <d3d9.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "../directx/scene.h"
#include "PngFile.h"
#include "hang_limit.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Color.h"
#include "nuv/ulix/FrameSignal.h"
#include "nuv/ulix/ImageLoader.h"
#include "win32/user_input.h"
#include "win32_testing_keyboard.h"
#include "window_fixture.h"
#include "win32_testing_ui.h"
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace window_test {
namespace {

namespace t = win32test::d3d9;
using view_test::Drawer;
using directx_test::SCENE_HEIGHT;
using directx_test::SCENE_WIDTH;

ulix::Bitmap load_picture(const std::string& name) {
  ulix::Bitmap bitmap;
  EXPECT_TRUE(ulix::ImageLoader::use_instance().load(bitmap, std::string(DATA_DIR) + "/" + name, true)) << name;
  return bitmap;
}

struct SignalLog {
  explicit SignalLog(ulix::FrameSignal& s) {
    s._press = nuv::util::Delegate::bind<&SignalLog::press>(this);
    s._release = nuv::util::Delegate::bind<&SignalLog::release>(this);
    s._click = nuv::util::Delegate::bind<&SignalLog::click>(this);
  }
  void press(ulix::FrameSignal::Event&) { log.push_back("press"); }
  void release(ulix::FrameSignal::Event&) { log.push_back("release"); }
  void click(ulix::FrameSignal::Event&) { log.push_back("click"); }
  Log log;
};

class WindowX11 : public WindowTest {
 protected:
  void SetUp() override {
    const char* headless = std::getenv("VELBRIN_HEADLESS");
    saved = headless ? headless : "";
    unsetenv("VELBRIN_HEADLESS");
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
    XTestFakeMotionEvent(display, -1, 900, 700, CurrentTime);
    XSync(display, False);
    win32test::reset_keyboard();
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    EXPECT_EQ(win32test::x11_resource_count(), 0u);
    if (display) XCloseDisplay(display);
    setenv("VELBRIN_HEADLESS", saved.c_str(), 1);
  }

  // The installer's kind of window with that client size and a view over
  // all of it, shown, active and holding the X focus.
  ulix::View& open_shown(int width, int height) {
    open(Window::create(), width, height);
    EXPECT_NE(x_child(), 0u);
    EXPECT_TRUE(pump_until([&] { return GetActiveWindow() == window->get_handle(); }));
    SetFocus(child());
    pump();
    log().clear();
    return view();
  }
  HWND child() { return view_hwnd(); }
  int map_state() {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, static_cast<::Window>(win32::x11_window_of(window->get_handle())), &a))
      return -1;
    return a.map_state;
  }
  ::Window x_child() { return static_cast<::Window>(win32::x11_window_of(child())); }

  // Until `done` holds; false after a hang (a busy machine may take its
  // time, the answer is what counts).
  bool pump_until(const std::function<bool()>& done) {
    const auto limit = testsupport::hang_deadline();
    while (std::chrono::steady_clock::now() < limit) {
      pump();
      if (done()) return true;
      usleep(10000);
    }
    return false;
  }
  void pointer_to(int x, int y) {  // the view's client coordinates
    POINT p{x, y};
    ClientToScreen(child(), &p);
    XTestFakeMotionEvent(display, -1, p.x, p.y, CurrentTime);
    XSync(display, False);
  }
  void button(unsigned b, bool down) {
    XTestFakeButtonEvent(display, b, down, CurrentTime);
    XSync(display, False);
  }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XSync(display, False);
  }
  // Pumps until the view's log holds `count` entries (or gives up), then answers it.
  Log log_after(size_t count) {
    pump_until([&] { return log().size() >= count; });
    return log();
  }

  std::vector<uint32_t> x_pixels(int width, int height) {
    XSync(display, False);
    XImage* image = XGetImage(display, x_child(), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  std::string saved;
  Display* display = nullptr;
  Drawer drawer;  // outlives the views, which the fixture's tear-down closes
};

TEST_F(WindowX11, TheXWindowShowsTheLastPresentedFramePixelForPixel) {
  ulix::Bitmap tile = load_picture("tile16.png");
  ulix::Bitmap odd = load_picture("odd10x6.png");
  drawer._draw = [&](ulix::GraphicContextInterface& gc) { directx_test::draw_scene(gc, tile, odd); };
  ulix::View& view = open_shown(SCENE_WIDTH, SCENE_HEIGHT);
  view.set_drawer(drawer);
  const RECT all{0, 0, SCENE_WIDTH, SCENE_HEIGHT};
  InvalidateRect(child(), &all, FALSE);
  pump();
  frame();
  const t::Frame presented = t::presented(child());
  ASSERT_EQ(presented.width, SCENE_WIDTH);
  std::vector<uint32_t> expected(presented.pixels);
  for (uint32_t& p : expected) p &= 0xFFFFFF;
  const std::vector<uint32_t> shown = x_pixels(SCENE_WIDTH, SCENE_HEIGHT);
  EXPECT_EQ(shown, expected);
  vsthost::Picture screenshot;
  screenshot.width = SCENE_WIDTH;
  screenshot.height = SCENE_HEIGHT;
  for (uint32_t p : shown) screenshot.pixels.push_back(0xFF000000u | p);
  EXPECT_TRUE(vsthost::write_png(std::string(OUT_DIR) + "/window_x11_scene.png", screenshot));
}

TEST_F(WindowX11, AnExposedRegionIsRedrawnAlone) {
  ulix::View& view = open_shown(200, 150);
  view.set_drawer(drawer);
  // The window's own first exposures may come in late on a busy machine:
  // they are drawn and forgotten before the test's own. The server reports
  // them when the windows show, so a move given once both show reaches the
  // view after them, away from where the cover will lie.
  ASSERT_TRUE(pump_until([&] {
    XWindowAttributes a{};
    return map_state() == IsViewable && XGetWindowAttributes(display, x_child(), &a) && a.map_state == IsViewable;
  }));
  recorder()._log_moves = true;
  pointer_to(150, 120);
  ASSERT_TRUE(pump_until([&] {
    for (const std::string& entry : log())
      if (entry.starts_with("move ")) return true;
    return false;
  }));
  recorder()._log_moves = false;
  // What the passes so far invalidated is drawn by the next frames.
  pump();
  frame();
  frame();
  drawer.clear();
  // Another client's window covers part of the view, then goes.
  POINT corner{30, 20};
  ClientToScreen(child(), &corner);
  const ::Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), corner.x, corner.y, 50, 25, 0, 0, 0);
  XSetWindowAttributes override{};
  override.override_redirect = True;
  XChangeWindowAttributes(display, cover, CWOverrideRedirect, &override);
  XMapRaised(display, cover);
  XSync(display, False);
  XDestroyWindow(display, cover);
  XSync(display, False);
  // The server may report the region in pieces, drawn in one frame or more.
  const wexa::Rect exposed(30, 20, 50, 25);
  auto drawn = [&] {
    wexa::Rect all;
    for (const wexa::Rect& clip : drawer.clips()) all.merge(clip);
    return all;
  };
  ASSERT_TRUE(pump_until([&] {
    frame();
    return drawn() == exposed;
  })) << "drawn: " << drawn().x << "," << drawn().y << " " << drawn().w << "x" << drawn().h;
  for (const wexa::Rect& clip : drawer.clips()) EXPECT_TRUE(exposed.contains(clip));
}

TEST_F(WindowX11, AClickOnASignalFrameClicksADragOutDoesNot) {
  ulix::View& view = open_shown(200, 150);
  ulix::AutoFramePtr<ulix::FrameSignal> signal(new ulix::FrameSignal);
  signal->set_origin(wexa::Point(10, 10));
  signal->set_size(wexa::Size(40, 20));
  view.get_root().push_back(*signal);
  SignalLog signals(*signal);
  pointer_to(20, 15);
  button(1, true);
  button(1, false);
  ASSERT_TRUE(pump_until([&] { return signals.log.size() >= 3; }));
  EXPECT_EQ(signals.log, (Log{"press", "click", "release"}));
  signals.log.clear();
  win32test::advance_clock_ms(1000);  // not a double click
  pointer_to(20, 15);
  button(1, true);
  pointer_to(120, 100);
  button(1, false);
  ASSERT_TRUE(pump_until([&] { return signals.log.size() >= 2; }));
  for (int i = 0; i < 20; ++i) {  // anything more would come now
    pump();
    usleep(10000);
  }
  EXPECT_EQ(signals.log, (Log{"press", "release"}));
  signal->remove_from_parents();
}

TEST_F(WindowX11, WheelNotchesAndTheHorizontalWheel) {
  open_shown(200, 150);
  pointer_to(50, 50);
  for (unsigned b : {4u, 5u, 6u, 7u}) {
    button(b, true);
    button(b, false);
  }
  // Left (button 6) turns as the wheel away from the user with Shift held.
  EXPECT_EQ(log_after(4), (Log{"wheel 0,1", "wheel 0,-1", "wheel 1,0", "wheel -1,0"}));
}

TEST_F(WindowX11, TypedTextArrivesExactlyAndKeysByTheirPlace) {
  open_shown(200, 150);
  // Each character on a spare key given its symbol.
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  const KeyCode spare = static_cast<KeyCode>(max_code - 1);
  // The server tells every client of a new mapping before the key that
  // follows it; the next mapping waits until the window has read its key,
  // which it reads by the mapping in force.
  size_t typed = 0;
  for (KeySym sym : {KeySym('a'), KeySym(0xE9), KeySym(0x10020AC), KeySym(0x101F600)}) {
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display, spare, 2, both, 1);
    XTestFakeKeyEvent(display, spare, True, CurrentTime);
    XTestFakeKeyEvent(display, spare, False, CurrentTime);
    XSync(display, False);
    ++typed;
    ASSERT_TRUE(pump_until([&] { return log().size() >= typed; })) << "key " << typed << " never arrived";
  }
  EXPECT_EQ(log_after(4), (Log{"text a", "text \xC3\xA9", "text \xE2\x82\xAC", "text \xF0\x9F\x98\x80"}));
  log().clear();
  key(XK_Control_L, true);
  key(XK_c, true);
  key(XK_c, false);
  key(XK_Control_L, false);
  const Log keys = log_after(4);
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys[1].rfind("key+ ctrl+L2+", 0), 0u) << keys[1];
}

TEST_F(WindowX11, FocusTakenByAnotherClientEndsWhatTheUserHeld) {
  open_shown(200, 150);
  ASSERT_TRUE(pump_until([&] {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == static_cast<::Window>(win32::x11_window_of(window->get_handle()));
  }));
  pointer_to(40, 40);
  button(1, true);
  ASSERT_EQ(log_after(1), Log{"press b1 c1"});
  log().clear();
  const ::Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 600, 40, 40, 0, 0, 0);
  XMapWindow(display, other);
  XSync(display, False);
  // Only a viewable window takes the focus.
  ASSERT_TRUE(pump_until([&] {
    XWindowAttributes a{};
    return XGetWindowAttributes(display, other, &a) && a.map_state == IsViewable;
  }));
  XSetInputFocus(display, other, RevertToParent, CurrentTime);
  XSync(display, False);
  const Log after = log_after(1);
  EXPECT_NE(std::find(after.begin(), after.end(), "lost"), after.end()) << ::testing::PrintToString(after);
  button(1, false);
  XDestroyWindow(display, other);
  pump();
}

struct CloseJournal {
  bool veto = false;
  std::vector<int> phases;
  void on_close(Window::CloseRequest& request) {
    phases.push_back(request.phase);
    if (veto) request.allow = false;
  }
};

TEST_F(WindowX11, TheCloseProtocolAsksTheDelegateAndOnlyHides) {
  open_shown(200, 150);
  CloseJournal journal;
  window->set_close_delegate(nuv::util::Delegate::bind<&CloseJournal::on_close>(&journal));
  auto ask_to_close = [&] {
    const ::Window top = static_cast<::Window>(win32::x11_window_of(window->get_handle()));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = top;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, top, False, 0, &e);
    XSync(display, False);
  };
  journal.veto = true;
  ask_to_close();
  ASSERT_TRUE(pump_until([&] { return !journal.phases.empty(); }));
  EXPECT_EQ(map_state(), IsViewable);
  journal.veto = false;
  journal.phases.clear();
  ask_to_close();
  ASSERT_TRUE(pump_until([&] { return map_state() == IsUnmapped; }));
  EXPECT_EQ(journal.phases, (std::vector<int>{0, 1}));
  EXPECT_TRUE(IsWindow(window->get_handle()));
  window->set_close_delegate(nuv::util::Delegate());
}

TEST_F(WindowX11, AResizeFromOutsideReachesTheViewWhichPresentsAtItsNewSize) {
  drawer._draw = [](ulix::GraphicContextInterface& gc) {
    gc.set_fill_color(ulix::Color(1.f, 0.2f, 0.6f, 0.4f));
    gc.fill_rect(wexa::Rect(0, 0, 1000, 1000));
  };
  ulix::View& shown = open_shown(200, 150);
  shown.set_drawer(drawer);
  const ::Window top = static_cast<::Window>(win32::x11_window_of(window->get_handle()));
  XResizeWindow(display, top, 260, 170);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return shown.get_size() == wexa::Size(260, 170); }));
  ASSERT_TRUE(pump_until([&] {
    frame();
    return t::presented(child()).width == 260;
  }));
  const t::Frame presented = t::presented(child());
  std::vector<uint32_t> expected(presented.pixels);
  for (uint32_t& p : expected) p &= 0xFFFFFF;
  EXPECT_EQ(x_pixels(260, 170), expected);
}

}  // namespace
}  // namespace window_test
