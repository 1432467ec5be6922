// The text box's click and edit cycle through the window's text requests.
#include <gtest/gtest.h>

#include <string>

#include "control_window.h"
#include "pengui/TextBox.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::Log;
using test::RecordingListener;

// A box at (100, 20) whose 72 x 12 text area is centred on its origin.
struct BoxScene {
  BoxScene() : box(Point(100, 20), &listener, 0.0, Point()) {
    box.set_bounding_box(Rect(-36, 0, 36, 12));
    box.set_text_position(Point(36, 0));
    box.set_text_area(Point(72, 12));
    box.set_text("440");
    box.use_extra_text() = "0123456789.-";
    box.set_editable(true);
    window.add(box);
  }
  int32_t finish(const std::string& text, bool accepted) {
    TextInputFinished finished(text, accepted);
    window.edit_handler = nullptr;
    return box.handle_message(finished);
  }
  const Point inside{90, 25};

  ControlWindow window;
  RecordingListener listener;
  TextBox box;
};

TEST(TextBox, EditCycle) {
  BoxScene s;
  ControlWindow& w = s.window;
  EXPECT_EQ(w.press(s.inside), 1);
  EXPECT_EQ(w.ups, (Log{"edit '440' 64,20,136,32 '0123456789.-'"})) << "over the text area, in window pixels";
  EXPECT_TRUE(s.box.is_editing());
  EXPECT_EQ(w.press(s.inside), 0) << "clicks while editing are not the box's";
  EXPECT_EQ(w.ups.size(), 1u);

  struct Case {
    const char* what;
    std::string typed;
    bool accepted;
    std::string text;
    Log events;
    Log ups;
  } cases[] = {
      {"accepted", "880", true, "880", {"event 2"}, {"invalidate 64,20,136,32"}},
      {"accepted as it was opened: no change to tell", "880", true, "880", {}, {}},
      {"not accepted", "12", false, "880", {}, {}},
  };
  for (const auto& c : cases) {
    s.listener.log.clear();
    w.ups.clear();
    if (!s.box.is_editing()) {
      ASSERT_EQ(w.press(s.inside), 1) << c.what;
    }
    w.ups.clear();
    EXPECT_EQ(s.finish(c.typed, c.accepted), 0) << c.what;
    EXPECT_EQ(std::string(s.box.get_text()), c.text) << c.what;
    EXPECT_EQ(s.listener.log, c.events) << c.what;
    EXPECT_EQ(w.ups, c.ups) << c.what;
    EXPECT_FALSE(s.box.is_editing()) << c.what;
  }

  // A late report with no edit open changes nothing.
  s.listener.log.clear();
  s.finish("999", true);
  EXPECT_EQ(std::string(s.box.get_text()), "880");
  EXPECT_TRUE(s.listener.log.empty());

  // set_text redraws and tells nobody.
  w.ups.clear();
  s.box.set_text("1.5");
  EXPECT_EQ(w.ups, (Log{"invalidate 64,20,136,32"}));
  EXPECT_TRUE(s.listener.log.empty());
}

TEST(TextBox, RefusedRequestsDisabledFixedAndHiddenBoxes) {
  // A refused request: the click is still consumed, the box stays idle.
  {
    BoxScene s;
    s.window.edit_answer = -1;
    EXPECT_EQ(s.window.press(s.inside), 1);
    EXPECT_FALSE(s.box.is_editing());
    s.window.edit_answer = 0;
    EXPECT_EQ(s.window.press(s.inside), 1);
    EXPECT_TRUE(s.box.is_editing()) << "the next click asks again";
  }
  // Disabled: not consumed, no request.
  {
    BoxScene s;
    s.box.disable();
    EXPECT_EQ(s.window.press(s.inside), 0);
    EXPECT_TRUE(s.window.ups.empty());
  }
  // Not editable: event 1 with the click.
  {
    BoxScene s;
    s.box.set_editable(false);
    EXPECT_EQ(s.window.press(s.inside), 1);
    EXPECT_EQ(s.listener.log, (Log{"event 1 click"}));
    EXPECT_TRUE(s.window.ups.empty());
    EXPECT_EQ(s.window.release(s.inside), 0);
  }
  // Hiding the box stops the edit; the window's report ends it.
  {
    BoxScene s;
    s.window.press(s.inside);
    s.window.ups.clear();
    ShowObject hide(kWholeWindowArea, false);
    s.window.group.handle_message(hide);
    EXPECT_EQ(s.window.ups, (Log{"edit stop"}));
    EXPECT_FALSE(s.box.is_editing());
    EXPECT_EQ(std::string(s.box.get_text()), "440");
    EXPECT_TRUE(s.listener.log.empty());
  }
}

}  // namespace
}  // namespace pengui
