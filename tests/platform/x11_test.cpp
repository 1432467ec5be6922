// The X11 presenter under the test run's Xvfb: a window embedded in an X
// window the test makes shows its frame buffer exactly, XTest pointer input
// arrives as the same messages as headless input, a popup item chosen with
// XTest clicks comes back as its id, XTest typing reaches the focused EDIT.
// Waits on the X server have generous limits and check order, not duration.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "golden.h"
#include "ui_fixture.h"
// After the test framework: Xlib's macros (None, Bool) would break its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "save_setting_dialog.h"
#include "win32/user_input.h"
#include "x11_host.h"
#include "x11_waits.h"
#include <commdlg.h>

namespace {

using namespace ui_test;

// Pumps until `done` holds, with a limit only a stuck test reaches.
const auto pump_until = x11_waits::pumping(pump);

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

class X11 : public x11_host::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (HasFatalFailure()) return;
    // The pointer starts away from the windows.
    XTestFakeMotionEvent(display, -1, 900, 700, CurrentTime);
    XSync(display, False);
    register_class(u"X11Painted", CS_DBLCLKS, painting_proc);
    hwnd = CreateWindowExW(0, u"X11Painted", u"", WS_CHILD | WS_VISIBLE, 50, 40, 64, 48, x11_host::as_parent(parent),
                           nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(pump_until([&] { return !log().empty(); }));
    log().clear();
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    EXPECT_EQ(win32test::x11_resource_count(), 0u);
    Fixture::TearDown();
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

// The lookers' connections look at windows that the program may destroy at
// any time: their errors are expected and ignored; others go to the handler
// that was the process's before.
std::atomic<Display*> g_lookers[4];
XErrorHandler g_handler_before = nullptr;
int lookers_errors(Display* d, XErrorEvent* error) {
  for (auto& looker : g_lookers)
    if (looker.load() == d) return 0;
  return g_handler_before ? g_handler_before(d, error) : 0;
}

// Another connection that plays the user while the program runs a modal loop.
class Looker {
 public:
  Looker() : d(XOpenDisplay(nullptr)) {
    static std::once_flag installed;
    std::call_once(installed, [] { g_handler_before = XSetErrorHandler(lookers_errors); });
    for (auto& looker : g_lookers) {
      Display* none = nullptr;
      if (looker.compare_exchange_strong(none, d)) break;
    }
  }
  ~Looker() {
    for (auto& looker : g_lookers) {
      Display* mine = d;
      if (looker.compare_exchange_strong(mine, nullptr)) break;
    }
    if (d) XCloseDisplay(d);
  }
  // The next menu or box of ours to show, not one of those given, once it
  // has drawn itself: a message box takes the keyboard and the pointer
  // before it draws; a menu takes them after, but what the user does over it
  // reaches it with or without them.
  ::Window wait_popup(const std::vector<::Window>& not_these = {}, XWindowAttributes* found_attr = nullptr) {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    const uint32_t face = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    const x11_waits::Popup popup = x11_waits::next_popup(d, face, not_these);
    if (popup.window && found_attr) *found_attr = popup.at;
    return popup.window;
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
  // Escape, until the menu has gone: a menu takes the keyboard only after
  // it has drawn itself, and an Escape before that goes elsewhere.
  void close_menu(::Window menu) {
    x11_waits::until([&] {
      key(XK_Escape);
      return x11_waits::until(
          [&] {
            XWindowAttributes a;
            return !XGetWindowAttributes(d, menu, &a) || a.map_state != IsViewable;
          },
          std::chrono::milliseconds(500));
    });
  }
  Display* d;
};

// A double click is told by when the display says each press was made, not
// by when this thread read it: with the process's clock standing still, two
// presses made together are one double click, and two made further apart
// than a double click's time are two presses, the first read before the
// second was made.
TEST_F(X11, ADoubleClickIsToldByWhenThePressesWereMade) {
  pointer_to(10, 12);
  ASSERT_TRUE(pump_until([&] { return !log().empty(); }));
  const struct {
    const char* name;
    std::chrono::milliseconds between;
    UINT second;
  } rows[] = {{"made together", std::chrono::milliseconds(0), WM_LBUTTONDBLCLK},
              {"made 0.6 s apart", std::chrono::milliseconds(600), WM_LBUTTONDOWN}};
  win32test::hold_clock(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log().clear();
    button(1, true);
    button(1, false);
    if (row.between.count()) {
      ASSERT_TRUE(pump_until([&] { return log().size() >= 2; }));
      std::this_thread::sleep_for(row.between);
    }
    button(1, true);
    button(1, false);
    ASSERT_TRUE(pump_until([&] { return log().size() >= 4; }));
    EXPECT_EQ(log()[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(log()[2].message, row.second);
  }
  win32test::hold_clock(false);
}

TEST_F(X11, APopupItemChosenWithXTestClicksComesBack) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 31, "First");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 32, "Second");
  // Another connection finds the popup once it shows and clicks the third line.
  std::atomic<bool> clicked{false};
  std::thread user([&] {
    Looker u;
    XWindowAttributes a{};
    if (!u.wait_popup({}, &a)) return;
    u.move(a.x + 20, a.y + win32test::kX11MenuPadding + win32test::kX11MenuItemHeight +
                         win32test::kX11MenuSeparatorHeight + win32test::kX11MenuItemHeight / 2);
    u.click();
    clicked = true;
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
    const ::Window popup = u.wait_popup({}, &top);
    if (!popup) return;
    first = u.picture(popup, top);
    // Onto the submenu's item, the fourth line (after a separator).
    const int item_top = win32test::kX11MenuPadding + 2 * win32test::kX11MenuItemHeight +
                         win32test::kX11MenuSeparatorHeight;
    u.move(top.x + 20, top.y + item_top + win32test::kX11MenuItemHeight / 2);
    const ::Window sub_popup = u.wait_popup({popup}, &beside);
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
      last_box = u.wait_popup({last_box});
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

// Menus whole on the screen wherever they open, as Windows keeps them: a
// menu without room after the point lies before it, and with room on
// neither side (taller than the screen) shows from the screen's edge; a
// submenu opens right of its menu, or left of it where the right has no
// room, level with its item unless the screen's bottom moves it up.
TEST_F(X11, MenusLieWhollyOnTheScreen) {
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  constexpr int kPad = win32test::kX11MenuPadding, kLine = win32test::kX11MenuItemHeight, kOverlap = 2;
  constexpr int kDevicesLine = 2;
  HMENU sub = CreatePopupMenu();
  for (UINT i = 0; i < 5; ++i) AppendMenuA(sub, MF_STRING, 41 + i, ("Port " + std::to_string(i + 1)).c_str());
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 31, "Open");
  AppendMenuA(menu, MF_STRING, 32, "Save");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Devices");
  AppendMenuA(menu, MF_STRING, 33, "Close");
  // More lines than the screen holds.
  HMENU tall = CreatePopupMenu();
  for (UINT i = 0; i < UINT(screen_height / kLine + 4); ++i)
    AppendMenuA(tall, MF_STRING, 100 + i, ("Line " + std::to_string(i + 1)).c_str());

  using Place = std::function<POINT(const XWindowAttributes& menu)>;
  using PlaceSub = std::function<POINT(const XWindowAttributes& menu, const XWindowAttributes& sub)>;
  const PlaceSub right_level = [&](const XWindowAttributes& m, const XWindowAttributes&) {
    return POINT{m.x + m.width - kOverlap, m.y + kDevicesLine * kLine};
  };
  const PlaceSub left_level = [&](const XWindowAttributes& m, const XWindowAttributes& s) {
    return POINT{m.x - s.width + kOverlap, m.y + kDevicesLine * kLine};
  };
  const PlaceSub left_up = [&](const XWindowAttributes& m, const XWindowAttributes& s) {
    return POINT{m.x - s.width + kOverlap, screen_height - s.height};
  };
  const PlaceSub right_up = [&](const XWindowAttributes& m, const XWindowAttributes& s) {
    return POINT{m.x + m.width - kOverlap, screen_height - s.height};
  };
  const int right = screen_width, bottom = screen_height;
  const struct {
    const char* where;
    POINT at;
    HMENU menu;
    Place menu_at;
    PlaceSub sub_at;  // null: no submenu opened
  } cases[] = {
      {"room on every side", {300, 200}, menu, [](const XWindowAttributes&) { return POINT{300, 200}; },
       right_level},
      {"near the right edge: before the point, the submenu to the left", {right - 10, 200}, menu,
       [&](const XWindowAttributes& m) { return POINT{right - 10 - m.width, 200}; }, left_level},
      {"near the bottom: above the point, the submenu moved up", {300, bottom - 10}, menu,
       [&](const XWindowAttributes& m) { return POINT{300, bottom - 10 - m.height}; }, right_up},
      {"at the bottom right corner", {right - 1, bottom - 1}, menu,
       [&](const XWindowAttributes& m) { return POINT{right - 1 - m.width, bottom - 1 - m.height}; }, left_up},
      {"left of and above the screen", {-40, -30}, menu, [](const XWindowAttributes&) { return POINT{0, 0}; },
       right_level},
      {"taller than the screen: from its top", {300, 200}, tall,
       [](const XWindowAttributes&) { return POINT{300, 0}; }, nullptr},
  };
  std::vector<::Window> shown;  // popups of the cases before, which may not have gone yet
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    XWindowAttributes top{}, beside{};
    bool seen = false;
    std::thread user([&] {
      Looker u;
      const ::Window popup = u.wait_popup(shown, &top);
      if (!popup) return;
      shown.push_back(popup);
      if (!c.sub_at) {
        // A click on its first line: its events reach it before it has
        // taken the keyboard for an Escape.
        u.move(top.x + 20, top.y + kPad + kLine / 2);
        u.click();
        seen = true;
        return;
      }
      // The submenu opens once the pointer lies on its item; where the item
      // lies off the screen (the menu misplaced), no pointer reaches it, and
      // no submenu comes to wait for.
      const POINT item{top.x + 20, top.y + kPad + kDevicesLine * kLine + kLine / 2};
      if (item.x >= 0 && item.y >= 0 && item.x < screen_width && item.y < screen_height) {
        u.move(item.x, item.y);
        const ::Window sub_popup = u.wait_popup(shown, &beside);
        if (sub_popup) shown.push_back(sub_popup);
        seen = sub_popup != 0;
      }
      u.close_menu(popup);
    });
    const BOOL chosen = TrackPopupMenu(c.menu, TPM_RETURNCMD, c.at.x, c.at.y, 0, hwnd, nullptr);
    user.join();
    EXPECT_EQ(chosen, c.sub_at ? 0 : 100) << "Escape chooses nothing, the first line its id";
    ASSERT_TRUE(seen) << "the menu and its submenu showed: the menu lay " << top.width << "x" << top.height << "+"
                      << top.x << "+" << top.y;
    const POINT menu_at = c.menu_at(top);
    EXPECT_EQ(top.x, menu_at.x);
    EXPECT_EQ(top.y, menu_at.y);
    const auto whole = [&](const XWindowAttributes& a) {
      return a.x >= 0 && a.y >= 0 && a.x + a.width <= screen_width && a.y + a.height <= screen_height;
    };
    if (c.menu != tall) {
      EXPECT_TRUE(whole(top)) << top.width << "x" << top.height << "+" << top.x << "+" << top.y;
    }
    if (!c.sub_at) continue;
    const POINT sub_at = c.sub_at(top, beside);
    EXPECT_EQ(beside.x, sub_at.x);
    EXPECT_EQ(beside.y, sub_at.y);
    EXPECT_TRUE(whole(beside)) << beside.width << "x" << beside.height << "+" << beside.x << "+" << beside.y;
  }
  DestroyMenu(menu);
  DestroyMenu(tall);
}

// A message box and the one-line dialog (a file chooser where zenity is
// missing) over a window at the screen's edges: each lies wholly on the
// screen, against the edge it would have crossed.
TEST_F(X11, BoxesAndTheLineDialogLieWhollyOnTheScreen) {
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);  // no zenity: the one-line dialog asks
  struct PathBack {
    std::string path;
    ~PathBack() { setenv("PATH", path.c_str(), 1); }
  } path_back{path};
  const struct {
    const char* where;
    int x, y;  // the window's top left on the screen (the embedded one lies at 50, 40 in it)
    bool right, bottom;  // against the screen's right, bottom edge
  } edges[] = {
      {"at the right edge", screen_width - 100, 300, true, false},
      {"at the bottom", 300, screen_height - 60, false, true},
      {"in the bottom right corner", screen_width - 100, screen_height - 60, true, true},
  };
  const struct {
    const char* what;
    std::function<void()> open;
  } dialogs[] = {
      {"a message box", [&] { MessageBoxA(hwnd, "Could not read Z:\\dir\\s1.cfg.txt", "Error", MB_OKCANCEL); }},
      {"the one-line dialog", [&] { EXPECT_FALSE(ask_to_save_setting_file(hwnd)) << "Escape cancels"; }},
  };
  std::vector<::Window> shown;  // those of the cases before, which may not have gone yet
  for (const auto& edge : edges) {
    SCOPED_TRACE(edge.where);
    XMoveWindow(display, parent, edge.x, edge.y);
    XSync(display, False);
    for (const auto& dialog : dialogs) {
      SCOPED_TRACE(dialog.what);
      XWindowAttributes a{};
      ::Window box = 0;
      // Each takes the keyboard before it draws itself.
      std::thread user([&] {
        Looker u;
        box = u.wait_popup(shown, &a);
        if (box) u.key(XK_Escape);
      });
      dialog.open();
      user.join();
      ASSERT_NE(box, 0u) << "it showed";
      shown.push_back(box);
      const int outer_width = a.width + 2 * a.border_width, outer_height = a.height + 2 * a.border_width;
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + outer_width <= screen_width && a.y + outer_height <= screen_height)
          << outer_width << "x" << outer_height << "+" << a.x << "+" << a.y;
      if (edge.right) {
        EXPECT_EQ(a.x + outer_width, screen_width);
      }
      if (edge.bottom) {
        EXPECT_EQ(a.y + outer_height, screen_height);
      }
    }
  }
}

// What the EDIT heard of the keyboard: its losses and its characters.
std::vector<std::pair<UINT, WPARAM>> g_edit_heard;
LRESULT CALLBACK keyboard_spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_KILLFOCUS) g_edit_heard.emplace_back(message, 0);
  if (message == WM_CHAR) g_edit_heard.emplace_back(message, wparam);
  return CallWindowProcW(g_edit_proc, hwnd, message, wparam, lparam);
}

