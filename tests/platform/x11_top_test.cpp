// Top-level windows on the test run's Xvfb: a top-level window of ours is an
// X top-level window and its child an X subwindow; what a render thread
// presents shows in them; another X client (this test, on a connection of
// its own) moves, frames (as a window manager does), closes, covers and
// focuses them, types into them with XTest, reads and sets the clipboard,
// and holds the cursor image up to what was set. The input scenarios also run headless, driven through the
// stand-in's test API, and must give the same messages.
// Waits on the X server have generous limits and check order, not duration.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui_fixture.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"
#include "win32_testing_dialogs.h"
#include "win32_testing_keyboard.h"
#include <commdlg.h>
#include <d3d9.h>
#include <objbase.h>
#include <shlobj.h>
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "caller_locale.h"
#include "choose_through.h"
#include "x11_waits.h"
#include "private_home.h"
#include "reparenting_manager.h"
#include "save_setting_dialog.h"
#include "zenity_chooser.h"

namespace {

using namespace ui_test;

constexpr int kLeft = 100, kTop = 80, kWidth = 200, kHeight = 150;       // the top-level window
constexpr int kChildX = 20, kChildY = 10, kChildW = 160, kChildH = 120;  // its child, the view

// Pumps until `done` holds, with a limit only a stuck test reaches.
bool pump_until(const std::function<bool()>& done) {
  return x11_waits::until([&] {
    pump();
    return done();
  });
}

// Everything the window system tells the windows, beyond what ui_fixture records.
bool wanted(UINT m) {
  return recorded(m) || m == WM_MOVE || m == WM_SIZE || m == WM_CLOSE || m == WM_ACTIVATEAPP || m == WM_ACTIVATE ||
         m == WM_UNICHAR || m == WM_MOUSELEAVE || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// What WM_CLOSE does: destroy (the default), hide, or nothing (a veto).
enum class OnClose { kDefault, kHide, kVeto };
OnClose g_on_close = OnClose::kDefault;
std::vector<SHORT> g_ctrl_at_key;  // GetKeyState(VK_CONTROL) as each WM_KEYDOWN arrived

LRESULT CALLBACK top_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KEYDOWN) g_ctrl_at_key.push_back(GetKeyState(VK_CONTROL));
  if (message == WM_CLOSE && g_on_close != OnClose::kDefault) {
    log().push_back(Seen{hwnd, message, wparam, lparam});
    if (g_on_close == OnClose::kHide) ShowWindow(hwnd, SW_HIDE);
    return 0;
  }
  if (wanted(message) && !recorded(message)) log().push_back(Seen{hwnd, message, wparam, lparam});
  return recording_proc(hwnd, message, wparam, lparam);
}

std::vector<Seen> only(const std::vector<UINT>& messages, HWND hwnd = nullptr) {
  std::vector<Seen> out;
  for (const Seen& s : log())
    if (std::find(messages.begin(), messages.end(), s.message) != messages.end() && (!hwnd || s.hwnd == hwnd))
      out.push_back(s);
  return out;
}

// The pixels an X window shows, once the server has drawn what was sent.
std::vector<uint32_t> x_pixels(Display* d, ::Window w, int width, int height) {
  XSync(d, False);
  return x11_waits::pixels(d, w, width, height);
}

std::vector<uint32_t> frame_pixels(HWND hwnd) {
  std::vector<uint32_t> pixels = win32::window_pixels(hwnd).pixels;
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Draws rectangles of a few colours with the software device, as the
// installer's render thread does, and presents them into the window.
void present_pattern(HWND hwnd, uint32_t background, int presents = 1) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_COPY;
  pp.hDeviceWindow = hwnd;
  pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device) == D3D_OK) {
    for (int i = 0; i < presents; ++i) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 0, 0);
      const D3DRECT marks[] = {{0, 0, 8, 6}, {30, 20, 70, 90}, {100, 5, 158, 40}, {kChildW - 3, kChildH - 3, kChildW, kChildH}};
      const D3DCOLOR colours[] = {0xFFF00010, 0xFF1020E0, 0xFFFFFF00, 0xFF00FFFF};
      for (size_t m = 0; m < 4; ++m) device->Clear(1, &marks[m], D3DCLEAR_TARGET, colours[m], 0, 0);
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    device->Release();
  }
  d3d->Release();
}

// Keeps the environment's answer to the display question as it was.
class Environment {
 public:
  explicit Environment(bool on_display) {
    const char* v = std::getenv("VELBRIN_HEADLESS");
    _had = v != nullptr;
    if (v) _value = v;
    if (on_display) unsetenv("VELBRIN_HEADLESS");
    else setenv("VELBRIN_HEADLESS", "1", 1);
  }
  ~Environment() {
    if (_had) setenv("VELBRIN_HEADLESS", _value.c_str(), 1);
    else unsetenv("VELBRIN_HEADLESS");
  }

 private:
  bool _had = false;
  std::string _value;
};

