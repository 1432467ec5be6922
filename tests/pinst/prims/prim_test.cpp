// The installer's drawables on the software device: the button and toggle
// looks, the progress bar with its glow, and the scroll bar's thumb, each
// set on the GUI side, applied by frames on a drawing clock the test moves
// and drawn into a window's back buffer. The pictures are the committed
// skin's. Golden pictures lie in golden/ (VELBRIN_UPDATE_GOLDEN=1 rewrites
// them; look at them before committing); a mismatch is written to the build
// folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../../nuv/dravo/retained_draw_fixture.h"
#include "PrimButton.h"
#include "PrimFlipFlop.h"
#include "PrimProgress.h"
#include "PrimScrollBar.h"
#include "log_capture.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/Clock.h"

using directx_test::load_picture;
using directx_test::solid;
using nuv::dravo::GraphicContext;
using nuv::pinst::PrimButton;
using nuv::pinst::PrimFlipFlop;
using nuv::pinst::PrimProgress;
using nuv::pinst::PrimScrollBar;
using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;
using Picture = nuv::ulix::Bitmap;

namespace {

const char* const TRANSPARENT_WARNING = "Tried to load a fully transparent image.";

class PrimTest : public dravo_test::RetainedDrawTest {
 protected:
  // A frame at drawing-clock time t (never before the last one): what was
  // recorded is applied with the animator still at the last frame's time,
  // then animated to t.
  static void frame_at(double t) {
    nuv::dravo::TransactionMaster::use_instance().commit();
    nuv::ulix::Clock::use_instance().tick(t);
  }

  // The back buffer pixel as 0xRRGGBB.
  uint32_t pixel(int x, int y) { return read_back_buffer().at(x, y) & 0xFFFFFF; }

  // The box covered by everything drawn in the last frame.
  Rect drawn_box() const {
    Rect box;
    for (size_t i = 0; i < trace->images.size(); ++i) {
      const Rect r = trace->images[i].dest.get_bounding_box();
      box = i == 0 ? r : box | r;
    }
    return box;
  }
};

template <class Owner>
void stage(nuv::dravo::TypeBitmap<Owner>& property, const Picture& picture) {
  property.stage(picture);
  property.commit();
}

// A premultiplied pixel over white, as 0xRRGGBB.
uint32_t over_white(const nuv::ulix::PixArgb& p) {
  const auto channel = [&](uint8_t c) { return uint32_t(c + (255 - p.a)); };
  return channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}

::testing::AssertionResult near_rgb(uint32_t actual, uint32_t expected, int tolerance = 2) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

// The button's three looks, as the widget names them.
struct Looks {
  Picture off = load_picture("NUV.NEXT.OFF.PNG");
  Picture on = load_picture("NUV.NEXT.ON.PNG");
  Picture over = load_picture("NUV.NEXT.OVER.PNG");

  // An opaque spot where the three looks differ.
  Point telling_spot() const {
    for (int y = 0; y < off.get_height(); ++y) {
      for (int x = 0; x < off.get_width(); ++x) {
        const uint32_t a = over_white(*off.get_pixel_ptr(x, y));
        const uint32_t b = over_white(*on.get_pixel_ptr(x, y));
        const uint32_t c = over_white(*over.get_pixel_ptr(x, y));
        if (off.get_pixel_ptr(x, y)->a == 255 && on.get_pixel_ptr(x, y)->a == 255 &&
            over.get_pixel_ptr(x, y)->a == 255 && !near_rgb(a, b, 40) && !near_rgb(b, c, 40) && !near_rgb(a, c, 40))
          return Point(float(x), float(y));
      }
    }
    ADD_FAILURE() << "the three looks are alike everywhere";
    return Point(0, 0);
  }
};

}  // namespace

