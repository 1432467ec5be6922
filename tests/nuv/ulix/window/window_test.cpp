// Top-level windows on the stand-in's desktop: the frames the factories
// give, client and outer sizes, a user closing a window or dragging its
// edge, placement over a parent or the screen, and titles.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/WindowImpl.h"
#include "nuv/util/Delegate.h"
#include "win32/user_input.h"
#include "win32_testing.h"
#include "win32_testing_desktop.h"

namespace ulix = nuv::ulix;
namespace wexa = nuv::wexa;
using nuv::util::Delegate;
using ulix::Window;

namespace {

// Outer frame in screen coordinates, including caption and borders.
RECT outer_rect(const Window& window) {
  RECT rect{};
  GetWindowRect(window.get_handle(), &rect);
  return rect;
}

// Titles longer than 255 characters come back cut; the result ends at the first null.
std::u16string window_text(const Window& window) {
  char16_t text[256] = {};
  GetWindowTextW(window.get_handle(), text, 256);
  return text;
}

LONG_PTR live_style(const Window& window) { return GetWindowLongPtrW(window.get_handle(), GWL_STYLE); }

// What a close delegate saw, and whether it keeps the window.
struct CloseJournal {
  bool veto = false;
  std::vector<int> phases;
  void on_close(Window::CloseRequest& request) {
    phases.push_back(request.phase);
    if (veto) request.allow = false;
  }
};

}  // namespace

// The frame of each factory's window, read from what Windows holds: the
// outer size for a 200 x 100 client area follows from the stand-in's fixed
// metrics (sizing border 8, fixed border 3, client edge 2, caption 23 or 17
// for tool windows).
TEST(Window, EachFactoryGivesItsFrame) {
  // The owner serves the dialog case and the owned tool window after the loop.
  std::unique_ptr<Window> owner = Window::create();
  HWND owner_hwnd = owner->get_handle();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Window>()> make;
    LONG_PTR style;  // the live style without WS_CLIPCHILDREN
    LONG_PTR ex_style;
    int outer_w, outer_h;
    bool framed;
  };
  constexpr LONG_PTR kCaption = WS_CAPTION | WS_SYSMENU;
  // Worked frames for a 200 x 100 client: document 200 + 2 × 8 sizing + 2 × 2 client edge = 220
  // wide, 100 + 23 + 16 + 4 = 143 high; tool 200 + 2 × 3 = 206 by 100 + 17 + 6 = 123; resizable
  // tool 216 by 133; dialog 206 by 106 from the fixed border alone.
  const Case cases[] = {
      {"document", [] { return Window::create_document(); },
       kCaption | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME, 0x300, 220, 143, true},
      // Without an owner: the stand-in keeps owned windows inside their owner.
      {"tool", [] { return Window::create_tool(false, nullptr); }, kCaption, 0x180, 206, 123, false},
      {"tool resizable", [] { return Window::create_tool(true, nullptr); }, kCaption | WS_THICKFRAME, 0x180, 216,
       133, false},
      {"floating", [] { return Window::create_floating(true); }, kCaption | WS_THICKFRAME, 0x188, 216, 133, false},
      {"floating alt", [] { return Window::create_floating_alt(false); }, kCaption, 0x188, 206, 123, false},
      {"floating bare", [] { return Window::create_floating_bare(); }, 0, 0x188, 200, 100, false},
      {"plain factory", [] { return Window::create("a title nobody reads"); }, 0, 0, 200, 100, false},
      {"plain", [] { return Window::create_plain(); }, 0, 0, 200, 100, false},
      {"plain alt", [] { return Window::create_plain_alt(); }, 0, 0, 200, 100, false},
      {"borderless", [] { return Window::create_borderless(); }, 0, 0, 200, 100, false},
      {"dialog", [&] { return Window::create_dialog(*owner); }, 0, WS_EX_DLGMODALFRAME, 206, 106, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Window> window = c.make();
    ASSERT_TRUE(IsWindow(window->get_handle()));
    EXPECT_FALSE(IsWindowVisible(window->get_handle()));
    // Every window carries WS_CLIPCHILDREN, so the cases list the style without it.
    EXPECT_EQ(live_style(*window), c.style | WS_CLIPCHILDREN);
    EXPECT_EQ(GetWindowLongPtrW(window->get_handle(), GWL_EXSTYLE), c.ex_style);
    EXPECT_EQ(window->is_framed(), c.framed);
    window->set_size(wexa::Size(200, 100));
    EXPECT_EQ(window->get_size(), wexa::Size(200, 100));
    const RECT outer = outer_rect(*window);
    EXPECT_EQ(outer.right - outer.left, c.outer_w);
    EXPECT_EQ(outer.bottom - outer.top, c.outer_h);
    EXPECT_EQ(window_text(*window), u"Careless programmers neglected to affect a title to this window.");
  }
  // A tool window belongs to its owner.
  std::unique_ptr<Window> tool = Window::create_tool(false, owner_hwnd);
  // For a top-level window GWLP_HWNDPARENT reads the owner, not a parent.
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrW(tool->get_handle(), GWLP_HWNDPARENT)), owner_hwnd);
}