class TopWindow : public ::testing::Test {
 protected:
  explicit TopWindow(bool on_display = true) : environment(on_display), on_display(on_display) {}

  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
    // The pointer starts away from the windows.
    XTestFakeMotionEvent(display, -1, 900, 700, CurrentTime);
    XSync(display, False);
    win32::move_pointer(900, 700);
    win32test::reset_keyboard();
    g_on_close = OnClose::kDefault;
    register_class(u"TopX11", CS_DBLCLKS, top_proc);
    top = CreateWindowExW(0, u"TopX11", u"Velbrin \u2014 \u00e9t\u00e9 \U0001F600", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                          kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    view = CreateWindowExW(0, u"TopX11", u"", WS_CHILD | WS_VISIBLE, kChildX, kChildY, kChildW, kChildH, top,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    if (on_display) {
      ASSERT_NE(win32::x11_window_of(top), 0u);
      ASSERT_NE(win32::x11_window_of(view), 0u);
      ASSERT_TRUE(pump_until([&] { return map_state(top) == IsViewable; }));
    } else {
      ASSERT_EQ(win32::x11_window_of(top), 0u);
    }
    SetFocus(view);
    pump();
    // On the display the window takes the X focus, and with it the activation.
    if (on_display) {
      ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == top && GetFocus() == view; }));
    }
    log().clear();
    g_ctrl_at_key.clear();
  }

  void TearDown() override {
    if (IsWindow(top)) DestroyWindow(top);
    pump();
    EXPECT_EQ(win32test::x11_resource_count(), 0u);
    win32test::reset_keyboard();
    if (display) XCloseDisplay(display);
  }

  int map_state(HWND hwnd) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, static_cast<::Window>(win32::x11_window_of(hwnd)), &a)) return -1;
    return a.map_state;
  }
  ::Window x_of(HWND hwnd) { return static_cast<::Window>(win32::x11_window_of(hwnd)); }
  // Pumps until the window has read every event the server sent it so far:
  // a repaint asked of the server now reaches it after them, and after the
  // messages they posted.
  ::testing::AssertionResult caught_up() {
    const size_t painted = only({WM_PAINT}, top).size();
    XClearArea(display, x_of(top), 0, 0, 1, 1, True);
    XSync(display, False);
    if (pump_until([&] { return only({WM_PAINT}, top).size() > painted; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window never repainted";
  }
  // A click on the display in the middle of the view, the window's top left
  // at (x, y) on the screen: the view hears its press and release there,
  // and nothing else hears a button.
  void click_in_the_middle_of_the_view(int x, int y) {
    log().clear();
    XTestFakeMotionEvent(display, -1, x + kChildX + kChildW / 2, y + kChildY + kChildH / 2, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(caught_up());
    EXPECT_EQ(only({WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<Seen>{mouse(view, WM_LBUTTONDOWN, MK_LBUTTON, kChildW / 2, kChildH / 2),
                                 mouse(view, WM_LBUTTONUP, 0, kChildW / 2, kChildH / 2)}));
  }

  // Input as a user gives it: through the X server, or headless through the test API.
  void pointer_to(HWND hwnd, int x, int y) {
    if (!on_display) {
      win32::move_to(hwnd, x, y);
      return;
    }
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    XTestFakeMotionEvent(display, -1, p.x, p.y, CurrentTime);
    XSync(display, False);
  }
  void button(unsigned b, bool down) {
    if (on_display) {
      XTestFakeButtonEvent(display, b, down, CurrentTime);
      XSync(display, False);
      return;
    }
    if (b <= 3) {
      if (down) win32::press(kButtons[b - 1]);
      else win32::release(kButtons[b - 1]);
      return;
    }
    if (!down) return;
    // Headless, the horizontal wheel is the wheel turned with Shift held.
    if (b >= 6) win32::hold_key(VK_SHIFT, true);
    win32::turn_wheel(b == 4 || b == 6 ? WHEEL_DELTA : -WHEEL_DELTA);
    if (b >= 6) win32::hold_key(VK_SHIFT, false);
  }
  void key(KeySym sym, UINT vk, bool down) {
    if (!on_display) {
      win32::inject_key(GetFocus(), vk, down);
      return;
    }
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XSync(display, False);
  }
  // Types a text: headless as the test API types, on the display with XTest
  // on a spare key given each character's key symbol. The server tells every
  // client of a new mapping before the key that follows it; the next mapping
  // waits until the program has read its key, which it reads by the mapping
  // in force.
  void type(const std::u16string& text) {
    if (!on_display) {
      win32::type_text(text);
      return;
    }
    size_t typed = only({WM_CHAR, WM_UNICHAR}).size();
    int min_code = 0, max_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    const KeyCode spare = static_cast<KeyCode>(max_code - 1);
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      KeySym sym = c < 0x100 ? c : 0x1000000 + c;
      KeySym both[2] = {sym, sym};
      XChangeKeyboardMapping(display, spare, 2, both, 1);
      XTestFakeKeyEvent(display, spare, True, CurrentTime);
      XTestFakeKeyEvent(display, spare, False, CurrentTime);
      XSync(display, False);
      ++typed;
      ASSERT_TRUE(pump_until([&] { return only({WM_CHAR, WM_UNICHAR}).size() >= typed; }))
          << "character " << typed << " never arrived";
    }
  }

  static constexpr win32::Button kButtons[3] = {win32::Button::kLeft, win32::Button::kMiddle,
                                                    win32::Button::kRight};
  Environment environment;
  const bool on_display;
  Display* display = nullptr;
  HWND top = nullptr;
  HWND view = nullptr;
};

class TopWindowBothWays : public TopWindow, public ::testing::WithParamInterface<bool> {
 protected:
  TopWindowBothWays() : TopWindow(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(DisplayAndHeadless, TopWindowBothWays, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OnDisplay" : "Headless"; });

TEST_F(TopWindow, IsAnXTopLevelWindowWithItsChildAsSubwindow) {
  // The title in UTF-8, and no decoration for a window without caption or border.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, x_of(top), XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType,
                     &type, &format, &count, &after, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Velbrin \u2014 \u00e9t\u00e9 \U0001F600");
  XFree(data);
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XGetWindowProperty(display, x_of(top), motif, 0, 5, False, motif, &type, &format, &count, &after, &data);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(count, 5u);
  EXPECT_EQ(reinterpret_cast<long*>(data)[2], 0) << "decorations";
  XFree(data);
  SetWindowTextW(top, u"Second");
  XGetWindowProperty(display, x_of(top), XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType,
                     &type, &format, &count, &after, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Second");
  XFree(data);

  // The child lies inside the top window where the window system puts it.
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  XQueryTree(display, x_of(view), &root, &parent, &children, &n);
  if (children) XFree(children);
  EXPECT_EQ(parent, x_of(top));
  XWindowAttributes a{};
  XGetWindowAttributes(display, x_of(view), &a);
  EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), (std::vector<int>{kChildX, kChildY, kChildW, kChildH}));
  MoveWindow(view, 5, 6, 50, 40, TRUE);
  XGetWindowAttributes(display, x_of(view), &a);
  EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), (std::vector<int>{5, 6, 50, 40}));

  // Shown and hidden: mapped and unmapped.
  ShowWindow(top, SW_HIDE);
  EXPECT_EQ(map_state(top), IsUnmapped);
  ShowWindow(top, SW_SHOW);
  EXPECT_EQ(map_state(top), IsViewable);
  ShowWindow(view, SW_HIDE);
  EXPECT_EQ(map_state(view), IsUnmapped);
  // A destroyed child takes its subwindow with it.
  const ::Window gone = x_of(view);
  DestroyWindow(view);
  XSync(display, False);
  XQueryTree(display, x_of(top), &root, &parent, &children, &n);
  if (children) XFree(children);
  EXPECT_EQ(n, 0u);
  (void)gone;
}

TEST_F(TopWindow, FramesARenderThreadPresentsShowPixelForPixel) {
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared memory" : "through the connection");
    win32test::set_x11_shared_memory(shared);
    const uint32_t background = shared ? 0xFF30C060 : 0xFF603010;
    std::thread render([&] { present_pattern(view, background); });
    render.join();
    // Shown by the render thread itself: the window's thread need not pump.
    const std::vector<uint32_t> frame = frame_pixels(view);
    ASSERT_EQ(frame[kChildW * 50 + 50], 0x1020E0u);
    EXPECT_EQ(x_pixels(display, x_of(view), kChildW, kChildH), frame);
  }
  win32test::set_x11_shared_memory(true);
}

TEST_F(TopWindow, AnExposedRegionIsRepaintedAloneAndShownAgain) {
  std::thread render([&] { present_pattern(view, 0xFF30C060); });
  render.join();
  pump();
  log().clear();
  // Another client's window covers part of the view, then goes.
  const ::Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), kLeft + kChildX + 30,
                                             kTop + kChildY + 40, 50, 25, 0, 0, 0xFFFFFF);
  XSetWindowAttributes override{};
  override.override_redirect = True;
  XChangeWindowAttributes(display, cover, CWOverrideRedirect, &override);
  XMapRaised(display, cover);
  XSync(display, False);
  XDestroyWindow(display, cover);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return !only({WM_PAINT}).empty(); }));
  pump();
  // The region only is repainted, by the view that lost it.
  EXPECT_EQ(only({WM_PAINT}), (std::vector<Seen>{paint(view, RECT{30, 40, 80, 65})}));
  EXPECT_EQ(x_pixels(display, x_of(view), kChildW, kChildH), frame_pixels(view));
}

