// The licence page's scroll image through scripts on the real widgets: the
// wheel and the thumb stepped as a user would, through the stand-in's input,
// what the window shows read from its pixels, and how far the picture moved
// read from the widget on the GUI thread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BundleImage.h"
#include "BundleScrollBar.h"
#include "FrameScrollBar.h"
#include "WidgetScrollImage.h"
#include "WidgetWindow.h"
#include "log_capture.h"
#include "nuv/wexa/BundleView.h"
#include "widget_session.h"
#include "win32/user_input.h"
#include "win32_testing_ui.h"
#include <windows.h>

namespace {

using nuv::pinst::Engine;
using nuv::pinst::WidgetScrollImage;
using pinst_test::WidgetSession;
using Strings = std::vector<std::string>;

// The licence page's box and the thumb's column.
constexpr int X = 49, Y = 41, HEIGHT = 217;
constexpr int BAR_X = X + 395 + 3;
constexpr float END = 1316 - HEIGHT;  // 1099
constexpr float THUMB = HEIGHT * HEIGHT / 1316.0f;
// Content pixels per pointer pixel while dragging.
constexpr float RATIO = END / (HEIGHT - THUMB);

int make_licence(Engine& engine) {
  return engine.api_gui_create_scroll_image("rsrc://nuv.license", "rsrc://nuv.scroll.handle", X, Y, 402, HEIGHT, 7,
                                            2, 2, 3, 3);
}

// As the install scripts end a page and then the installer: the widget
// released, then the window, each deleted at the next synchronisation.
void release_page(Engine& engine, int id) {
  engine.api_gui_release(id);
  engine.api_gui_synchronize();
  engine.api_gui_release(1);
  engine.api_gui_synchronize();
}

// The scroll position (minus the picture's offset), read on the GUI thread.
float position(WidgetSession& session, int id) {
  float p = -1;
  session.on_gui([&] {
    if (auto* w = dynamic_cast<WidgetScrollImage*>(session.widget(id))) p = -w->get_image()->get_offset().y;
  });
  return p;
}

bool dragging(WidgetSession& session, int id) {
  bool d = false;
  session.on_gui([&] {
    if (auto* w = dynamic_cast<WidgetScrollImage*>(session.widget(id)))
      d = w->get_scroll_bar()->use_frame().is_dragging();
  });
  return d;
}

// The rows the thumb covers in its column, as window rows: [first, last];
// (-1, -1) when none does.
std::pair<int, int> thumb_rows(const win32::Image& shown) {
  int first = -1, last = -1;
  for (int y = 0; y < shown.height; ++y) {
    if (WidgetSession::rgb(shown, BAR_X, y) == 0xFFFFFFu) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

std::string repeat(const std::string& line, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += line;
  return text;
}

TEST(ScrollImageScript, TheWheelActsOnlyOnceShownAndFortyNotchesReachTheEnd) {
  WidgetSession session;
  std::vector<float> positions;
  std::pair<int, int> at_top, at_end;
  win32::Image end_shown;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    engine.api_gui_synchronize();
    const int id = make_licence(engine);
    session.input("move 200 150\nwheel -1\n");
    positions.push_back(position(session, id));
    engine.api_gui_synchronize();
    at_top = thumb_rows(session.window_pixels());
    session.input(repeat("wheel -1\n", 39));
    positions.push_back(position(session, id));
    session.input("wheel -1\n");
    positions.push_back(position(session, id));
    session.input("wheel -1\n");
    positions.push_back(position(session, id));
    end_shown = session.window_pixels();
    at_end = thumb_rows(end_shown);
    session.input("wheel 2\n");
    positions.push_back(position(session, id));
    release_page(engine, id);
  })) << session.error();
  // Nothing before show; 39 notches of 28; the 40th clamped from -1120.
  EXPECT_EQ(positions, (std::vector<float>{0, 1092, END, END, END - 56}));
  // From 1 pixel below the top to the bar's bottom.
  EXPECT_EQ(at_top.first, Y + 1);
  EXPECT_NEAR(at_top.second - at_top.first + 1, THUMB, 1.5);
  EXPECT_EQ(at_end.second, Y + HEIGHT - 1);
  EXPECT_NEAR(at_end.first, Y + 181.22f, 1.0);
  // The end of the licence, for a person.
  vsthost::write_png(std::string(VELBRIN_BUILD_DIR) + "/scroll_page_end.png",
                     pinst_test::to_picture(end_shown));
}

