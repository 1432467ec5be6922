// The X11 presenter under the test run's Xvfb: a window embedded in an X
// window the test makes shows its frame buffer exactly, XTest pointer input
// arrives as the same messages as headless input, a popup item chosen with
// XTest clicks comes back as its id, XTest typing reaches the focused EDIT.
// Waits on the X server have generous limits and check order, not duration.
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "golden.h"
#include "ui_fixture.h"
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "win32/user_input.h"
#include "x11_waits.h"

namespace {

using namespace ui_test;

// Pumps until `done` holds, with a limit only a stuck test reaches.
bool pump_until(const std::function<bool()>& done) {
  return x11_waits::until([&] {
    pump();
    return done();
  });
}

uint32_t g_colour = 0x204080;

LRESULT CALLBACK painting_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(RGB(g_colour >> 16, (g_colour >> 8) & 0xFF, g_colour & 0xFF));
    RECT all{0, 0, 64, 48};
    FillRect(hdc, &all, brush);
    DeleteObject(brush);
    for (int i = 0; i < 48; ++i) SetPixel(hdc, i, i, RGB(i * 5, 255 - i * 5, 7));
    EndPaint(hwnd, &ps);
    log().push_back(Seen{hwnd, WM_PAINT, 0, 0});
    return 0;
  }
  return recording_proc(hwnd, message, wparam, lparam);
}

class X11 : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 150, 0, 0, 0);
    XSelectInput(display, parent, StructureNotifyMask);
    XMapWindow(display, parent);
    for (XEvent e;;) {
      XNextEvent(display, &e);
      if (e.type == MapNotify) break;
    }
    // The pointer starts away from the windows.
    XTestFakeMotionEvent(display, -1, 900, 700, CurrentTime);
    XSync(display, False);
    register_class(u"X11Painted", CS_DBLCLKS, painting_proc);
    hwnd = CreateWindowExW(0, u"X11Painted", u"", WS_CHILD | WS_VISIBLE, 50, 40, 64, 48,
                           reinterpret_cast<HWND>(static_cast<uintptr_t>(parent)), nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(pump_until([&] { return !log().empty(); }));
    log().clear();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    EXPECT_EQ(win32test::x11_resource_count(), 0u);
    if (display) {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
  }

  // What the parent X window shows where the embedded window lies.
  std::vector<uint32_t> shown() {
    XSync(display, False);
    XImage* image = XGetImage(display, parent, 50, 40, 64, 48, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  std::vector<uint32_t> frame() {
    std::vector<uint32_t> pixels = win32::window_pixels(hwnd).pixels;
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }
  void pointer_to(int x, int y) {  // client coordinates of the embedded window
    XTestFakeMotionEvent(display, -1, 50 + x, 40 + y, CurrentTime);
    XSync(display, False);
  }
  void button(unsigned b, bool down) {
    XTestFakeButtonEvent(display, b, down, CurrentTime);
    XSync(display, False);
  }

  Display* display = nullptr;
  ::Window parent = 0;
  HWND hwnd = nullptr;
};

TEST_F(X11, TheXWindowShowsTheFrameBufferAfterFullAndPartialRepaints) {
  EXPECT_EQ(shown(), frame());
  EXPECT_EQ(frame()[1], 0x204080u);  // beside the diagonal
  g_colour = 0xC0FFEE;
  RECT part{10, 5, 30, 25};
  InvalidateRect(hwnd, &part, FALSE);
  ASSERT_TRUE(pump_until([&] { return !log().empty(); }));
  std::vector<uint32_t> now = frame();
  EXPECT_EQ(now[5 * 64 + 10], 0xC0FFEEu);  // inside the repaint
  EXPECT_EQ(now[1], 0x204080u);             // outside it
  EXPECT_EQ(shown(), now);
  g_colour = 0x204080;
}

TEST_F(X11, XTestPointerInputArrivesAsTheSameMessages) {
  pointer_to(10, 12);
  button(1, true);
  button(1, false);
  button(4, true);
  button(4, false);
  std::vector<Seen> expected{mouse(hwnd, WM_MOUSEMOVE, 0, 10, 12), mouse(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 10, 12),
                             mouse(hwnd, WM_LBUTTONUP, 0, 10, 12),
                             mouse(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 60, 52)};
  ASSERT_TRUE(pump_until([&] { return log().size() >= expected.size(); }));
  EXPECT_EQ(log(), expected);
  // Captured, the pointer outside still reports to the window.
  log().clear();
  SetCapture(hwnd);
  pointer_to(-40, -30);
  ASSERT_TRUE(pump_until([&] { return !log().empty(); }));
  EXPECT_EQ(log()[0], mouse(hwnd, WM_MOUSEMOVE, 0, -40, -30));
  ReleaseCapture();
  // The cursor hides over the X window and shows again.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  // A warp moves the X pointer, whose move comes back as input.
  log().clear();
  POINT target{20, 20};
  ClientToScreen(hwnd, &target);
  SetCursorPos(target.x, target.y);
  ASSERT_TRUE(pump_until([&] {
    for (const Seen& s : log())
      if (s.message == WM_MOUSEMOVE) return true;
    return false;
  }));
  EXPECT_EQ(log().back(), mouse(hwnd, WM_MOUSEMOVE, 0, 20, 20));
}

TEST_F(X11, APopupItemChosenWithXTestClicksComesBack) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 31, "First");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 32, "Second");
  // Another connection finds the popup once it shows and clicks the third line.
  std::atomic<bool> clicked{false};
  std::thread user([&] {
    Display* d = XOpenDisplay(nullptr);
    // Its events come to it while the pointer lies over it, drawn or not.
    x11_waits::until([&] {
      ::Window root_return, parent_return, *children = nullptr;
      unsigned count = 0;
      XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count);
      for (unsigned c = 0; c < count && !clicked; ++c) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[c], &a) || !a.override_redirect || a.map_state != IsViewable) continue;
        const int y = a.y + win32test::kX11MenuPadding + win32test::kX11MenuItemHeight +
                      win32test::kX11MenuSeparatorHeight + win32test::kX11MenuItemHeight / 2;
        XTestFakeMotionEvent(d, -1, a.x + 20, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        clicked = true;
      }
      if (children) XFree(children);
      return clicked.load();
    });
    XCloseDisplay(d);
  });
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, hwnd, nullptr);
  user.join();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(chosen, 32);
  DestroyMenu(menu);
}