TEST(Window, ClientSizeKeepsTheCornerAndFollowsTheLiveFrame) {
  std::unique_ptr<Window> window = Window::create_document();
  window->set_position(wexa::Point(120, 45));
  window->set_size(wexa::Size(400, 300));
  RECT outer = outer_rect(*window);
  EXPECT_EQ(outer.left, 120);
  EXPECT_EQ(outer.top, 45);
  EXPECT_GT(outer.right - outer.left, 400);
  EXPECT_GT(outer.bottom - outer.top, 300);
  RECT client{};
  GetClientRect(window->get_handle(), &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(window->get_position(), wexa::Point(120, 45));
  // 120 + 8 sizing border + 2 client edge = 130; 45 + 8 + 23 caption + 2 = 78.
  EXPECT_EQ(window->get_client_origin(), wexa::Point(130, 78));  // border 10, caption 23

  // Made bare, the same client size needs no frame at all; framed again, the
  // live style has a sizing border.
  window->set_style_bare();
  EXPECT_FALSE(window->is_framed());
  EXPECT_EQ(live_style(*window) & (WS_CAPTION | WS_THICKFRAME), 0);
  window->set_size(wexa::Size(400, 300));
  outer = outer_rect(*window);
  // Without caption and sizing border only the 2-pixel client edge on each side remains: 400 + 4.
  EXPECT_EQ(outer.right - outer.left, 404);  // the client edge chosen at creation stays
  EXPECT_EQ(outer.bottom - outer.top, 304);
  window->set_style_framed();
  EXPECT_TRUE(window->is_framed());
  EXPECT_EQ(live_style(*window) & (WS_CAPTION | WS_THICKFRAME), WS_CAPTION | WS_THICKFRAME);
  window->set_size(wexa::Size(400, 300));
  // 300 + 23 caption + 2 × 8 sizing border + 2 × 2 client edge = 343, with the left edge kept at
  // 120.
  EXPECT_EQ(outer_rect(*window).bottom - outer_rect(*window).top, 343);
  EXPECT_EQ(outer_rect(*window).left, 120);

  // Fractions are cut off.
  window->set_size(wexa::Size(250.9f, 99.9f));
  // 250.9 becomes 250 and 99.9 becomes 99, not rounded.
  EXPECT_EQ(window->get_size(), wexa::Size(250, 99));
}

TEST(Window, FillScreenTakesTheMainArea) {
  win32test::set_screen_size(1280, 800);
  std::unique_ptr<Window> window = Window::create();
  window->set_position(wexa::Point(300, 200));
  window->fill_screen();
  const RECT outer = outer_rect(*window);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_EQ(outer.right, GetSystemMetrics(SM_CXFULLSCREEN));
  EXPECT_EQ(outer.bottom, GetSystemMetrics(SM_CYFULLSCREEN));
  // The window has no frame, so its client area is the whole full-screen area, 1280 by 737 for an
  // 800-high screen.
  EXPECT_EQ(window->get_size(), wexa::Size(1280, 737));
}

// With a delegate that allows, it is called in phase 0 and phase 1; a veto stops after phase 0 and
// leaves the window shown; without a delegate the window just hides.
TEST(Window, AUserClosingAsksTheDelegateAndOnlyHides) {
  struct Case {
    const char* name;
    bool with_delegate;
    bool veto;
    std::vector<int> phases;
    bool shown_after;
  };
  const Case cases[] = {
      {"no delegate", false, false, {}, false},
      {"delegate allows", true, false, {0, 1}, false},
      {"delegate vetoes", true, true, {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Window> window = Window::create_document();
    CloseJournal journal;
    journal.veto = c.veto;
    if (c.with_delegate) window->set_close_delegate(Delegate::bind<&CloseJournal::on_close>(&journal));
    ShowWindow(window->get_handle(), SW_SHOW);
    win32::close_window(window->get_handle());
    EXPECT_EQ(journal.phases, c.phases);
    EXPECT_EQ(IsWindowVisible(window->get_handle()) != FALSE, c.shown_after);
    EXPECT_TRUE(IsWindow(window->get_handle()));  // never destroyed by a close
    // Asked directly, the answer is whether the window closes.
    ShowWindow(window->get_handle(), SW_SHOW);
    // The window is shown again first, so each case asks from the same visible state.
    EXPECT_EQ(window->request_close(), !c.veto);
  }
}

TEST(Window, DraggedEdgesStopAtTheLimitsOnTheRightAndBottom) {
  std::unique_ptr<Window> window = Window::create_document();
  // The defaults never act.
  EXPECT_EQ(window->get_impl().get_min_size(), wexa::Size(0, 0));
  auto same = win32test::drag_window_edge(window->get_handle(), WMSZ_BOTTOMRIGHT, {0, 0, 3000, 2000});
  EXPECT_EQ(same.right, 3000);
  EXPECT_EQ(same.bottom, 2000);
  same = win32test::drag_window_edge(window->get_handle(), WMSZ_TOPLEFT, {0, 0, 1, 1});
  EXPECT_EQ(same.right, 1);

  // The limits hold the outer width and height: a proposed 100 × 50 at 100, 100 grows to 300 ×
  // 200, so right 400 and bottom 300; the maximum 600.5 rounds to 601.
  window->get_impl().set_size_limits(wexa::Size(300, 200), wexa::Size(800.4f, 600.5f));
  struct Case {
    int edge;
    win32test::ScreenRect proposed;
    win32test::ScreenRect expected;
  };
  // A left or top drag keeps that edge and moves the opposite one: WMSZ_LEFT with 150 wide becomes
  // 300 wide, right 150 + 300 = 450; WMSZ_RIGHT at −50 is cut to 800 wide, right 750, and height
  // 120 grows to 200, bottom 180.
  const Case cases[] = {
      {WMSZ_BOTTOMRIGHT, {100, 100, 200, 150}, {100, 100, 400, 300}},
      // Dragging the left or top edge, the right or bottom one moves.
      {WMSZ_LEFT, {150, 100, 300, 400}, {150, 100, 450, 400}},
      {WMSZ_TOP, {10, 250, 500, 300}, {10, 250, 500, 450}},
      {WMSZ_BOTTOMRIGHT, {0, 0, 1000, 900}, {0, 0, 800, 601}},  // half a pixel rounds up
      {WMSZ_RIGHT, {-50, -20, 1000, 100}, {-50, -20, 750, 180}},
      {WMSZ_BOTTOMRIGHT, {10, 10, 510, 410}, {10, 10, 510, 410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const auto got = win32test::drag_window_edge(window->get_handle(), c.edge, c.proposed);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
    // The client size follows the window's new frame.
    EXPECT_EQ(window->get_size(), wexa::Size(float(c.expected.right - c.expected.left - 20),
                                             float(c.expected.bottom - c.expected.top - 43)));
  }
}

TEST(Window, CenterAndPlaceThird) {
  win32test::set_screen_size(1280, 800);  // full-screen client area 1280 x 737
  std::unique_ptr<Window> parent = Window::create();
  // Odd parent sizes make the halving visible: centred, x = (100 + 601) / 2 − 150 = 200 and y =
  // (50 + 351) / 2 − 100 = 100.
  parent->set_size(wexa::Size(501, 301));
  std::unique_ptr<Window> window = Window::create();
  window->set_size(wexa::Size(300, 200));
  struct Case {
    const char* name;
    bool with_parent;
    wexa::Point parent_at;
    bool on_screen;
    bool third;
    int x, y;
  };
  // Without a parent, centre uses the whole screen, (1280 − 300) / 2 = 490 and (800 − 200) / 2 =
  // 300; third puts the window's middle at 800 / 3 = 266, so y = 266 − 100 = 166. With on_screen
  // and a parent, centre uses the 737-high full-screen area, (737 − 200) / 2 = 268.
  const Case cases[] = {
      {"screen, centre", false, {}, false, false, 490, 300},
      {"screen, third", false, {}, false, true, 490, 166},
      {"screen, ignoring on_screen", false, {}, true, false, 490, 300},
      {"over the parent, centre", true, {100, 50}, false, false, 200, 100},
      {"over the parent, third", true, {100, 50}, false, true, 200, 50},
      // Halves are cut towards zero, also left of and above the screen.
      {"parent off screen, centre", true, {-301, -51}, false, false, -200, -1},
      {"parent off screen, third", true, {-301, -51}, false, true, -200, -51},
      {"parent's screen, centre on the full-screen area", true, {100, 50}, true, false, 490, 268},
      {"parent's screen, third of the whole screen", true, {100, 50}, true, true, 490, 166},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent->set_position(c.parent_at);
    // Moved away first, so a placement that did nothing would fail the check.
    window->set_position(wexa::Point(777, 333));  // wherever it was
    if (c.third) {
      window->get_impl().place_third(c.with_parent ? parent.get() : nullptr, c.on_screen);
    } else {
      window->get_impl().center(c.with_parent ? parent.get() : nullptr, c.on_screen);
    }
    const RECT outer = outer_rect(*window);
    EXPECT_EQ(outer.left, c.x);
    EXPECT_EQ(outer.top, c.y);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 200);
  }
  // A dialog is placed on the screen at its making, whatever the parent.
  parent->set_position(wexa::Point(700, 500));
  std::unique_ptr<Window> dialog = Window::create_dialog(*parent);
  const RECT d = outer_rect(*dialog);
  // 640 is half the 1280 screen width and 266 a third of its 800 height.
  EXPECT_EQ(d.left, 640 - (d.right - d.left) / 2);
  EXPECT_EQ(d.top, 266 - (d.bottom - d.top) / 2);
}

TEST(Window, TitlesModifiedMarkAndTextThatIsNotUtf8) {
  std::unique_ptr<Window> window = Window::create_document();
  // The title is UTF-8 and reaches the window as UTF-16.
  window->set_title("Setup \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(window_text(*window), u"Setup \u00e9t\u00e9");
  // The modified mark is a "* " prefix that survives a later set_title.
  window->set_modified(true);
  EXPECT_EQ(window_text(*window), u"* Setup \u00e9t\u00e9");
  window->set_title("Other");
  EXPECT_EQ(window_text(*window), u"* Other");
  window->set_modified(false);
  EXPECT_EQ(window_text(*window), u"Other");

  // Each string is invalid UTF-8; each must leave both the window text and the stored title at the
  // last good one.
  const std::string invalid[] = {"\xff", "ab\xc3", "\xed\xa0\x80 surrogate", "\xc0\xaf overlong"};
  for (const std::string& text : invalid) {
    SCOPED_TRACE(text);
    testsupport::LogCapture log;
    window->set_title(text);
    EXPECT_EQ(window_text(*window), u"Other");
    EXPECT_EQ(window->get_impl().get_title(), u"Other");
    // The conversion reports its own error first.
    const auto entries = log.entries();
    ASSERT_FALSE(entries.empty());
    // Only the last entry is checked, since the conversion logs its own report before this one.
    EXPECT_EQ(entries.back().level, 2);
    EXPECT_EQ(entries.back().message, "set_title(): cannot convert the window title to UTF-16.");
  }
}

TEST(Window, TheClassLivesWhileAWindowDoes) {
  // Creates a window of the implementation's class directly; it succeeds only while that class is
  // registered.
  auto make_raw = [] {
    return CreateWindowExW(0, u"Tarvel_Ulix_WindowImpl_Class_Name", u"", 0, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  };
  {
    std::unique_ptr<Window> first = Window::create();
    std::unique_ptr<Window> second = Window::create_document();
    // With the second window still alive the class stays registered after the first one goes.
    first.reset();
    HWND raw = make_raw();
    EXPECT_NE(raw, nullptr);
    DestroyWindow(raw);
  }
  // Once no window of the class remains it is unregistered, so direct creation fails.
  EXPECT_EQ(make_raw(), nullptr);
  // And a new window registers it again.
  std::unique_ptr<Window> again = Window::create();
  // Making a window registers the class again.
  EXPECT_TRUE(IsWindow(again->get_handle()));
}