// The X focus moving while an EDIT of ours has the keyboard. Where it leaves
// the windows of the EDIT's own top window, for the host's window or for
// another window of ours embedded apart (as another editor of the same
// process is), the EDIT hears that it lost the keyboard, the keys typed next
// go where the focus went, and the focus stays there. A menu or a box of its
// own window has the keys only while it is open: the EDIT keeps the keyboard
// and has the next keys.
TEST_F(X11, TheKeyboardLeavingAWindowsOwnWindowsIsAFocusLost) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 2, 2, 60, 16, hwnd, nullptr, nullptr, nullptr);
  g_edit_proc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(keyboard_spy)));
  HWND other = CreateWindowExW(0, u"X11Painted", u"", WS_CHILD | WS_VISIBLE, 120, 40, 64, 48,
                               x11_host::as_parent(parent), nullptr, nullptr, nullptr);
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
  const auto focus_to = [&](::Window w) {
    XSetInputFocus(display, w, RevertToParent, CurrentTime);
    XSync(display, False);
  };
  const auto type = [&](KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  };
  const auto edit_heard = [&](WPARAM c) {
    return std::find(g_edit_heard.begin(), g_edit_heard.end(), std::pair<UINT, WPARAM>(WM_CHAR, c)) !=
           g_edit_heard.end();
  };
  const auto other_heard = [&](WPARAM c) {
    for (const Seen& s : log())
      if (s.hwnd == other && s.message == WM_CHAR && s.wparam == c) return true;
    return false;
  };
  // A menu or a box of ours, open until another connection plays the user:
  // a click on the menu's first line (its events reach it before it has
  // taken the keyboard), Escape for the box (which takes it before it draws).
  std::vector<::Window> shown;
  const auto until_answered = [&](const std::function<void()>& modal, bool by_click) {
    std::thread user([&] {
      Looker u;
      XWindowAttributes a{};
      if (const ::Window popup = u.wait_popup(shown, &a)) {
        shown.push_back(popup);
        if (by_click) {
          u.move(a.x + 20, a.y + win32test::kX11MenuPadding + win32test::kX11MenuItemHeight / 2);
          u.click();
        } else {
          u.key(XK_Escape);
        }
      }
    });
    modal();
    user.join();
  };
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 31, "First");
  const std::pair<UINT, WPARAM> lost{WM_KILLFOCUS, 0};
  const struct {
    const char* where;
    std::function<void()> move;
    ::Window holder;  // where the focus is then
    HWND typed_to;    // the window the next key reaches (none: the host's)
  } cases[] = {
      {"the host's window", [&] { focus_to(parent); }, parent, nullptr},
      // A window of ours that another client gives the keyboard takes keys
      // once it has heard that: typed before, they reach no window.
      {"another window of ours embedded apart",
       [&] {
         focus_to(other_x);
         ASSERT_TRUE(pump_until([&] { return GetFocus() == other; }));
       },
       other_x, other},
      {"a menu of its own window",
       [&] { until_answered([&] { EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, hwnd, nullptr), 31); }, true); },
       ours, edit},
      {"a box of its own window",
       [&] { until_answered([&] { MessageBoxA(hwnd, "Could not read the file", "Error", MB_OK); }, false); }, ours, edit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The keyboard the host's, then the EDIT's.
    SetFocus(nullptr);
    focus_to(parent);
    ASSERT_TRUE(pump_until([&] { return focus_is(parent); }));
    SetFocus(edit);
    ASSERT_TRUE(pump_until([&] { return focus_is(ours); }));
    g_edit_heard.clear();
    log().clear();

    c.move();
    type(XK_7);
    // The key reaches a window of ours, or the host's, which the EDIT hears losing it.
    ASSERT_TRUE(pump_until([&] {
      return edit_heard('7') || other_heard('7') || (!c.typed_to && !g_edit_heard.empty());
    }));
    EXPECT_TRUE(focus_is(c.holder));
    EXPECT_EQ(GetFocus(), c.typed_to);
    EXPECT_EQ(other_heard('7'), c.typed_to == other);

    // Back to the EDIT, whose next key tells that the one before went elsewhere.
    SetFocus(edit);
    ASSERT_TRUE(pump_until([&] { return focus_is(ours); }));
    type(XK_8);
    ASSERT_TRUE(pump_until([&] { return edit_heard('8'); }));
    const std::vector<std::pair<UINT, WPARAM>> heard =
        c.typed_to == edit ? std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, '7'}, {WM_CHAR, '8'}}
                           : std::vector<std::pair<UINT, WPARAM>>{lost, {WM_CHAR, '8'}};
    EXPECT_EQ(g_edit_heard, heard);
  }
  DestroyMenu(menu);
}