TEST_F(TopWindow, MovesAndSizesFromOutsideReachTheWindow) {
  XMoveResizeWindow(display, x_of(top), 140, 120, 260, 170);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return only({WM_SIZE}).size() >= 1; }));
  EXPECT_EQ(only({WM_MOVE, WM_SIZE}), (std::vector<Seen>{Seen{top, WM_MOVE, 0, MAKELPARAM(140, 120)},
                                                         Seen{top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(260, 170)}}));
  RECT r{};
  GetWindowRect(top, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{140, 120, 400, 290}));
  // The window presents at its new size.
  MoveWindow(view, 0, 0, 260, 170, TRUE);
  log().clear();
  std::thread render([&] { present_pattern(view, 0xFF30C060); });
  render.join();
  EXPECT_EQ(x_pixels(display, x_of(top), 260, 170), frame_pixels(top));
  // Moved by the program, the X window follows.
  SetWindowPos(top, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  XSync(display, False);
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, x_of(top), DefaultRootWindow(display), 0, 0, &x, &y, &child);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{30, 40}));
}

TEST_F(TopWindow, TheCloseProtocolAsksTheProgram) {
  auto ask_to_close = [&] {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x_of(top);
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, x_of(top), False, 0, &e);
    XSync(display, False);
  };
  g_on_close = OnClose::kVeto;
  ask_to_close();
  ASSERT_TRUE(pump_until([&] { return !only({WM_CLOSE}).empty(); }));
  EXPECT_EQ(map_state(top), IsViewable);
  g_on_close = OnClose::kHide;
  log().clear();
  ask_to_close();
  ASSERT_TRUE(pump_until([&] { return !only({WM_CLOSE}).empty(); }));
  EXPECT_TRUE(IsWindow(top));
  EXPECT_EQ(map_state(top), IsUnmapped);
}

// A reparenting window manager's steps played on the window, no manager
// running on the display: framed at the root's top left, the window hears a
// real ConfigureNotify there; then the frame goes to where the program had
// put the window, and nothing more is said, while a message box of the
// window is open. What the program places from its window's place, and the
// pointer, then find the window where the server has it: a popup menu
// opened at a point of the view, a message box over the window (the click
// on its button taken), the one-line dialog over it, and a click in the
// middle of the view. The window was moved far from where the frame first
// stood.
TEST_F(TopWindow, AfterAReparentingManagersStepsTheWindowIsWhereTheServerHasIt) {
  constexpr int kHomeX = 700, kHomeY = 600;
  const RECT shown{kHomeX, kHomeY, kHomeX + kWidth, kHomeY + kHeight};
  const auto over_window = [&](const XWindowAttributes& a) {
    return a.x >= shown.left && a.x < shown.right && a.y >= shown.top && a.y < shown.bottom;
  };
  // Another connection plays the user while the program runs the popup's
  // modal loop: it finds the popup, notes where it lies and answers it.
  const COLORREF face_colour = GetSysColor(COLOR_BTNFACE);
  const uint32_t face = (uint32_t(GetRValue(face_colour)) << 16) | (uint32_t(GetGValue(face_colour)) << 8) |
                        GetBValue(face_colour);
  std::vector<::Window> popups;  // those of the cases before, which may not have gone yet
  const auto with_user = [&](const std::function<void()>& open, const std::function<void(Display*, ::Window)>& answer) {
    XWindowAttributes at{};
    std::thread user([&] {
      Display* d = XOpenDisplay(nullptr);
      const x11_waits::Popup popup = x11_waits::next_popup(d, face, popups);
      if (popup.window) {
        at = popup.at;
        popups.push_back(popup.window);
        answer(d, popup.window);
      }
      XCloseDisplay(d);
    });
    open();
    user.join();
    return at;
  };
  // Escape, until the popup has gone: a menu takes the keyboard only once drawn.
  const auto escape = [](Display* d, ::Window popup) {
    x11_waits::until([&] {
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Escape), True, CurrentTime);
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Escape), False, CurrentTime);
      XSync(d, False);
      return x11_waits::until(
          [&] {
            XWindowAttributes a;
            return !XGetWindowAttributes(d, popup, &a) || a.map_state != IsViewable;
          },
          std::chrono::milliseconds(500));
    });
  };

  SetWindowPos(top, nullptr, kHomeX, kHomeY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  XSync(display, False);
  reparenting_manager::Frame frame(display, x_of(top));
  ASSERT_TRUE(frame.restacked());
  ASSERT_TRUE(pump_until([&] {
    POINT p{0, 0};
    ClientToScreen(top, &p);
    return p.x == reparenting_manager::kBorder && p.y == reparenting_manager::kTitle;
  })) << "the window heard where it stood in the frame";
  // The box's loop reads the frame's move before the key that closes it
  // (the main thread, in the box's loop, leaves the test's connection alone).
  with_user([&] { MessageBoxA(top, "The frame moves meanwhile", "Framed", MB_OK); },
            [&](Display* d, ::Window box) {
              frame.move_home();
              escape(d, box);
            });
  ASSERT_TRUE(caught_up());

  {
    SCOPED_TRACE("a popup menu at a point of the view");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 7, "Item");
    POINT at{10, 10};
    ClientToScreen(view, &at);
    const XWindowAttributes a = with_user([&] { TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, top, nullptr); },
                                          escape);
    DestroyMenu(menu);
    EXPECT_EQ((std::vector<int>{a.x, a.y}), (std::vector<int>{kHomeX + kChildX + 10, kHomeY + kChildY + 10}));
  }
  {
    SCOPED_TRACE("a message box");
    int answer = 0;
    const XWindowAttributes a = with_user(
        [&] { answer = MessageBoxA(top, "Could not read Z:\\dir\\s1.cfg.txt", "Error", MB_OKCANCEL); },
        [](Display* d, ::Window box) {
          // Its first button from the left, told by its white face.
          XWindowAttributes at{};
          XGetWindowAttributes(d, box, &at);
          const std::vector<uint32_t> pixels = x11_waits::pixels(d, box, at.width, at.height);
          int left = at.width, top = 0;
          for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] == 0xFFFFFFu && int(i % size_t(at.width)) < left) {
              left = int(i % size_t(at.width));
              top = int(i / size_t(at.width));
            }
          XTestFakeMotionEvent(d, -1, at.x + at.border_width + left + 6, at.y + at.border_width + top + 6,
                               CurrentTime);
          XTestFakeButtonEvent(d, 1, True, CurrentTime);
          XTestFakeButtonEvent(d, 1, False, CurrentTime);
          XSync(d, False);
        });
    EXPECT_TRUE(over_window(a)) << a.x << ", " << a.y;
    EXPECT_EQ(answer, IDOK) << "the click on its button";
  }
  {
    SCOPED_TRACE("the one-line dialog");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);  // no zenity: the one-line dialog asks
    const XWindowAttributes a = with_user([&] { ask_to_save_setting_file(top); }, escape);
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(over_window(a)) << a.x << ", " << a.y;
  }
  {
    SCOPED_TRACE("a click in the middle of the view");
    click_in_the_middle_of_the_view(kHomeX, kHomeY);
  }
}

// A manager that holds the root's redirection refuses a move the program
// asks for and says nothing of it (no synthetic ConfigureNotify): the window
// stays where it was. The next pointer event over it tells the window where
// it is before it is routed: a click in the middle of the view reaches the
// view.
TEST_F(TopWindow, APointerEventOverTheWindowTellsItWhereAManagerKeptIt) {
  const ::Window root = DefaultRootWindow(display);
  XWindowAttributes before{};
  XGetWindowAttributes(display, root, &before);
  struct Redirection {
    Display* d;
    ::Window root;
    long mask;
    ~Redirection() {
      XSelectInput(d, root, mask);
      XSync(d, False);
    }
  } redirection{display, root, before.your_event_mask};
  XSelectInput(display, root, before.your_event_mask | SubstructureRedirectMask);
  XSync(display, False);
  SetWindowPos(top, nullptr, 700, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(caught_up());
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, x_of(top), root, 0, 0, &x, &y, &child);
  ASSERT_EQ((std::vector<int>{x, y}), (std::vector<int>{kLeft, kTop})) << "the manager kept the window";
  ASSERT_NO_FATAL_FAILURE(click_in_the_middle_of_the_view(kLeft, kTop));
  RECT r{};
  GetWindowRect(top, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top}), (std::vector<LONG>{kLeft, kTop}));
}

// A top-level window of the display titled so (zenity's chooser); 0 none.
::Window window_named(Display* d, const std::string& title) {
  ::Window found = 0;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes a{};
      if (XFetchName(d, children[i], &name) && name && title == name && XGetWindowAttributes(d, children[i], &a) &&
          a.map_state == IsViewable)
        found = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
  }
  return found;
}