WNDPROC g_edit_proc = nullptr;
std::vector<WPARAM> g_chars;
LRESULT CALLBACK edit_spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) g_chars.push_back(wparam);
  return CallWindowProcW(g_edit_proc, hwnd, message, wparam, lparam);
}

TEST_F(X11, XTestTypingReachesTheFocusedEdit) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_CENTER, 2, 2, 60, 16, hwnd, nullptr, nullptr,
                              nullptr);
  g_edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_spy)));
  SetFocus(edit);
  g_chars.clear();
  for (KeySym sym : {XK_1, XK_2, XK_period, XK_5, XK_Return}) {
    KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return g_chars.size() >= 5; }));
  EXPECT_EQ(g_chars, (std::vector<WPARAM>{'1', '2', '.', '5', VK_RETURN}));
  char text[16] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "12.5");
}

std::vector<HWND> g_focus_lost;  // the windows that heard WM_KILLFOCUS
LRESULT CALLBACK focus_spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KILLFOCUS) g_focus_lost.push_back(hwnd);
  return CallWindowProcW(g_edit_proc, hwnd, message, wparam, lparam);
}

// The host taking the keyboard from the window we live in is a focus lost
// for the window of ours that had it, as the keyboard going to another
// program's window is on Windows; the keyboard moving to another window of
// ours is not.
TEST_F(X11, TheKeyboardTakenByTheHostIsAFocusLostForOurFocusedWindow) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 2, 2, 60, 16, hwnd, nullptr, nullptr, nullptr);
  g_edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(focus_spy)));
  // A second window of ours embedded in the same host window.
  HWND other = CreateWindowExW(0, u"X11Painted", u"", WS_CHILD | WS_VISIBLE, 120, 40, 64, 48,
                               reinterpret_cast<HWND>(static_cast<uintptr_t>(parent)), nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  struct Gone {
    HWND window;
    ~Gone() { DestroyWindow(window); }
  } other_goes{other};
  const auto ours = static_cast<::Window>(win32::x11_window_of(hwnd));
  const auto other_x = static_cast<::Window>(win32::x11_window_of(other));
  ASSERT_NE(other_x, 0u);
  const auto focus_is = [&](::Window w) {
    ::Window now = 0;
    int revert = 0;
    XGetInputFocus(display, &now, &revert);
    return now == w;
  };
  XSetInputFocus(display, parent, RevertToParent, CurrentTime);
  XSync(display, False);
  SetFocus(edit);
  ASSERT_TRUE(pump_until([&] { return focus_is(ours); }));
  g_focus_lost.clear();

  XSetInputFocus(display, other_x, RevertToParent, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return focus_is(other_x); }));
  for (int i = 0; i < 10; ++i) pump();
  EXPECT_EQ(GetFocus(), edit) << "a window of ours has the keyboard";
  EXPECT_TRUE(g_focus_lost.empty());

  XSetInputFocus(display, ours, RevertToParent, CurrentTime);
  XSetInputFocus(display, parent, RevertToParent, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return !g_focus_lost.empty(); }));
  EXPECT_EQ(g_focus_lost, std::vector<HWND>{edit});
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(focus_is(parent)) << "the host keeps the keyboard it took";
}

