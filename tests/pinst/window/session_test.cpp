// The widget session itself: the page driver acts on what is on screen, a
// hung script fails its run instead of stalling the test program, and bad
// input is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Engine.h"
#include "PngFile.h"
#include "WidgetWindow.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/RectFilled.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/wexa/BundleView.h"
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
  ASSERT_TRUE(session.set_steps("click 30 20\n"));
  session.set_picture_folder(folder, {"first.png"});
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

// The drawing clock stands still while real time passes and moves by what
// the test asks: a square fading in over one second is half way after half
// a second.
TEST(WidgetSession, TheDrawingClockMovesOnlyWhenTheTestMovesIt) {
  WidgetSession session;
  nuv::dravo::AutoPrimPtr<nuv::dravo::RectFilled> square;
  std::vector<uint32_t> seen;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Clock", 100, 100);
    session.on_gui([&] {
      square.reset(new nuv::dravo::RectFilled);
      square->_size = nuv::wexa::Size(50, 50);
      square->_color = nuv::ulix::Color(1.0f, 0.0f, 0.0f, 0.0f);
      square->_opacity = 0.0f;
      square->_opacity.start_transition(1.0f, 1.0, nuv::dravo::transition_linear);
      session.current_window()->get_bundle_view()->get_slot_layer(0)->push_back(*square);
    });
    engine.api_gui_synchronize();
    seen.push_back(WidgetSession::rgb(session.window_pixels(), 10, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen.push_back(WidgetSession::rgb(session.window_pixels(), 10, 10));
    session.advance_clock_ms(500);
    seen.push_back(WidgetSession::rgb(session.window_pixels(), 10, 10));
    session.advance_clock_ms(600);
    seen.push_back(WidgetSession::rgb(session.window_pixels(), 10, 10));
    session.on_gui([&] { square.reset(); });
  })) << session.error();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], 0xFFFFFFu);
  EXPECT_EQ(seen[1], 0xFFFFFFu);
  const int half = int(seen[2] & 0xFF);
  EXPECT_NEAR(half, 127, 2);
  EXPECT_EQ(seen[3], 0x000000u);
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