// Where a user sits at a display, the folder browser is zenity's chooser:
// answered here from another client, as a user would, by typing the path of
// a folder named beyond ASCII, in each locale its caller may run in (the
// POSIX one and LC_ALL=C among them). It returns the folder's Windows form,
// its letters as they are. A box the browser shows instead (an answer it
// refused) is told at once, closed, and the chooser it brings back ended.
TEST_F(TopWindow, TheFolderBrowserIsZenitysChooserOnTheDisplay) {
  if (std::system("command -v zenity >/dev/null 2>&1") != 0) GTEST_FAIL() << "zenity is not installed (./velbrin test installs it)";
  // zenity keeps its recent files and settings in a home below the world.
  testsupport::PrivateHome home(win32test::world_folder() + "/home");
  for (const testsupport::CallerLocale& locale : testsupport::kCallerLocales) {
    SCOPED_TRACE(locale.name);
    const testsupport::LocaleVariables variables(locale);
    const std::string picked = win32test::world_folder() + "/" + locale.name + "/M\u00fcsik";
    std::error_code error;
    ASSERT_TRUE(std::filesystem::create_directories(picked, error)) << picked << ": " << error.message();
    std::atomic<bool> browsed{false};
    std::string failed;  // the user's step that did not come, read after the join
    std::thread user([&] {
      Display* d = XOpenDisplay(nullptr);
      if (!d) {
        failed = "the user has no display connection";
        return;
      }
      ::Window chooser = 0;
      x11_waits::until([&] { return (chooser = window_named(d, "Pick a folder")) != 0; });
      if (!chooser) {
        failed = "the chooser never showed";
      } else if (const std::string step =
                     // No folder proposed: OK stays insensitive until a folder is named.
                     zenity_chooser::answer(d, chooser, picked + "/", zenity_chooser::Settled::kNothingNamed);
                 !step.empty()) {
        failed = "the chooser: " + step;
      } else {
        x11_waits::Box box;
        x11_waits::until([&] { return browsed.load() || (box = x11_waits::shown_box(d)).window != 0; });
        if (box.window && !browsed) {
          failed = "the box \"" + box.title + "\" showed after the chooser took the folder";
          zenity_chooser::Keyboard keyboard(d);
          const auto end = testsupport::hang_deadline();
          while (!browsed && std::chrono::steady_clock::now() < end) {
            if (x11_waits::shown_box(d).window) keyboard.key(XK_Escape);
            else if (const ::Window again = window_named(d, "Pick a folder")) zenity_chooser::end_client(d, again);
            x11_waits::until([&] { return browsed.load(); }, std::chrono::milliseconds(500));
          }
        }
      }
      XCloseDisplay(d);
    });
    BROWSEINFOA info{};
    info.hwndOwner = top;
    info.lpszTitle = "Pick a folder";
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    browsed = true;
    user.join();
    EXPECT_EQ(failed, "");
    ASSERT_NE(item, nullptr);
    char chosen[MAX_PATH] = "";
    ASSERT_TRUE(SHGetPathFromIDListA(item, chosen));
    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    allocator->Free(item);
    allocator->Release();
    // A file put there is found through the answer (narrow texts are UTF-8).
    std::ofstream(picked + "/marker") << "here";
    const std::string folder = chosen;
    const std::string marker = folder + "\\marker";
    std::u16string wide(marker.size() + 1, u'\0');
    wide.resize(size_t(
        MultiByteToWideChar(CP_UTF8, 0, marker.c_str(), int(marker.size()), wide.data(), int(wide.size()))));
    EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES) << folder;
    EXPECT_EQ(folder.find('/'), std::string::npos) << folder;
    const std::string name = "\\M\u00fcsik";
    EXPECT_TRUE(folder.size() > name.size() && folder.compare(folder.size() - name.size(), name.size(), name) == 0)
        << folder;
  }
}

// What a stub zenity does once it has kept its run (StubZenity).
// Answers: prints the next of the answers as it is (as zenity, with its
// line's end) for OK, or cancels once none is left.
constexpr const char* kAnswers = "[ -f \"$dir/answer.$n\" ] || exit 1\n"
                                 "cat \"$dir/answer.$n\"\n";
// Stays open: writes its pid into "pid", waits until a line comes through
// the fifo "probe", then writes "alive" and cancels.
constexpr const char* kStaysOpen = "echo $$ >\"$dir/pid.new\" && mv \"$dir/pid.new\" \"$dir/pid\"\n"
                                   "read -r line <\"$dir/probe\"\n"
                                   "echo alive >\"$dir/alive\"\n"
                                   "exit 1\n";

// A zenity of the test's own, first on PATH while it lives. Each run keeps
// its arguments and environment in files beside it, one a line, and then
// does what `then` says.
class StubZenity {
 public:
  StubZenity(const std::string& folder, const std::vector<std::string>& answers, const char* then = kAnswers)
      : _folder(folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/zenity") << "#!/bin/sh\n"
                                         "dir=$(dirname \"$0\")\n"
                                         "n=$(( $(cat \"$dir/runs\") + 1 ))\n"
                                         "echo $n >\"$dir/runs\"\n"
                                         "env >\"$dir/environment.$n\"\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$dir/arguments.$n\"\n"
                                      << then;
    chmod((folder + "/zenity").c_str(), 0755);
    std::ofstream(folder + "/runs") << "0\n";
    for (size_t i = 0; i < answers.size(); ++i)
      std::ofstream(folder + "/answer." + std::to_string(i + 1), std::ios::binary) << answers[i];
    const char* path = std::getenv("PATH");
    _path = path ? path : "/usr/bin:/bin";
    setenv("PATH", (folder + ":" + _path).c_str(), 1);
  }
  ~StubZenity() { setenv("PATH", _path.c_str(), 1); }
  StubZenity(const StubZenity&) = delete;
  StubZenity& operator=(const StubZenity&) = delete;