TEST_F(PrimTest, AButtonDrawsTheLookOfItsStateAtThePicturesOwnSize) {
  open_traced(346, 32);
  const Looks looks;
  const Point spot = looks.telling_spot();
  auto* button = place(new PrimButton, Point(2, 2));
  EXPECT_EQ(button->get_bounds(), Rect(0, 0, 1000, 1000));
  stage(button->_off_bitmap, looks.off);
  stage(button->_on_bitmap, looks.on);
  stage(button->_over_bitmap, looks.over);
  step();
  view.dirty.clear();
  const int sx = 2 + int(spot.x);
  const int sy = 2 + int(spot.y);

  testsupport::LogCapture log;
  // In order, on the one button; every change invalidates the fixed square
  // at the button's position (the view clips it).
  const struct {
    const char* what;
    std::function<void()> change;
    const Picture* drawn;  // null: nothing drawn
  } cases[] = {
      {"a new button", [] {}, &looks.off},
      {"on", [&] { button->_state = PrimButton::State_ON; }, &looks.on},
      {"over", [&] { button->_state = PrimButton::State_OVER; }, &looks.over},
      {"on then off in one pass: only the last shows",
       [&] {
         button->_state = PrimButton::State_ON;
         button->_state = PrimButton::State_OFF;
       },
       &looks.off},
      {"a state past the three looks", [&] { button->_state = PrimButton::State(3); }, nullptr},
  };
  for (const auto& c : cases) {
    c.change();
    step();
    for (const Rect& r : view.dirty) EXPECT_EQ(r, Rect(2, 2, 198, 98)) << c.what;
    view.dirty.clear();
    render();
    if (c.drawn == nullptr) {
      EXPECT_TRUE(trace->images.empty()) << c.what;
      EXPECT_EQ(count_inked(Rect(0, 0, 346, 32)), 0) << c.what;
      continue;
    }
    ASSERT_EQ(trace->images.size(), 1u) << c.what;
    EXPECT_EQ(drawn_box(), Rect(2, 2, 110, 28)) << c.what;
    EXPECT_TRUE(near_rgb(pixel(sx, sy), over_white(*c.drawn->get_pixel_ptr(int(spot.x), int(spot.y))))) << c.what;
  }
  EXPECT_TRUE(log.messages().empty());

  // The three looks side by side.
  button->_state = PrimButton::State_OFF;
  auto* on = place(new PrimButton, Point(118, 2));
  auto* over = place(new PrimButton, Point(234, 2));
  for (PrimButton* b : {on, over}) {
    stage(b->_off_bitmap, looks.off);
    stage(b->_on_bitmap, looks.on);
    stage(b->_over_bitmap, looks.over);
  }
  on->_state = PrimButton::State_ON;
  over->_state = PrimButton::State_OVER;
  step();
  render();
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "button_looks"));
}

TEST_F(PrimTest, AButtonWithoutItsOverPictureWarnsAtEachDisplayOfThatLook) {
  open_traced(120, 32);
  const Looks looks;
  auto* button = place(new PrimButton, Point(2, 2));
  stage(button->_off_bitmap, looks.off);
  stage(button->_on_bitmap, looks.on);
  button->_state = PrimButton::State_OVER;
  step();
  testsupport::LogCapture log;
  render();
  render();
  EXPECT_EQ(log.messages(), (std::vector<std::string>{TRANSPARENT_WARNING, TRANSPARENT_WARNING}));
  EXPECT_EQ(count_inked(Rect(0, 0, 120, 32)), 0);
}