TEST(ScrollImageScript, AThumbDragFollowsThePointerWithinTheClamp) {
  WidgetSession session;
  struct Seen {
    float position;
    int thumb_top;
  };
  std::vector<Seen> seen;
  bool grabbed = false, after = true;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    const int id = make_licence(engine);
    engine.api_gui_synchronize();
    session.input(("move " + std::to_string(BAR_X) + " " + std::to_string(Y + 10) + "\npress\n"));
    grabbed = dragging(session, id);
    for (int to : {Y + 60, Y + 110, Y + 300, Y - 40, Y + 35}) {
      session.input("move " + std::to_string(BAR_X) + " " + std::to_string(to) + "\n");
      seen.push_back({position(session, id), thumb_rows(session.window_pixels()).first});
    }
    session.input("release\n");
    after = dragging(session, id);
    release_page(engine, id);
  })) << session.error();
  EXPECT_TRUE(grabbed);
  EXPECT_FALSE(after);
  const struct {
    float position;
  } expected[] = {{50 * RATIO}, {100 * RATIO}, {END}, {0}, {25 * RATIO}};
  ASSERT_EQ(seen.size(), 5u);
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(seen[i].position, expected[i].position, 0.01);
    // The drawn thumb keeps within a pixel of the pointer's travel.
    const float drawn_top = seen[i].position * (HEIGHT - THUMB - 1) / END + 1;
    EXPECT_NEAR(seen[i].thumb_top, Y + drawn_top, 1.0);
  }
}

TEST(ScrollImageScript, APressOnTheTrackScrollsNothing) {
  WidgetSession session;
  std::vector<float> positions;
  std::vector<bool> grabbed;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    const int id = make_licence(engine);
    engine.api_gui_synchronize();
    const std::string x = std::to_string(BAR_X);
    for (int y : {Y + 120, Y + HEIGHT - 1}) {
      session.input("move " + x + " " + std::to_string(y) + "\npress\n");
      grabbed.push_back(dragging(session, id));
      session.input("move " + x + " " + std::to_string(y - 100) + "\nrelease\n");
      positions.push_back(position(session, id));
    }
    session.input("click " + x + " " + std::to_string(Y + 200) + "\n");
    positions.push_back(position(session, id));
    release_page(engine, id);
  })) << session.error();
  EXPECT_EQ(grabbed, (std::vector<bool>{false, false}));
  EXPECT_EQ(positions, (std::vector<float>{0, 0, 0}));
}

TEST(ScrollImageScript, LosingTheCaptureStopsADrag) {
  WidgetSession session;
  float before = -1, after = -1;
  bool still = true;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    const int id = make_licence(engine);
    engine.api_gui_synchronize();
    // The system brings a shown window to the front; the stand-in leaves
    // that to the test. Only the front window's press holds the system's
    // capture, which another program can then take.
    session.on_gui([&] { SetForegroundWindow(session.window_handle()); });
    const std::string x = std::to_string(BAR_X);
    session.input("move " + x + " " + std::to_string(Y + 10) + "\npress\nmove " + x + " " + std::to_string(Y + 40) +
                  "\n");
    before = position(session, id);
    session.on_gui([] { win32test::steal_capture(); });
    session.settle();
    still = dragging(session, id);
    session.input("move " + x + " " + std::to_string(Y + 150) + "\nrelease\n");
    after = position(session, id);
    release_page(engine, id);
  })) << session.error();
  EXPECT_NEAR(before, 30 * RATIO, 0.01);
  EXPECT_FALSE(still);
  EXPECT_FLOAT_EQ(after, before);
}