  int runs() const {
    int n = 0;
    std::ifstream(_folder + "/runs") >> n;
    return n;
  }
  std::vector<std::string> arguments(int run) const { return lines("arguments." + std::to_string(run)); }
  // The run's variables that tell its locale (caller_locale.h), in order.
  std::vector<std::string> locale_variables(int run) const {
    std::vector<std::string> out;
    for (const std::string& line : lines("environment." + std::to_string(run)))
      if (testsupport::is_locale_variable(line.substr(0, line.find('=')))) out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> out;
    std::ifstream in(_folder + "/" + name);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::string _folder;
  std::string _path;
};

// The process's locale variables and locale as they are.
std::vector<std::string> own_locale() {
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (testsupport::is_locale_variable(text.substr(0, text.find('=')))) out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  out.push_back(std::string("setlocale: ") + setlocale(LC_ALL, nullptr));
  return out;
}

// zenity runs with a character type of UTF-8 that the machine has, which
// the caller's LC_ALL cannot override, and with the caller's other
// categories, the language of its messages among them; a caller whose
// character type is UTF-8 already is left as it is. Names reach it as UTF-8
// bytes and GLib reads them so (no filename encoding of another set). The
// process's own locale and variables stay as they were: they are the
// host's.
TEST_F(TopWindow, ZenityRunsWithAUtf8CharacterTypeAndTheCallersLanguage) {
  using Variables = testsupport::LocaleVariables::Variables;
  const struct {
    const char* what;
    Variables caller;
    std::vector<std::string> zenity;
  } cases[] = {
      {"no locale", {}, {"CHARSET=UTF-8", "LC_CTYPE=C.UTF-8"}},
      {"LC_ALL=C over a UTF-8 LANG and messages",
       {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "C.UTF-8"}, {"LC_ALL", "C"}},
       {"CHARSET=UTF-8", "LANG=C", "LC_CTYPE=C.UTF-8"}},
      {"a UTF-8 LANG", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, {"LANG=C.UTF-8", "LANGUAGE=de"}},
      {"a UTF-8 LANG, a filename encoding of another set",
       {{"LANG", "C.UTF-8"}, {"G_FILENAME_ENCODING", "ISO-8859-1"}, {"G_BROKEN_FILENAMES", "1"}},
       {"LANG=C.UTF-8"}},
      {"POSIX with messages of a language and GLib told another set",
       {{"LANG", "POSIX"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "de:fr"}, {"CHARSET", "ISO-8859-1"}},
       {"CHARSET=UTF-8", "LANG=POSIX", "LANGUAGE=de:fr", "LC_CTYPE=C.UTF-8", "LC_MESSAGES=C.UTF-8"}},
      {"a UTF-8 LANG with LC_CTYPE=C", {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}},
       {"CHARSET=UTF-8", "LANG=C.UTF-8", "LC_CTYPE=C.UTF-8"}},
      // Its setlocale would take none of the categories.
      {"a locale the machine lacks", {{"LANG", "xx_YY.UTF-8"}}, {"CHARSET=UTF-8", "LC_ALL=C.UTF-8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::LocaleVariables variables(c.caller);
    const StubZenity zenity(win32test::world_folder() + "/stub-zenity", {"/nonexistent/B\u00e4nke/\u00dc.pbk\n"});
    const std::vector<std::string> before = own_locale();
    char16_t file[MAX_PATH] = u"\u00dc\u2013\u00f6\u00df.pbk";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = top;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = u"B\u00e4nke w\u00e4hlen";
    ofn.lpstrInitialDir = u"Z:\\nonexistent\\B\u00e4nke";
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), u"Z:\\nonexistent\\B\u00e4nke\\\u00dc.pbk");
    ASSERT_EQ(zenity.runs(), 1);
    EXPECT_EQ(zenity.locale_variables(1), c.zenity);
    const std::vector<std::string> arguments = zenity.arguments(1);
    for (const std::string wanted :
         {"--title=B\u00e4nke w\u00e4hlen", "--filename=/nonexistent/B\u00e4nke/\u00dc\u2013\u00f6\u00df.pbk"})
      EXPECT_NE(std::find(arguments.begin(), arguments.end(), wanted), arguments.end()) << wanted;
    EXPECT_EQ(own_locale(), before);
  }
}

// An answer of zenity's that cannot be read as a path (what it prints for
// a chosen name that is not UTF-8: "(null)"; an empty line; a relative
// name) is refused with a box that says so, titled as the chooser, whose OK
// chooses again: never taken for another name, never a silent cancel.
// A name that is not UTF-8 is refused as the other choosers' answers are.
TEST_F(TopWindow, AnAnswerOfZenitysThatIsNoPathIsRefusedAndAskedAgain) {
  win32test::DialogRecording recording;
  const std::string unreadable =
      "The chooser's answer cannot be read as a path, so it was not taken. A name that is not valid UTF-8 text "
      "cannot be chosen. Please choose another name.";
  const struct {
    std::string answer;
    std::string box;
  } cases[] = {
      {"(null)\n", unreadable},
      {"\n", unreadable},
      {"B\u00e4nke/a.pbk\n", unreadable},
      {"/nonexistent/B\xE4nke/a.pbk\n",
       "/nonexistent/B\uFFFDnke/a.pbk\n\nA name in this path is not valid UTF-8 text, so it cannot be used. Please "
       "choose another name."},
  };
  win32test::set_message_box_responder([](const win32test::MessageBoxRequest&) { return IDOK; });
  for (const auto& c : cases) {
    for (const testsupport::Chooser chooser : testsupport::kChoosers) {
      SCOPED_TRACE(c.answer + " in " + testsupport::chooser_name(chooser));
      win32test::clear_dialog_requests();
      const StubZenity zenity(win32test::world_folder() + "/stub-zenity",
                              {c.answer, "/nonexistent/M\u00fcsik/\u00e9t\u00e9 x\n"});
      const testsupport::Chosen chosen = testsupport::choose_through(chooser, top);
      ASSERT_TRUE(chosen.taken);
      EXPECT_EQ(zenity.runs(), 2) << "asked again";
      EXPECT_EQ(chosen.path, "Z:\\nonexistent\\M\u00fcsik\\\u00e9t\u00e9 x");
      const std::vector<win32test::MessageBoxRequest> boxes = win32test::message_box_requests();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, chosen.title);
      EXPECT_EQ(boxes[0].text, c.box);
    }
  }
  win32test::set_message_box_responder(nullptr);
}