TEST_F(PrimTest, AFlipFlopDrawsThePictureOfItsValueAndHover) {
  open_traced(24, 24);
  auto* toggle = place(new PrimFlipFlop, Point(4, 4));
  EXPECT_EQ(toggle->get_bounds(), Rect(0, 0, 1000, 1000));
  stage(toggle->_off_bitmap, solid(10, 10, 255, 255, 0, 0));
  stage(toggle->_off_over_bitmap, solid(10, 10, 255, 0, 255, 0));
  stage(toggle->_on_bitmap, solid(12, 12, 255, 0, 0, 255));
  stage(toggle->_on_over_bitmap, solid(14, 14, 255, 255, 255, 0));
  step();
  const struct {
    bool value, over;
    uint32_t colour;
    float side;
  } cases[] = {
      {false, false, 0xFF0000, 10},
      {false, true, 0x00FF00, 10},
      {true, false, 0x0000FF, 12},
      {true, true, 0xFFFF00, 14},
  };
  for (const auto& c : cases) {
    toggle->_value = c.value;
    toggle->_over = c.over;
    step();
    render();
    const std::string what = std::string(c.value ? "on" : "off") + (c.over ? ", over" : "");
    ASSERT_EQ(trace->images.size(), 1u) << what;
    EXPECT_EQ(drawn_box(), Rect(4, 4, c.side, c.side)) << what;
    EXPECT_TRUE(near_rgb(pixel(8, 8), c.colour)) << what;
  }
}

namespace {

// The installer's bar: 350 × 11 with the skin's centre (2, 5, 45, 5) of its
// 49 × 11 picture: borders of 4 × 6 together.
const Rect PROGRESS_CENTRE(2, 5, 45, 5);

}  // namespace

TEST_F(PrimTest, AProgressBarFollowsItsFractionAndNeverShrinksBelowItsBorders) {
  open_traced(540, 16);
  const Picture skin = load_picture("NUV.PROGRESS.PNG");
  ASSERT_EQ(skin.get_width(), 49);
  ASSERT_EQ(skin.get_height(), 11);
  const struct {
    const char* what;
    float value;
    Size size;
    Rect drawn;
    Rect bounds;  // the size, and what is drawn beyond it
  } cases[] = {
      {"fraction 0: the two end caps", 0.0f, Size(350, 11), Rect(2, 2, 4, 11), Rect(0, 0, 350, 11)},
      {"half", 0.5f, Size(350, 11), Rect(2, 2, 175, 11), Rect(0, 0, 350, 11)},
      {"full", 1.0f, Size(350, 11), Rect(2, 2, 350, 11), Rect(0, 0, 350, 11)},
      {"past the end: not clamped", 1.5f, Size(350, 11), Rect(2, 2, 525, 11), Rect(0, 0, 525, 11)},
      {"lower than the borders", 0.5f, Size(350, 4), Rect(2, 2, 175, 6), Rect(0, 0, 350, 6)},
      {"narrower than the borders", 0.5f, Size(2, 11), Rect(2, 2, 4, 11), Rect(0, 0, 4, 11)},
  };
  testsupport::LogCapture log;
  for (const auto& c : cases) {
    auto* bar = place(new PrimProgress, Point(2, 2));
    stage(bar->_skin, skin);
    bar->_sprung_rect = PROGRESS_CENTRE;
    bar->_size = c.size;
    bar->_value = c.value;
    step();
    EXPECT_EQ(bar->get_bounds(), c.bounds) << c.what;
    render();
    EXPECT_EQ(trace->images.size(), 9u) << c.what;
    EXPECT_EQ(drawn_box(), c.drawn) << c.what;
    // Opaque, and the alpha put back.
    EXPECT_EQ(trace->states, (std::vector<std::string>{"alpha 1.000000", "alpha 1.000000"})) << c.what;
    // The bar's last column is inked, the next one not.
    const int mid = int(c.drawn.y + c.drawn.h / 2);
    EXPECT_NE(pixel(int(c.drawn.get_right()) - 1, mid), 0xFFFFFFu) << c.what;
    EXPECT_EQ(pixel(int(c.drawn.get_right()), mid), 0xFFFFFFu) << c.what;
    let_go(bar);
    step();
  }

  // Without a skin: nothing drawn, nothing said.
  auto* bare = place(new PrimProgress, Point(2, 2));
  bare->_size = Size(350, 11);
  bare->_value = 1.0f;
  step();
  render();
  EXPECT_EQ(count_inked(Rect(0, 0, 540, 16)), 0);
  EXPECT_TRUE(log.messages().empty());
}