// The page as the install script makes it, stepped by the page driver: the
// wheel turned to the end, then a click that the script waits for.
TEST(ScrollImageScript, TheLicencePageScrollsToItsEndBeforeTheClick) {
  WidgetSession session;
  ASSERT_TRUE(session.set_steps("move 200 150\n" + repeat("wheel -1\n", 40) + "click 10 10\n"));
  // What the licence looked like at the end of the last GUI pass before the
  // script released it.
  struct Last {
    bool seen = false;
    nuv::wexa::Point bar_origin;
    nuv::wexa::Size bar_size;
    float offset = 1;
    float thumb_top = 0;
  } last;
  session.gui().at_pass_end([&] {
    auto* licence = dynamic_cast<WidgetScrollImage*>(session.widget(2));
    if (!licence) return last.seen;
    const nuv::pinst::FrameScrollBar& bar = licence->get_scroll_bar()->use_frame();
    last = {true, bar.get_origin(), bar.get_size(), licence->get_image()->get_offset().y, bar.get_thumb_top()};
    return false;
  });
  testsupport::LogCapture log;
  EXPECT_EQ(session.run_js("var win = nuv.gui.create_window({title: 'Installer', width: 500, height: 350});"
                           "var licence = nuv.gui.create_scroll_image({path: 'rsrc://nuv.license',"
                           "  scroll: 'rsrc://nuv.scroll.handle', x: 49, y: 41, width: 402, height: 217,"
                           "  sb_width: 7, sb_sprung_x: 2, sb_sprung_y: 2, sb_sprung_w: 3, sb_sprung_h: 3});"
                           "var zone = nuv.gui.create_click_zone({x: 0, y: 0, width: 20, height: 20});"
                           "nuv.gui.synchronize();"
                           "nuv.console.log('clicked ' + (nuv.gui.wait_signal() === zone));"
                           "nuv.gui.release([licence, zone]);"
                           "nuv.gui.synchronize();"
                           "nuv.gui.release(win);"
                           "nuv.gui.synchronize();"),
            0)
      << session.error();
  EXPECT_EQ(session.error(), "");
  EXPECT_EQ(log.starting_with("V8: "), Strings{"V8: clicked true"});
  ASSERT_TRUE(last.seen);
  EXPECT_EQ(last.bar_origin, nuv::wexa::Point(395, 0));
  EXPECT_EQ(last.bar_size, nuv::wexa::Size(7, 217));
  EXPECT_FLOAT_EQ(last.offset, -END);
  EXPECT_NEAR(last.thumb_top, HEIGHT - THUMB - 2, 1e-3);
  EXPECT_EQ(session.widget(2), nullptr);
}

}  // namespace

namespace {

// Present children of a frame.
int count_children(nuv::ulix::Frame& frame) {
  int n = 0;
  for (auto it = frame.begin(); it != frame.end(); ++it) ++n;
  return n;
}

}  // namespace

// Made, scrolled now and then, and released a hundred times on one page:
// nothing of it stays in the window's input tree, and nothing that goes
// calls back (the sanitizer builds watch the memory).
TEST(ScrollImageScript, MadeAndReleasedAHundredTimesLeavesNothing) {
  WidgetSession session;
  int frames_left = -1;
  float last_position = -1;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    engine.api_gui_create_window("Installer", 500, 350);
    engine.api_gui_synchronize();
    session.input("move 200 150\n");
    for (int i = 0; i < 100; ++i) {
      const int id = make_licence(engine);
      engine.api_gui_synchronize();
      if (i % 20 == 19) {
        session.input("wheel -3\n");
        last_position = position(session, id);
      }
      engine.api_gui_release(id);
      engine.api_gui_synchronize();
    }
    session.settle();
    session.on_gui([&] {
      nuv::wexa::BundleView* view = session.current_window()->get_bundle_view();
      frames_left = count_children(*view->get_slot_frame(nuv::wexa::BundleView::Plane_WORKSPACE));
    });
    engine.api_gui_release(1);
    engine.api_gui_synchronize();
  })) << session.error();
  EXPECT_FLOAT_EQ(last_position, 84);
  EXPECT_EQ(frames_left, 0);
}