// A zenity that answers no path at once, time after time (broken, or a
// wrapper that prints nothing it should): each box that refuses its answer
// offers Cancel beside OK, and a user who chose again twice leaves with
// Cancel. The call returns as cancelled, not failed, with the caller's
// proposal as it was, and nothing is written anywhere.
TEST_F(TopWindow, AChooserThatAnswersNoPathAtOnceIsLeftWithTheBoxsCancel) {
  win32test::DialogRecording recording;
  const std::string folder = win32test::world_folder() + "/B\u00e4nke";
  std::filesystem::create_directories(folder);
  std::string proposal = "Z:" + folder + "/kept.pbk";
  std::replace(proposal.begin(), proposal.end(), '/', '\\');
  int answered = 0;
  win32test::set_message_box_responder(
      [&answered](const win32test::MessageBoxRequest&) { return ++answered < 3 ? IDOK : IDCANCEL; });
  for (const testsupport::Chooser chooser : testsupport::kChoosers) {
    SCOPED_TRACE(testsupport::chooser_name(chooser));
    win32test::clear_dialog_requests();
    answered = 0;
    const StubZenity zenity(win32test::world_folder() + "/stub-zenity", std::vector<std::string>(6, "(null)\n"));
    const testsupport::Chosen chosen = testsupport::choose_through(chooser, top, proposal);
    EXPECT_FALSE(chosen.taken);
    EXPECT_EQ(chosen.error, 0u) << "cancelled, not failed";
    if (chooser != testsupport::Chooser::kFolder) {
      EXPECT_EQ(chosen.path, proposal);
    }
    EXPECT_EQ(zenity.runs(), 3) << "asked again after each OK, and not after Cancel";
    const std::vector<win32test::MessageBoxRequest> boxes = win32test::message_box_requests();
    ASSERT_EQ(boxes.size(), 3u);
    for (const win32test::MessageBoxRequest& box : boxes) {
      EXPECT_EQ(box.style & MB_TYPEMASK, static_cast<uint32_t>(MB_OKCANCEL));
      EXPECT_EQ(box.title, chosen.title);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  win32test::set_message_box_responder(nullptr);
}

// A host killed (SIGKILL: nothing of it runs) while zenity's chooser is
// open: the chooser ends with it (SIGTERM), never outliving its host on the
// user's screen. The host is the test's own child, forked as a death test's
// is, first of the program's tests; the test takes its orphans, the chooser
// among them, to see how each ended, and sends the chooser a line once the
// host has gone: a chooser still running reads it and says it lives on.
TEST(ChooserOfAKilledHostDeathTest, ZenityEndsWithTheHost) {
  const std::string stub = win32test::world_folder() + "/stub-zenity";
  const StubZenity zenity(stub, {}, kStaysOpen);
  ASSERT_EQ(mkfifo((stub + "/probe").c_str(), 0600), 0);
  // Open for reading too, so that the chooser's open of it never waits and
  // the line may be written whatever became of the chooser.
  const int probe = open((stub + "/probe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const pid_t host = fork();
  if (host == 0) {
    Environment on_display(true);
    register_class(u"ChooserHost", 0, DefWindowProcW);
    HWND window = CreateWindowExW(0, u"ChooserHost", u"Host", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) _exit(2);
    std::thread killer([&] {
      if (x11_waits::until([&] { return std::filesystem::exists(stub + "/pid"); })) kill(getpid(), SIGKILL);
    });
    testsupport::choose_through(testsupport::Chooser::kSave, window);
    killer.join();
    _exit(3);
  }
  ASSERT_GT(host, 0);
  // Each process reaped as it ends.
  const auto ended = [](pid_t pid, int* status) {
    return x11_waits::until([&] { return waitpid(pid, status, WNOHANG) == pid; });
  };
  int status = 0;
  ASSERT_TRUE(ended(host, &status)) << "the host never ended";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the host's status " << status;
  pid_t chooser = 0;
  std::ifstream(stub + "/pid") >> chooser;
  ASSERT_GT(chooser, 0) << "the chooser never started";
  ASSERT_EQ(write(probe, "go\n", 3), 3);
  ASSERT_TRUE(ended(chooser, &status)) << "the chooser never ended";
  close(probe);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_FALSE(std::filesystem::exists(stub + "/alive")) << "the chooser outlived its host";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the chooser's status " << status;
}

TEST_F(TopWindow, FocusTakenByAnotherClientLeavesTheProgram) {
  ASSERT_TRUE(pump_until([&] {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == x_of(top);
  }));
  SetCapture(view);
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
  ASSERT_TRUE(pump_until([&] { return !only({WM_ACTIVATEAPP}).empty(); }));
  // The capture ends first: what the user held is dropped.
  EXPECT_EQ(only({WM_CAPTURECHANGED, WM_ACTIVATEAPP, WM_KILLFOCUS}),
            (std::vector<Seen>{Seen{view, WM_CAPTURECHANGED, 0, 0}, Seen{top, WM_ACTIVATEAPP, FALSE, 0},
                               Seen{view, WM_KILLFOCUS, 0, 0}}));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  // Given back, the window is active again.
  log().clear();
  XSetInputFocus(display, x_of(top), RevertToParent, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return !only({WM_ACTIVATEAPP}).empty(); }));
  EXPECT_EQ(only({WM_ACTIVATEAPP}), (std::vector<Seen>{Seen{top, WM_ACTIVATEAPP, TRUE, 0}}));
  EXPECT_EQ(GetActiveWindow(), top);
  XDestroyWindow(display, other);
}

// The focus left nowhere (its window gone) and no window manager to hand it
// over: a window given the keyboard before it shows takes it once it shows,
// and the keys typed then reach it.
TEST_F(TopWindow, AWindowFocusedBeforeItShowsTakesTheKeyboardWhenItShows) {
  DestroyWindow(top);
  pump();
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  top = CreateWindowExW(0, u"TopX11", u"Later", WS_POPUP, kLeft, kTop, kWidth, kHeight, nullptr, nullptr, nullptr,
                        nullptr);
  ASSERT_NE(top, nullptr);
  SetFocus(top);
  pump();
  log().clear();
  ShowWindow(top, SW_SHOW);
  ASSERT_TRUE(pump_until([&] {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == x_of(top);
  }));
  // The pointer lies outside: the keys go by the focus alone.
  key(XK_b, 'B', true);
  key(XK_b, 'B', false);
  ASSERT_TRUE(pump_until([&] { return !only({WM_CHAR}).empty(); }));
  EXPECT_EQ(only({WM_CHAR}).front().hwnd, top);
  EXPECT_EQ(only({WM_CHAR}).front().wparam, WPARAM('b'));
}

TEST_P(TopWindowBothWays, ButtonsWheelsAndLeave) {
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, view, 0};
  pointer_to(view, 10, 12);
  ASSERT_TRUE(pump_until([&] { return !only({WM_MOUSEMOVE}).empty(); }));
  TrackMouseEvent(&track);
  for (unsigned b : {1u, 3u, 4u, 5u, 6u, 7u}) {
    button(b, true);
    button(b, false);
  }
  // The leave is posted: it would pass input still queued.
  ASSERT_TRUE(pump_until([&] { return only({WM_MOUSEWHEEL}, view).size() == 4; }));
  pointer_to(view, -60, 12);  // outside both windows
  ASSERT_TRUE(pump_until([&] { return !only({WM_MOUSELEAVE}).empty(); }));
  const POINT s = [&] {
    POINT p{10, 12};
    ClientToScreen(view, &p);
    return p;
  }();
  const LPARAM at = MAKELPARAM(s.x, s.y);
  // (The view's default procedure hands the wheel on to its parent as well.)
  EXPECT_EQ(only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL, WM_MOUSELEAVE}, view),
            (std::vector<Seen>{mouse(view, WM_LBUTTONDOWN, MK_LBUTTON, 10, 12), mouse(view, WM_LBUTTONUP, 0, 10, 12),
                               mouse(view, WM_RBUTTONDOWN, MK_RBUTTON, 10, 12), mouse(view, WM_RBUTTONUP, 0, 10, 12),
                               Seen{view, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at},
                               Seen{view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at},
                               Seen{view, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), at},
                               Seen{view, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA)), at},
                               Seen{view, WM_MOUSELEAVE, 0, 0}}));
}