namespace {

// The glow's ease, 3x² − 2x³.
float ease(double x) { return float(3 * x * x - 2 * x * x * x); }

}  // namespace

TEST_F(PrimTest, AGlowingBarPulsesOncePerSecondAndStoppingFadesFromWhereItStood) {
  open_traced(360, 15);
  auto* bar = place(new PrimProgress, Point(5, 2));
  stage(bar->_skin, load_picture("NUV.PROGRESS.PNG"));
  bar->_sprung_rect = PROGRESS_CENTRE;
  bar->_size = Size(350, 11);
  bar->_value = 0.5f;
  step();
  // The glow starts at a frame of its own time.
  frame_at(10.0);
  bar->start_glowing();
  frame_at(10.0);
  const struct {
    double t;
    float glow;
  } pulse[] = {
      {10.1, ease(0.2)}, {10.25, 0.5f}, {10.5, 1.0f}, {10.75, 0.5f}, {11.0, 0.0f}, {11.25, 0.5f}, {13.5, 1.0f},
  };
  for (const auto& p : pulse) {
    frame_at(p.t);
    EXPECT_NEAR(bar->_glow.get_current(), p.glow, 1e-5f) << "at " << p.t;
  }
  EXPECT_TRUE(bar->_glow.is_looping());

  // Value 0.5 at glow 0.5: drawn at three quarters' opacity.
  frame_at(13.75);
  ASSERT_EQ(bar->_glow.get_current(), 0.5f);
  render();
  EXPECT_EQ(trace->states, (std::vector<std::string>{"alpha 0.750000", "alpha 1.000000"}));
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "progress_glow"));
}

TEST_F(PrimTest, StoppingTheGlowRightAfterShowReachesFullOpacityHalfASecondLater) {
  open_traced(360, 15);
  auto* bar = place(new PrimProgress, Point(5, 2));
  stage(bar->_skin, load_picture("NUV.PROGRESS.PNG"));
  bar->_sprung_rect = PROGRESS_CENTRE;
  bar->_size = Size(350, 11);
  bar->_value = 0.5f;
  bar->_visible = false;
  step();
  // Shown and set glowing, one frame, then stopped.
  frame_at(20.0);
  bar->_visible = true;
  bar->start_glowing();
  frame_at(20.0);
  frame_at(20.1);
  const float reached = ease(0.2);
  ASSERT_NEAR(bar->_glow.get_current(), reached, 1e-6f);
  bar->stop_glowing();
  frame_at(20.1);
  EXPECT_FALSE(bar->_glow.is_looping());
  EXPECT_NEAR(bar->_glow.get_current(), reached, 1e-6f);
  const struct {
    double t;
    float glow;
  } fade[] = {{20.2, reached * (1 - ease(0.2))}, {20.35, reached * 0.5f}, {20.59, reached * (1 - ease(0.98))}};
  for (const auto& f : fade) {
    frame_at(f.t);
    EXPECT_NEAR(bar->_glow.get_current(), f.glow, 1e-6f) << "at " << f.t;
    EXPECT_GT(bar->_glow.get_current(), 0.0f) << "at " << f.t;
  }
  frame_at(20.6);
  EXPECT_EQ(bar->_glow.get_current(), 0.0f);
  EXPECT_FALSE(bar->_glow.is_animating());
  render();
  EXPECT_EQ(trace->states, (std::vector<std::string>{"alpha 1.000000", "alpha 1.000000"}));
  frame_at(25.0);
  EXPECT_EQ(bar->_glow.get_current(), 0.0f);
}

