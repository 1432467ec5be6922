// Input injected as a user gives it reaches window procedures as Windows
// delivers it: key flags, signed client coordinates, the wheel in screen
// coordinates, double clicks for CS_DBLCLKS classes only, the capture taken,
// released and stolen, the warp's own move, and one paint for the union of
// what was invalidated.
#include <functional>

#include "ui_fixture.h"
#include "win32/user_input.h"

namespace {

using namespace ui_test;
using win32::Button;

// One row of the table. act injects input, the loop pumps, and the log is compared with what
// expect returns; what names the row on failure.
struct Step {
  const char* what;
  std::function<void()> act;
  std::function<std::vector<Seen>()> expect;
};

class InputTable : public ::testing::Test {
 protected:
  // Top is a borderless popup, so its client origin is screen (100, 50). The child covers top's
  // client x 150 to 200 and y 0 to 50, which is screen (250, 50) to (300, 100).
  void SetUp() override {
    win32test::hold_clock(true);  // double clicks are timed by the moved clock only
    register_class(u"InputTop", CS_DBLCLKS);
    register_class(u"InputChild", 0);
    // The top window's client area lies at (100, 50) on the screen.
    top = CreateWindowExW(0, u"InputTop", u"", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr, nullptr,
                          nullptr);
    child = CreateWindowExW(0, u"InputChild", u"", WS_CHILD | WS_VISIBLE, 150, 0, 50, 50, top, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(child, nullptr);
    // Messages caused by creation are delivered and then dropped, so the first step sees only its
    // own.
    pump();
    log().clear();
  }
  void TearDown() override {
    // Keys a step may have left held are let go, so their state does not carry into the next test.
    win32::hold_key(VK_SHIFT, false);
    win32::hold_key(VK_CONTROL, false);
    DestroyWindow(top);
    pump();
    // A count of zero shows that destroying top also destroyed its child.
    EXPECT_EQ(win32test::window_count(), 0u);
    win32test::hold_clock(false);
  }
  HWND top = nullptr;
  HWND child = nullptr;
};

TEST_F(InputTable, MessagesOfInjectedInput) {
  const WPARAM none = 0;
  // Steps run in order and share pointer, button, key and clock state. For example, the move to
  // screen (110, 60) becomes client (10, 10) because top's client origin is (100, 50).
  std::vector<Step> steps = {
      {"move", [] { win32::move_pointer(110, 60); }, [&] { return std::vector<Seen>{mouse(top, WM_MOUSEMOVE, none, 10, 10)}; }},
      {"shift and press",
       [] {
         win32::hold_key(VK_SHIFT, true);
         win32::press(Button::kLeft);
       },
       [&] { return std::vector<Seen>{mouse(top, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 10, 10)}; }},
      {"release", [] { win32::release(Button::kLeft); },
       [&] { return std::vector<Seen>{mouse(top, WM_LBUTTONUP, MK_SHIFT, 10, 10)}; }},
      {"second press within 500 ms and 2 px is a double click",
       [] {
         // 499 ms later and 2 px away on each axis, the second press falls inside the double-click
         // limits and arrives as WM_LBUTTONDBLCLK.
         win32::hold_key(VK_SHIFT, false);
         win32test::advance_clock_ms(499);
         win32::move_pointer(112, 62);
         win32::press(Button::kLeft);
         win32::release(Button::kLeft);
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_MOUSEMOVE, none, 12, 12), mouse(top, WM_LBUTTONDBLCLK, MK_LBUTTON, 12, 12),
                                  mouse(top, WM_LBUTTONUP, none, 12, 12)};
       }},
      {"a third press starts over",
       [] {
         // Once a double click has been reported the pairing starts over, so a third press at the
         // same spot is a plain button down.
         win32::press(Button::kLeft);
         win32::release(Button::kLeft);
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_LBUTTONDOWN, MK_LBUTTON, 12, 12), mouse(top, WM_LBUTTONUP, none, 12, 12)};
       }},
      {"too late for a double click",
       [] {
         // 501 ms after the last press is beyond the 500 ms limit.
         win32test::advance_clock_ms(501);
         win32::press(Button::kLeft);
         win32::release(Button::kLeft);
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_LBUTTONDOWN, MK_LBUTTON, 12, 12), mouse(top, WM_LBUTTONUP, none, 12, 12)};
       }},
      {"too far for a double click",
       [] {
         // No time passes here, but the left press at x 18 lies 6 px from the previous one at x
         // 12, beyond 2 px. The right press between them is a different button.
         win32::move_pointer(115, 62);
         win32::press(Button::kRight);
         win32::move_pointer(118, 62);
         win32::press(Button::kLeft);
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_MOUSEMOVE, none, 15, 12), mouse(top, WM_RBUTTONDOWN, MK_RBUTTON, 15, 12),
                                  mouse(top, WM_MOUSEMOVE, MK_RBUTTON, 18, 12),
                                  mouse(top, WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 18, 12)};
       }},
      {"buttons held show in the flags; control too",
       [] {
         // A button drops out of the flags of its own up message. WM_RBUTTONUP still shows
         // MK_LBUTTON because the left button is released only on the next line.
         win32::hold_key(VK_CONTROL, true);
         win32::release(Button::kRight);
         win32::release(Button::kLeft);
         win32::press(Button::kMiddle);
         win32::release(Button::kMiddle);
         win32::hold_key(VK_CONTROL, false);
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_RBUTTONUP, MK_LBUTTON | MK_CONTROL, 18, 12),
                                  mouse(top, WM_LBUTTONUP, MK_CONTROL, 18, 12),
                                  mouse(top, WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, 18, 12),
                                  mouse(top, WM_MBUTTONUP, MK_CONTROL, 18, 12)};
       }},
      {"a class without CS_DBLCLKS never gets double clicks",
       [] {
         // Screen (260, 55) falls in the child, giving client (10, 5). Two quick presses that
         // would pair in top stay plain because the child's class lacks CS_DBLCLKS.
         win32::move_pointer(260, 55);
         win32::press(Button::kLeft);
         win32::release(Button::kLeft);
         win32::press(Button::kLeft);
       },
       [&] {
         return std::vector<Seen>{mouse(child, WM_MOUSEMOVE, none, 10, 5), mouse(child, WM_LBUTTONDOWN, MK_LBUTTON, 10, 5),
                                  mouse(child, WM_LBUTTONUP, none, 10, 5), mouse(child, WM_LBUTTONDOWN, MK_LBUTTON, 10, 5)};
       }},
      {"the wheel carries screen coordinates; unhandled it goes to the parent",
       [] {
         // Lets go of the left button still held from the previous step.
         win32::release(Button::kLeft);
         // The delta of -240 travels in the high word of wparam and lparam holds the screen point.
         // The child's default procedure passes the message on, so top logs it too.
         win32::turn_wheel(-240);
       },
       [&] {
         WPARAM wheel = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-240)));
         return std::vector<Seen>{mouse(child, WM_LBUTTONUP, none, 10, 5), mouse(child, WM_MOUSEWHEEL, wheel, 260, 55),
                                  mouse(top, WM_MOUSEWHEEL, wheel, 260, 55)};
       }},
      {"captured, moves outside arrive with negative coordinates",
       [&] {
         // Because top holds the capture, screen (40, 30) reaches top as client (-60, -20), even
         // though the pointer lies outside every window.
         SetCapture(top);
         win32::move_pointer(40, 30);
         win32::press(Button::kLeft);
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_MOUSEMOVE, none, -60, -20), mouse(top, WM_LBUTTONDOWN, MK_LBUTTON, -60, -20)};
       }},
      {"ReleaseCapture sends WM_CAPTURECHANGED before it returns",
       [&] {
         win32::release(Button::kLeft);
         // Pumping here delivers the button up before ReleaseCapture, so it comes ahead of
         // WM_CAPTURECHANGED in the log.
         pump();
         ReleaseCapture();
         // If WM_CAPTURECHANGED is logged before this entry, it was sent during the call and not
         // posted.
         log().push_back(Seen{nullptr, WM_USER + 99, 0, 0});  // marks the return
       },
       [&] {
         return std::vector<Seen>{mouse(top, WM_LBUTTONUP, none, -60, -20), Seen{top, WM_CAPTURECHANGED, 0, 0},
                                  Seen{nullptr, WM_USER + 99, 0, 0}};
       }},
      {"a capture moved to another window tells the first",
       [&] {
         SetCapture(top);
         // Moving the capture to child tells top, with child's handle in lparam. The release then
         // tells child, with lparam zero.
         SetCapture(child);
         ReleaseCapture();
       },
       [&] {
         return std::vector<Seen>{Seen{top, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(child)},
                                  Seen{child, WM_CAPTURECHANGED, 0, 0}};
       }},
      {"another program steals the capture",
       [&] {
         SetCapture(top);
         // Top is told the capture was lost, with lparam zero.
         win32test::steal_capture();
         win32::move_pointer(40, 31);  // outside again: nobody gets it
       },
       [&] { return std::vector<Seen>{Seen{top, WM_CAPTURECHANGED, 0, 0}}; }},
      {"a cursor warp brings its own move", [] { SetCursorPos(130, 80); },
       [&] { return std::vector<Seen>{mouse(top, WM_MOUSEMOVE, none, 30, 30)}; }},
      {"one paint carries the union, after the posted messages",
       [&] {
         // The two rectangles unite to (0, 0, 60, 30). The posted WM_USER + 1 comes first because
         // WM_PAINT is generated only when nothing else is queued.
         RECT a{0, 0, 10, 10}, b{50, 20, 60, 30};
         InvalidateRect(top, &a, FALSE);
         InvalidateRect(top, &b, FALSE);
         PostMessageW(top, WM_USER + 1, 0, 0);
       },
       [&] { return std::vector<Seen>{Seen{top, WM_USER + 1, 0, 0}, paint(top, RECT{0, 0, 60, 30})}; }},
      {"an invalidated parent repaints the child under the area, child coordinates",
       [&] {
         // The area from x 140 to 170 overlaps the child, which starts at client x 150. The child
         // therefore repaints its own x 0 to 20 and y 10 to 20, after top repaints the full
         // rectangle.
         RECT a{140, 10, 170, 20};
         InvalidateRect(top, &a, FALSE);
       },
       [&] { return std::vector<Seen>{paint(top, RECT{140, 10, 170, 20}), paint(child, RECT{0, 10, 20, 20})}; }},
  };
  // Each step starts with an empty log and pumps before comparing, so only messages caused by that
  // step are checked.
  for (const Step& step : steps) {
    log().clear();
    step.act();
    pump();
    EXPECT_EQ(log(), step.expect()) << step.what;
  }
}