TEST_P(TopWindowBothWays, CaptureKeepsThePointerOutside) {
  pointer_to(view, 10, 12);
  button(1, true);
  SetCapture(view);
  pump();
  log().clear();
  pointer_to(view, -40, -30);
  button(1, false);
  ASSERT_TRUE(pump_until([&] { return !only({WM_LBUTTONUP}).empty(); }));
  EXPECT_EQ(only({WM_MOUSEMOVE, WM_LBUTTONUP}),
            (std::vector<Seen>{mouse(view, WM_MOUSEMOVE, MK_LBUTTON, -40, -30), mouse(view, WM_LBUTTONUP, 0, -40, -30)}));
  ReleaseCapture();
}

TEST_P(TopWindowBothWays, TypedTextArrivesWholeBeyondTheBasicPlane) {
  type(u"a\u00e9\u20ac\U0001F600");
  ASSERT_TRUE(pump_until([&] { return only({WM_CHAR, WM_UNICHAR}).size() >= 4; }));
  std::vector<std::pair<UINT, WPARAM>> text;
  for (const Seen& s : only({WM_CHAR, WM_UNICHAR})) text.emplace_back(s.message, s.wparam);
  EXPECT_EQ(text, (std::vector<std::pair<UINT, WPARAM>>{
                      {WM_CHAR, u'a'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0x20AC}, {WM_UNICHAR, 0x1F600}}));
}

TEST_P(TopWindowBothWays, KeysArriveByTheirPlaceWithRepeatsMarked) {
  key(XK_Control_L, VK_CONTROL, true);
  key(XK_c, 'C', true);
  key(XK_c, 'C', false);
  key(XK_Control_L, VK_CONTROL, false);
  // A key held down repeats: headless as a second press, on the display by
  // the server's own repeat (detectable: no release between the presses).
  key(XK_x, 'X', true);
  if (on_display) {
    pump_until([&] { return only({WM_KEYDOWN}).size() >= 4; });
  } else {
    key(XK_x, 'X', true);
  }
  key(XK_x, 'X', false);
  ASSERT_TRUE(pump_until([&] { return only({WM_KEYUP}).size() >= 3; }));
  std::vector<std::pair<WPARAM, bool>> downs;  // key, repeat bit
  for (const Seen& s : only({WM_KEYDOWN})) downs.emplace_back(s.wparam, (s.lparam >> 30) & 1);
  ASSERT_GE(downs.size(), 4u);
  EXPECT_EQ(std::vector(downs.begin(), downs.begin() + 4),
            (std::vector<std::pair<WPARAM, bool>>{{VK_CONTROL, false}, {'C', false}, {'X', false}, {'X', true}}));
  for (size_t i = 4; i < downs.size(); ++i) EXPECT_EQ(downs[i], (std::pair<WPARAM, bool>{'X', true}));
  ASSERT_GE(g_ctrl_at_key.size(), 2u);
  EXPECT_NE(g_ctrl_at_key[1] & 0x8000, 0) << "Ctrl is down when C arrives";
  std::vector<WPARAM> chars;
  for (const Seen& s : only({WM_CHAR})) chars.push_back(s.wparam);
  std::vector<WPARAM> expected(downs.size() - 1, 'x');
  expected[0] = 3;
  EXPECT_EQ(chars, expected);
}

TEST_F(TopWindow, CursorsShowAsSet) {
  pointer_to(view, 20, 20);
  pump_until([&] { return !log().empty(); });
  auto cursor_image = [&] {
    pump();
    XSync(display, False);
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int i = 0; i < image->width * image->height; ++i) pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
    pixels.push_back(image->xhot);
    pixels.push_back(image->yhot);
    XFree(image);
    return pixels;
  };
  // An ARGB cursor: opaque colours and a clear corner, its hot spot at (2, 3).
  std::vector<uint32_t> colour(16 * 16, 0xFF2040C0);
  for (int i = 0; i < 16; ++i) colour[i * 16 + i] = 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) colour[i] = 0;
  const std::vector<uint8_t> mask_bits(2 * 16, 0);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, mask_bits.data());
  HBITMAP bits = CreateBitmap(16, 16, 1, 32, colour.data());
  ICONINFO info{FALSE, 2, 3, mask, bits};
  HCURSOR made = CreateIconIndirect(&info);
  ASSERT_NE(made, nullptr);
  SetCursor(made);
  std::vector<uint32_t> expected = colour;
  expected.push_back(2);
  expected.push_back(3);
  EXPECT_EQ(cursor_image(), expected);
  // The system's arrow and I-beam come from the cursor font.
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  const std::vector<uint32_t> ibeam = cursor_image();
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  const std::vector<uint32_t> arrow = cursor_image();
  EXPECT_NE(ibeam, arrow);
  EXPECT_NE(arrow, expected);
  // Hidden, the cursor shows nothing.
  ShowCursor(FALSE);
  const std::vector<uint32_t> hidden = cursor_image();
  ShowCursor(TRUE);
  ASSERT_GT(hidden.size(), 2u);
  EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end() - 2, [](uint32_t p) { return (p >> 24) == 0; }));
  EXPECT_EQ(cursor_image(), arrow);
  SetCursor(nullptr);
  DestroyCursor(made);
  DeleteObject(mask);
  DeleteObject(bits);
}

}  // namespace