TEST_F(PrimTest, StoppingOrStartingTheGlowAgainGoesOnFromTheCurrentGlow) {
  auto* bar = place(new PrimProgress, Point(0, 0));
  frame_at(30.0);
  bar->start_glowing();
  frame_at(30.0);
  frame_at(30.5);
  ASSERT_EQ(bar->_glow.get_current(), 1.0f);

  // A second stop within the fade starts a new half second from where the
  // first one stood.
  bar->stop_glowing();
  frame_at(30.5);
  frame_at(30.75);
  ASSERT_NEAR(bar->_glow.get_current(), 0.5f, 1e-6f);
  bar->stop_glowing();
  frame_at(30.75);
  frame_at(31.0);
  EXPECT_NEAR(bar->_glow.get_current(), 0.25f, 1e-6f);
  frame_at(31.2);
  EXPECT_GT(bar->_glow.get_current(), 0.0f);
  frame_at(31.25);
  EXPECT_EQ(bar->_glow.get_current(), 0.0f);

  // Glowing again while it glows: the pulse restarts from the glow reached.
  bar->start_glowing();
  frame_at(31.25);
  frame_at(31.5);
  ASSERT_NEAR(bar->_glow.get_current(), 0.5f, 1e-6f);
  bar->start_glowing();
  frame_at(31.5);
  frame_at(31.75);
  EXPECT_NEAR(bar->_glow.get_current(), 0.5f + 0.5f * 0.5f, 1e-6f);
  frame_at(32.0);
  EXPECT_NEAR(bar->_glow.get_current(), 1.0f, 1e-6f);
  frame_at(32.25);
  EXPECT_NEAR(bar->_glow.get_current(), 0.5f, 1e-6f);
  EXPECT_TRUE(bar->_glow.is_looping());
}

namespace {

// The thumb's nine cells, for the scroll handle's skin and the script's
// centre (2, 2, 3, 3).
const Rect HANDLE_CENTRE(2, 2, 3, 3);

}  // namespace

TEST_F(PrimTest, AScrollBarThumbShowsTheVisibleShareAtTheScrollPosition) {
  open_traced(24, 320);
  const Picture skin = load_picture("NUV.SCROLL.HANDLE.PNG");
  const struct {
    const char* what;
    float height, content, view, position;
    float top, length;  // length 0: no thumb
  } cases[] = {
      {"a quarter in view, at the start", 200, 1000, 250, 0, 1, 50},
      {"a quarter in view, at the end", 200, 1000, 250, 750, 150, 50},
      {"the shortest thumb", 300, 100000, 100, 0, 1, 16},
      {"the shortest thumb at the end", 300, 100000, 100, 99900, 284, 16},
      {"before the start: clamped", 200, 1000, 250, -300, 1, 50},
      {"past the end: clamped", 200, 1000, 250, 2000, 150, 50},
      {"no travel: a 17-pixel bar", 17, 100000, 100, 0, 0, 0},
      {"the content fits", 200, 250, 250, 0, 0, 0},
      {"the content is shorter", 200, 100, 250, 0, 0, 0},
      {"no content", 200, 0, 0, 0, 0, 0},
      {"no view", 200, 1000, 0, 0, 0, 0},
  };
  testsupport::LogCapture log;
  for (const auto& c : cases) {
    auto* bar = place(new PrimScrollBar, Point(3, 4));
    stage(bar->_skin, skin);
    bar->_sprung_rect = HANDLE_CENTRE;
    bar->_size = Size(7, c.height);
    bar->_content_size = c.content;
    bar->_view_size = c.view;
    bar->_position = c.position;
    step();
    EXPECT_EQ(bar->get_bounds(), Rect(0, 0, 7, c.height)) << c.what;
    render();
    if (c.length == 0) {
      EXPECT_TRUE(trace->images.empty()) << c.what;
      EXPECT_EQ(count_inked(Rect(0, 0, 24, 320)), 0) << c.what;
    } else {
      EXPECT_EQ(trace->images.size(), 9u) << c.what;
      EXPECT_EQ(drawn_box(), Rect(3, 4 + c.top, 7, c.length)) << c.what;
    }
    let_go(bar);
    step();
  }
  EXPECT_TRUE(log.messages().empty());
}

