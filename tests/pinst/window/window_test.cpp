// The installer's window through scripts on the real widgets: where it
// opens, when it shows, what it shows, and that a close request leaves it
// on screen with the page still waiting.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WidgetWindow.h"
#include "log_capture.h"
#include "nuv/ulix/Window.h"
#include "widget_session.h"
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

TEST(WidgetWindowScript, ShowsAWhiteBackground) {
  WidgetSession session;
  win32test::Image shown;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    engine.api_gui_synchronize();
    shown = session.window_pixels();
  })) << session.error();
  ASSERT_EQ(shown.width, 500);
  ASSERT_EQ(shown.height, 350);
  EXPECT_EQ(WidgetSession::rgb(shown, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(WidgetSession::rgb(shown, 499, 349), 0xFFFFFFu);
}

}  // namespace
