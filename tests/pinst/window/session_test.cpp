// The widget session itself: the page driver acts on what is on screen, a
// hung script fails its run instead of stalling the test program, and bad
// input is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine.h"
#include "PngFile.h"
#include "widget_session.h"

namespace {

using nuv::pinst::Engine;
using pinst_test::WidgetSession;

// The driver saves the page once the render thread has presented it: the
// picture shows the white page and its button, never a blank window.
TEST(WidgetSession, DriverPicturesShowThePresentedPage) {
  const std::string folder = std::string(OUT_DIR) + "/session-pages";
  std::filesystem::remove_all(folder);
  WidgetSession session;
  session.set_picture_folder(folder, {"first.png"});
  ASSERT_TRUE(session.set_steps("click 30 20\n"));
  int answer = 0, button = 0;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Pages", 500, 350);
    button = engine.api_gui_create_button("rsrc://NUV.NEXT", 20, 10);
    engine.api_gui_synchronize();
    answer = engine.api_gui_wait_signal();
  })) << session.error();
  EXPECT_EQ(answer, button);
  ASSERT_EQ(session.driver().pictures(), std::vector<std::string>{folder + "/first.png"});
  vsthost::Picture page;
  ASSERT_TRUE(vsthost::read_png(folder + "/first.png", page));
  ASSERT_EQ(page.width, 500);
  EXPECT_EQ(page.at(300, 300) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(page.at(25, 20) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(WidgetSession, AHungScriptFailsItsRun) {
  struct Case {
    const char* name;
    bool javascript;
  };
  for (const Case& c : {Case{"waits for a click nobody gives", false}, Case{"loops for ever", true}}) {
    SCOPED_TRACE(c.name);
    WidgetSession session(1.0);
    bool returned = false;
    if (c.javascript) {
      EXPECT_EQ(session.run_js("nuv.gui.create_window({width: 50, height: 50}); while (true) {}"), -2);
    } else {
      EXPECT_FALSE(session.run([&](Engine& engine) {
        engine.api_gui_create_window("Hung", 50, 50);
        engine.api_gui_synchronize();
        engine.api_gui_wait_signal();
        returned = true;
      }));
      EXPECT_TRUE(returned);
    }
    EXPECT_EQ(session.error(), "the watchdog ended the run");
  }
}

TEST(WidgetSession, BadStepsAreRefused) {
  WidgetSession session;
  EXPECT_FALSE(session.set_steps("click 1\n"));
  EXPECT_NE(session.error(), "");
  bool sent = true;
  ASSERT_TRUE(session.run([&](Engine&) { sent = session.input("move 1 1"); }));
  // No window to take it.
  EXPECT_FALSE(sent);
}

}  // namespace
