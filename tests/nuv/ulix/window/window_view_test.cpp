// Views inside a top-level window: they follow the window's size, lose
// their held input when the user switches to another program, and the view
// that last had the keyboard focus gets it back when the window is
// activated again.
#include "win32/user_input.h"
#include "window_fixture.h"

namespace window_test {
namespace {

TEST_F(WindowTest, ViewsFollowTheWindowsClientSize) {
  open(Window::create_document(), 320, 240);
  ulix::View& fixed = add_view();
  EXPECT_EQ(view().get_size(), wexa::Size(320, 240));
  EXPECT_EQ(fixed.get_size(), wexa::Size(320, 240));
  fixed.set_auto_size(false);

  window->set_size(wexa::Size(400, 300));
  EXPECT_EQ(view().get_size(), wexa::Size(400, 300));
  EXPECT_EQ(fixed.get_size(), wexa::Size(320, 240));

  // A drag stopped at the limits: the view has the clamped client size.
  window->get_impl().set_size_limits(wexa::Size(300, 200), wexa::Size(600, 500));
  const RECT outer = window_rect();
  win32test::drag_window_edge(window->get_handle(), WMSZ_BOTTOMRIGHT,
                              {outer.left, outer.top, outer.left + 100, outer.top + 100});
  EXPECT_EQ(window->get_size(), wexa::Size(300 - 20, 200 - 43));
  EXPECT_EQ(view().get_size(), wexa::Size(280, 157));

  // Told to, the views that follow the window take its size again.
  view().set_size(wexa::Size(10, 10));
  window->notify_views_resized();
  EXPECT_EQ(view().get_size(), wexa::Size(280, 157));
  EXPECT_EQ(fixed.get_size(), wexa::Size(320, 240));
}

TEST_F(WindowTest, SwitchingAwayDropsHeldButtonsInEveryView) {
  open(Window::create(), 200, 100);
  add_view();

  // A press held in the view on top.
  win32::move_to(window->get_handle(), 50, 50);
  win32::press(win32::Button::kLeft);
  pump();
  Log& pressed = log(0).empty() ? log(1) : log(0);
  EXPECT_EQ(pressed, (Log{"press b1 c1"}));
  log(0).clear();
  log(1).clear();

  win32test::switch_application(false);
  pump();
  EXPECT_EQ(log(0), (Log{"lost"}));
  EXPECT_EQ(log(1), (Log{"lost"}));
  // Back in the program, nothing more is lost.
  win32test::switch_application(true);
  pump();
  EXPECT_EQ(log(0), (Log{"lost"}));
  EXPECT_EQ(log(1), (Log{"lost"}));
}

TEST_F(WindowTest, AnApplicationSwitchDuringAPassIsHandledAfterIt) {
  open(Window::create(), 200, 100);
  LRESULT during = -1;
  size_t logged_during = 99;
  run_in_pass([&] {
    during = SendMessageW(window->get_handle(), WM_ACTIVATEAPP, FALSE, 0);
    logged_during = log().size();
  });
  EXPECT_EQ(during, 0);
  EXPECT_EQ(logged_during, 0u);
  EXPECT_EQ(log(), (Log{"lost"}));

  // Activation (wparam true) changes nothing, outside a pass or in one.
  log().clear();
  EXPECT_EQ(SendMessageW(window->get_handle(), WM_ACTIVATEAPP, TRUE, 0), 0);
  run_in_pass([&] { SendMessageW(window->get_handle(), WM_ACTIVATEAPP, TRUE, 0); });
  EXPECT_TRUE(log().empty());
}

TEST_F(WindowTest, ActivationFocusesTheViewThatHadTheFocus) {
  open(Window::create(), 200, 100);
  ulix::View& second = add_view();
  const HWND first_child = view().get_impl().get_hwnd();
  const HWND second_child = second.get_impl().get_hwnd();
  second.get_impl().take_keyboard_focus();
  EXPECT_EQ(window->get_impl().get_focused_view(), &second);

  struct Case {
    const char* name;
    WPARAM wparam;
    HWND focused_after;
  };
  const Case cases[] = {
      {"activated", MAKEWPARAM(WA_ACTIVE, 0), second_child},
      {"activated by a click", MAKEWPARAM(WA_CLICKACTIVE, 0), second_child},
      {"activated while minimised", MAKEWPARAM(WA_ACTIVE, 1), nullptr},
      {"deactivated", MAKEWPARAM(WA_INACTIVE, 0), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFocus(nullptr);
    EXPECT_EQ(SendMessageW(window->get_handle(), WM_ACTIVATE, c.wparam, 0), 0);
    EXPECT_EQ(GetFocus(), c.focused_after);
  }
  // The first view takes the focus; then the second goes: nobody is focused
  // on activation any more.
  view().get_impl().take_keyboard_focus();
  EXPECT_EQ(GetFocus(), first_child);
  SetFocus(nullptr);
  SendMessageW(window->get_handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), first_child);
  drop_view(1);
  EXPECT_EQ(window->get_impl().get_views().size(), 1u);
  view().get_impl().take_keyboard_focus();
  drop_view(0);
  EXPECT_EQ(window->get_impl().get_focused_view(), nullptr);
  SetFocus(nullptr);
  SendMessageW(window->get_handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
}  // namespace window_test