TEST_F(InputTable, ShowCursorCountsAndWarpsMoveThePointer) {
  // ShowCursor returns the new display counter. Hiding twice from 0 gives -1 and then -2; showing
  // twice brings it back to 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(win32test::cursor_count(), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  // Screen (150, 70) minus the client origin (100, 50) is client (50, 20).
  SetCursorPos(150, 70);
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 70);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 20);
}

TEST_F(InputTable, NothingReachesADestroyedWindow) {
  // The timer, the posted message, the pending paint and the pointer move are all aimed at child
  // before it is destroyed. Advancing 20 ms would make the 10 ms timer due if destruction had left
  // it running.
  SetTimer(child, 7, 10, nullptr);
  PostMessageW(child, WM_USER + 2, 0, 0);
  InvalidateRect(child, nullptr, FALSE);
  win32::move_to(child, 5, 5);
  DestroyWindow(child);
  win32test::advance_clock_ms(20);
  // Messages from the destruction itself are dropped, so only what the pump delivers is checked.
  log().clear();
  pump();
  for (const Seen& s : log()) EXPECT_NE(s.hwnd, child) << s;
  EXPECT_EQ(win32test::timer_count(), 0u);
}

TEST_F(InputTable, ADestroyedFocusedWindowLosesTheFocusFirst) {
  // With child focused, destroying it must send WM_KILLFOCUS before WM_DESTROY, and no window is
  // left holding the focus.
  SetFocus(child);
  log().clear();
  DestroyWindow(child);
  std::vector<Seen> expected{Seen{child, WM_KILLFOCUS, 0, 0}, Seen{child, WM_DESTROY, 0, 0}};
  EXPECT_EQ(log(), expected);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