// Another connection that plays the user while the program runs a modal loop.
class Looker {
 public:
  Looker() : d(XOpenDisplay(nullptr)) {}
  ~Looker() {
    if (d) XCloseDisplay(d);
  }
  // A shown override-redirect window other than `not_this`, once it has
  // drawn itself: a message box takes the keyboard and the pointer before it
  // draws; a menu takes them after, but what the user does over it reaches
  // it with or without them.
  ::Window wait_popup(::Window not_this = 0, XWindowAttributes* found_attr = nullptr) {
    ::Window found = 0;
    XWindowAttributes attributes{};
    const bool shown = x11_waits::until([&] {
      ::Window root_return, parent_return, *children = nullptr;
      unsigned count = 0;
      XQueryTree(d, DefaultRootWindow(d), &root_return, &parent_return, &children, &count);
      for (unsigned c = 0; c < count && !found; ++c) {
        XWindowAttributes a;
        if (children[c] == not_this || !XGetWindowAttributes(d, children[c], &a) || !a.override_redirect ||
            a.map_state != IsViewable)
          continue;
        found = children[c];
        attributes = a;
      }
      if (children) XFree(children);
      return found != 0;
    });
    // Its face colour in the corner its picture fills last.
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    const uint32_t face = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    if (!shown || !x11_waits::until([&] {
          return x11_waits::pixel(d, found, attributes.width - 1, attributes.height - 1) == face;
        }))
      return 0;
    if (found_attr) *found_attr = attributes;
    return found;
  }
  vsthost::Picture picture(::Window w, const XWindowAttributes& a) {
    vsthost::Picture p;
    p.pixels = x11_waits::pixels(d, w, a.width, a.height);
    if (!p.pixels.empty()) {
      p.width = a.width;
      p.height = a.height;
    }
    return p;
  }
  // The server takes the user's input in the order given: a key or a click
  // after a move lands where the move left the pointer.
  void move(int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
  }
  void click() {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
  }
  void key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
  }
  Display* d;
};

TEST_F(X11, MenuTextAsWrittenAndASubmenuBesideItsItem) {
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 41, u"\u00DCbersicht \u2013 Gr\u00F6\u00DFe");
  AppendMenuA(sub, MF_STRING, 42, "Second one");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 31, "Load Z:\\dir\\s1.cfg.txt");
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 32, "Fish && Chips (&mixed case)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Input device");
  std::atomic<bool> done{false};
  vsthost::Picture first, second;
  XWindowAttributes top{}, beside{};
  std::thread user([&] {
    Looker u;
    const ::Window popup = u.wait_popup(0, &top);
    if (!popup) return;
    first = u.picture(popup, top);
    // Onto the submenu's item, the fourth line (after a separator).
    const int item_top = win32test::kX11MenuPadding + 2 * win32test::kX11MenuItemHeight +
                         win32test::kX11MenuSeparatorHeight;
    u.move(top.x + 20, top.y + item_top + win32test::kX11MenuItemHeight / 2);
    const ::Window sub_popup = u.wait_popup(popup, &beside);
    if (!sub_popup) return;
    second = u.picture(sub_popup, beside);
    u.move(beside.x + 20, beside.y + win32test::kX11MenuPadding + win32test::kX11MenuItemHeight +
                              win32test::kX11MenuItemHeight / 2);
    u.click();
    done = true;
  });
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, hwnd, nullptr);
  user.join();
  ASSERT_TRUE(done) << "the submenu opened";
  EXPECT_EQ(chosen, 42);
  EXPECT_EQ(beside.x, top.x + top.width - 2) << "beside the menu";
  EXPECT_EQ(beside.y, top.y + 2 * win32test::kX11MenuItemHeight + win32test::kX11MenuSeparatorHeight)
      << "level with its item";
  EXPECT_TRUE(golden::matches(first, GOLDEN_DIR, OUT_DIR, "x11_menu_text"));
  EXPECT_TRUE(golden::matches(second, GOLDEN_DIR, OUT_DIR, "x11_submenu_text"));
  DestroyMenu(menu);
}

TEST_F(X11, AMessageBoxTakesTheKeysWhereverThePointerIs) {
  struct Case {
    const char* what;
    KeySym key;
    int answer;
  } cases[] = {{"Return presses the default", XK_Return, IDOK}, {"Escape cancels", XK_Escape, IDCANCEL}};
  ::Window last_box = 0;  // the case before's, which may not have gone yet
  for (const auto& c : cases) {
    std::thread user([&] {
      Looker u;
      last_box = u.wait_popup(last_box);
      if (!last_box) return;
      // Over the program's own window, whose keys the box must not lose.
      u.move(50 + 30, 40 + 20);
      u.key(c.key);
    });
    const int answer = MessageBoxA(hwnd, "Could not read Z:\\dir\\s1.cfg.txt", "Error", MB_OKCANCEL);
    user.join();
    EXPECT_EQ(answer, c.answer) << c.what;
  }
}

TEST_F(X11, TheHostDestroyingItsWindowDestroysTheChild) {
  XDestroyWindow(display, parent);
  XSync(display, False);
  ASSERT_TRUE(pump_until([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(log().back().message, static_cast<UINT>(WM_DESTROY));
  parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);  // for TearDown
  // An id that names no window: creation fails, nothing is left open.
  EXPECT_EQ(CreateWindowExW(0, u"X11Painted", u"", WS_CHILD, 0, 0, 10, 10, reinterpret_cast<HWND>(uintptr_t{0x3FFFFF1}),
                            nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace
