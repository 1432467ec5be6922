// The installer's window through scripts on the real widgets: where it
// opens on the stand-in's 1920 x 1080 screen, when it shows, what it shows,
// the Edit menu it carries without showing, and that a close request leaves
// it on screen with the page still waiting.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine.h"
#include "PngFile.h"
#include "PrimButton.h"
#include "WidgetButton.h"
#include "WidgetWindow.h"
#include "log_capture.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/Window.h"
#include "widget_session.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"

namespace {

using nuv::pinst::Engine;
using pinst_test::WidgetSession;
using Strings = std::vector<std::string>;

TEST(WidgetWindowScript, ClickZoneClickReachesTheWaitingScript) {
  WidgetSession session;
  ASSERT_TRUE(session.set_steps("click 40 30\n"));
  testsupport::LogCapture log;
  EXPECT_EQ(session.run_js("nuv.gui.create_window({title: 'Installer', width: 500, height: 350});"
                           "var zone = nuv.gui.create_click_zone({x: 0, y: 0, width: 500, height: 350});"
                           "nuv.gui.synchronize();"
                           "nuv.console.log('clicked ' + nuv.gui.wait_signal());"),
            0)
      << session.error();
  EXPECT_EQ(session.error(), "");
  EXPECT_EQ(log.starting_with("V8: "), Strings{"V8: clicked 2"});
}

// Centred on the first screen: x = floor((1920 - w) / 2 + 0.5).
TEST(WidgetWindowScript, OpensCentredOnTheFirstScreen) {
  struct Case {
    int width, height;
    int x, y;
  };
  const Case cases[] = {
      {500, 350, 710, 365},
      {800, 600, 560, 240},
      {801, 601, 560, 240},  // 559.5 rounds up
      {1, 1, 960, 540},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    WidgetSession session;
    POINT origin{0, 0};
    RECT client{};
    ASSERT_TRUE(session.run([&](Engine& engine) {
      engine.api_gui_create_window("Installer", c.width, c.height);
      engine.api_gui_synchronize();
      session.on_gui([&] {
        ClientToScreen(session.window_handle(), &origin);
        GetClientRect(session.window_handle(), &client);
      });
    })) << session.error();
    EXPECT_EQ(origin.x, c.x);
    EXPECT_EQ(origin.y, c.y);
    EXPECT_EQ(client.right - client.left, c.width);
    EXPECT_EQ(client.bottom - client.top, c.height);
  }
}

// Records what the window's showing finds, from inside its own procedure.
struct ShowWitness {
  static inline ShowWitness* current = nullptr;
  WNDPROC original = nullptr;
  int shows = 0;
  bool all_taken = false;        // the render thread had taken every commit
  bool button_visible = true;    // the later button's look was already made visible
  nuv::pinst::WidgetButton* button = nullptr;

  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ShowWitness& self = *current;
    if (message == WM_SHOWWINDOW && wparam) {
      ++self.shows;
      const auto& master = nuv::dravo::TransactionMaster::use_instance();
      self.all_taken = !master.has_uncommitted() && master.get_nbr_taken() == master.get_nbr_committed();
      self.button_visible = self.button && self.button->get_prim()->_visible.get();
    }
    return CallWindowProcW(self.original, hwnd, message, wparam, lparam);
  }
};