// Whether each modifier was held as the window heard a press of the left
// button (a double click too): MK_ flags, and the key state.
struct HeldAtClick {
  WPARAM flags;
  bool shift, control, alt;
};
WNDPROC g_painted_proc = nullptr;
std::vector<HeldAtClick> g_held_at_clicks;
LRESULT CALLBACK click_spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
    g_held_at_clicks.push_back(HeldAtClick{wparam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                                           GetKeyState(VK_MENU) < 0});
  return CallWindowProcW(g_painted_proc, hwnd, message, wparam, lparam);
}

// A modifier pressed, then released, while another window has the keyboard,
// as with a window manager's shortcut, which takes the keyboard after the
// press reached us and has the release: the window never hears either. The
// key state is what the server says all the same: at the next click, which
// tells the modifiers held, and when the keyboard comes back to the window,
// as the keys held are asked of the server then.
TEST_F(X11, TheModifiersHeldAreWhatTheServerSays) {
  g_painted_proc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(click_spy)));
  const auto ours = static_cast<::Window>(win32::x11_window_of(hwnd));
  const auto focus_to = [&](::Window w) {
    XSetInputFocus(display, w, RevertToParent, CurrentTime);
    XSync(display, False);
  };
  const auto key = [&](KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XSync(display, False);
  };
  // Ours has the keyboard once the window heard it coming (the keys held
  // were asked for before), the host's once the window heard it going.
  const auto keyboard_to = [&](::Window w) {
    log().clear();
    focus_to(w);
    return pump_until([&] {
      for (const Seen& s : log())
        if (s.message == (w == ours ? WM_SETFOCUS : WM_KILLFOCUS)) return true;
      return false;
    });
  };
  const struct {
    const char* name;
    KeySym sym;
    int vk;
    WPARAM flag;  // the MK_ flag a click carries, 0: none
  } modifiers[] = {
      {"Shift", XK_Shift_L, VK_SHIFT, MK_SHIFT},
      {"Ctrl", XK_Control_R, VK_CONTROL, MK_CONTROL},
      {"Alt", XK_Alt_L, VK_MENU, 0},
  };
  SetFocus(hwnd);
  for (const auto& m : modifiers) {
    SCOPED_TRACE(m.name);
    for (const bool by_click : {true, false}) {
      SCOPED_TRACE(by_click ? "a click tells" : "the keyboard coming back tells");
      for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "pressed elsewhere" : "released elsewhere");
        ASSERT_TRUE(keyboard_to(parent));
        key(m.sym, held);
        if (by_click) {
          g_held_at_clicks.clear();
          pointer_to(10, 10);
          button(1, true);
          button(1, false);
          ASSERT_TRUE(pump_until([&] { return !g_held_at_clicks.empty(); }));
          const HeldAtClick& at = g_held_at_clicks.front();
          EXPECT_EQ(at.flags & (MK_SHIFT | MK_CONTROL), held ? m.flag : 0);
          EXPECT_EQ(m.vk == VK_SHIFT ? at.shift : m.vk == VK_CONTROL ? at.control : at.alt, held);
          ASSERT_TRUE(keyboard_to(ours));
        } else {
          ASSERT_TRUE(keyboard_to(ours));
          EXPECT_EQ(GetKeyState(m.vk) < 0, held);
        }
      }
    }
  }
  // The key state of other keys too: one held as the keyboard came back,
  // and the next press of it an auto-repeat.
  ASSERT_TRUE(keyboard_to(parent));
  key(XK_a, true);
  ASSERT_TRUE(keyboard_to(ours));
  EXPECT_LT(GetKeyState('A'), 0);
  key(XK_a, false);
  ASSERT_TRUE(pump_until([&] { return GetKeyState('A') >= 0; }));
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