TEST_F(PrimTest, TheLicenceThumbRunsFromOnePixelDownToTheBarsBottom) {
  open_traced(21, 221);
  const Picture skin = load_picture("NUV.SCROLL.HANDLE.PNG");
  // The licence picture, 1316 high, in a view and a bar 217 high.
  const float length = 217.0f * 217.0f / 1316.0f;
  const struct {
    float x, position;
    float top;
  } bars[] = {{2, 0, 1}, {12, 1099, 217 - length}};
  for (const auto& b : bars) {
    auto* bar = place(new PrimScrollBar, Point(b.x, 2));
    stage(bar->_skin, skin);
    bar->_sprung_rect = HANDLE_CENTRE;
    bar->_size = Size(7, 217);
    bar->_content_size = 1316;
    bar->_view_size = 217;
    bar->_position = b.position;
    step();
    draw([&](GraphicContext& context) { bar->display(context); });
    const Rect box = drawn_box();
    EXPECT_NEAR(box.y, 2 + b.top, 0.5f) << b.position;
    EXPECT_NEAR(box.h, length, 1.0f) << b.position;
  }
  EXPECT_NEAR(217 - length, 181.22f, 0.01f);
  render();
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "scroll_thumb"));
}

TEST_F(PrimTest, EveryChangeOfABarOrAThumbRedrawsTheWholeOfIt) {
  auto* bar = place(new PrimProgress, Point(10, 20));
  bar->_size = Size(150, 11);
  auto* thumb = place(new PrimScrollBar, Point(180, 5));
  thumb->_size = Size(7, 90);
  step();
  view.dirty.clear();
  const Rect bar_area(10, 20, 150, 11);
  const Rect thumb_area(180, 5, 7, 90);
  const struct {
    const char* what;
    std::function<void()> change;
    Rect area;
  } cases[] = {
      {"bar skin", [&] { stage(bar->_skin, solid(5, 5, 255, 0, 0, 0)); }, bar_area},
      {"bar centre", [&] { bar->_sprung_rect.use_component(2) = 1.0f; }, bar_area},
      {"bar value", [&] { bar->_value = 0.25f; }, bar_area},
      {"bar glow", [&] { bar->_glow = 0.5f; }, bar_area},
      {"thumb content", [&] { thumb->_content_size = 500.0f; }, thumb_area},
      {"thumb position", [&] { thumb->_position = 10.0f; }, thumb_area},
      {"thumb view", [&] { thumb->_view_size = 100.0f; }, thumb_area},
      {"thumb skin", [&] { stage(thumb->_skin, solid(5, 5, 255, 0, 0, 0)); }, thumb_area},
      {"thumb centre", [&] { thumb->_sprung_rect.use_component(3) = 1.0f; }, thumb_area},
  };
  for (const auto& c : cases) {
    c.change();
    step();
    ASSERT_EQ(view.dirty.size(), 1u) << c.what;
    EXPECT_EQ(view.dirty[0], c.area) << c.what;
    view.dirty.clear();
  }

  // Past its width and back: the old and the new extent, so that nothing
  // drawn past the width stays on screen (the view cuts at 200).
  const Rect past_area(10, 20, 190, 11);
  bar->_value = 1.5f;
  step();
  EXPECT_EQ(view.dirty, (std::vector<Rect>{bar_area, past_area}));
  view.dirty.clear();
  bar->_value = 0.25f;
  step();
  EXPECT_EQ(view.dirty, (std::vector<Rect>{past_area, bar_area}));
  view.dirty.clear();

  // A glowing bar at every animation step.
  bar->start_glowing();
  for (int i = 0; i < 5; ++i) {
    step();
    EXPECT_EQ(view.dirty, std::vector<Rect>{bar_area}) << "step " << i;
    view.dirty.clear();
  }
}