TEST(WidgetWindowScript, HiddenUntilSynchronizedThenShownBeforeLaterWidgets) {
  WidgetSession session;
  ShowWitness witness;
  ShowWitness::current = &witness;
  bool visible_before = true, visible_after = false;
  win32::Image shown;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    const int button = engine.api_gui_create_button("rsrc://NUV.NEXT", 20, 20);
    session.on_gui([&] {
      HWND window = session.window_handle();
      visible_before = IsWindowVisible(window);
      witness.button = dynamic_cast<nuv::pinst::WidgetButton*>(session.widget(button));
      witness.original = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShowWitness::proc)));
    });
    engine.api_gui_synchronize();
    session.on_gui([&] {
      visible_after = IsWindowVisible(session.window_handle());
      SetWindowLongPtrW(session.window_handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(witness.original));
    });
    shown = session.window_pixels();
  })) << session.error();
  ShowWitness::current = nullptr;
  EXPECT_FALSE(visible_before);
  EXPECT_TRUE(visible_after);
  EXPECT_EQ(witness.shows, 1);
  // Everything recorded before the show (the background) was with the
  // render thread; the button's look was shown after the window.
  EXPECT_TRUE(witness.all_taken);
  EXPECT_FALSE(witness.button_visible);
  ASSERT_EQ(shown.width, 500);
  EXPECT_EQ(WidgetSession::rgb(shown, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(WidgetSession::rgb(shown, 499, 349), 0xFFFFFFu);
  EXPECT_NE(WidgetSession::rgb(shown, 25, 30), 0xFFFFFFu);  // the button
  // For a person.
  const std::string out = std::string(OUT_DIR) + "/window_with_button.png";
  std::filesystem::create_directories(OUT_DIR);
  EXPECT_TRUE(vsthost::write_png(out, pinst_test::to_picture(shown)));
}

// The background is 2000 x 2000: beyond it nothing paints over what went
// away. Two buttons are shown and released, one on each side of x = 2000.
TEST(WidgetWindowScript, NoBackgroundBeyond2000) {
  WidgetSession session;
  win32::Image shown, after;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Wide", 2100, 40);
    const int inside = engine.api_gui_create_button("rsrc://NUV.NEXT", 1880, 5);
    const int beyond = engine.api_gui_create_button("rsrc://NUV.NEXT", 2010, 5);
    engine.api_gui_synchronize();
    shown = session.window_pixels();
    engine.api_gui_release(inside);
    engine.api_gui_release(beyond);
    engine.api_gui_synchronize();
    after = session.window_pixels();
  })) << session.error();
  ASSERT_EQ(shown.width, 2100);
  ASSERT_EQ(after.width, 2100);
  EXPECT_NE(WidgetSession::rgb(shown, 1885, 10), 0xFFFFFFu);
  EXPECT_NE(WidgetSession::rgb(shown, 2015, 10), 0xFFFFFFu);
  EXPECT_EQ(WidgetSession::rgb(after, 1885, 10), 0xFFFFFFu);
  EXPECT_EQ(WidgetSession::rgb(after, 2015, 10), WidgetSession::rgb(shown, 2015, 10));
}

// The user asks the window to close while the page waits: it stays on
// screen, and the next click still reaches the waiting script.
TEST(WidgetWindowScript, ACloseRequestLeavesTheWindowAndThePageWaiting) {
  WidgetSession session;
  ASSERT_TRUE(session.set_steps("close\nclick 40 30\n"));
  int answer = 0, zone = 0;
  bool visible = false, allowed = true;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    zone = engine.api_gui_create_click_zone(0, 0, 500, 350);
    engine.api_gui_synchronize();
    answer = engine.api_gui_wait_signal();
    session.on_gui([&] {
      visible = IsWindowVisible(session.window_handle());
      // And asked directly, the window refuses again.
      allowed = session.current_window()->get_window()->request_close();
    });
  })) << session.error();
  EXPECT_EQ(session.error(), "");
  EXPECT_EQ(answer, zone);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(allowed);
}

// The Edit menu carries the four shortcuts; it is never attached, and
// Ctrl+C with no text field editing leaves the clipboard alone.
TEST(WidgetWindowScript, EditMenuIsBuiltButNeverAttached) {
  WidgetSession session;
  ASSERT_TRUE(session.set_steps("clipboard kept\nkey ctrl+c\nkey ctrl+a\nclick 40 30\n"));
  Strings items;
  bool attached = true;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    engine.api_gui_create_click_zone(0, 0, 500, 350);
    engine.api_gui_synchronize();
    engine.api_gui_wait_signal();
    session.on_gui([&] {
      attached = GetMenu(session.window_handle()) != nullptr;
      auto& root = nuv::ulix::MenuBar::use_instance().get_root();
      nuv::ulix::MenuItem* edit = root.find_item_by_name("edit");
      if (!edit) return;
      items.push_back(edit->get_title());
      for (const char* name : {"cut", "copy", "paste", "select_all"}) {
        nuv::ulix::MenuItem* item = edit->find_item_child(name);
        if (!item) continue;
        const nuv::ulix::Key& key = item->get_shortcut();
        items.push_back(item->get_title() + " " + std::to_string(item->get_id()) + " " +
                        (key.is_ctrl() && !key.is_shift() ? "ctrl+" : "?+") +
                        char('A' + key.get_letter()));
      }
    });
  })) << session.error();
  EXPECT_FALSE(attached);
  EXPECT_EQ(items, (Strings{"Edit", "Cut 4 ctrl+X", "Copy 3 ctrl+C", "Paste 5 ctrl+V", "Select All 6 ctrl+A"}));
  std::u16string clipboard;
  ASSERT_TRUE(win32test::clipboard_text(&clipboard));
  EXPECT_EQ(clipboard, u"kept");
}

}  // namespace
