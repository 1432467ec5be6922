// The drawing helpers on the software device: pictures at their own pixel
// size or following the user scale, parts, points and segments of pictures,
// labels placed on whole pixels (directly, or through an off-screen cache
// under a rotation or a scale) and text areas. One golden scene shows them
// together; VELBRIN_UPDATE_GOLDEN=1 rewrites golden/ (look at it before
// committing); a mismatch is written to the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../ulix/directx/engine_fixture.h"
#include "draw_fixture.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/ulix/AreaString.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

using directx_test::solid;
using nuv::dravo::GraphicContext;
using nuv::dravo::PrimitiveHelper;
using nuv::ulix::Color;
using nuv::ulix::DirectXContext;
using nuv::ulix::Image;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

using dravo_test::TracingContext;

using HelperTest = dravo_test::DrawTest;
using dravo_test::FONT;

}  // namespace

TEST_F(HelperTest, AnUnscaledImageKeepsItsPixelSizeAndAScaledOneFollowsTheUserScale) {
  open_traced(64, 64);
  const struct {
    const char* what;
    bool scaled;
    float turns;
    Rect expect;  // the bounding box of the corners on the device
  } cases[] = {
      {"unscaled", false, 0, Rect(12, 14, 8, 4)},
      {"scaled", true, 0, Rect(12, 14, 16, 8)},
      {"unscaled, a quarter turn", false, 0.25f, Rect(8, 14, 4, 8)},
      {"scaled, a quarter turn", true, 0.25f, Rect(4, 14, 8, 16)},
  };
  for (const auto& c : cases) {
    const Image image(*gc, solid(8, 4, 255, 0, 0, 255), 0, 0, 0);
    draw([&](GraphicContext& context) {
      context.translate(10, 10);
      context.scale(2, 2);
      context.rotate(c.turns);
      PrimitiveHelper::display_image(context, image, c.turns == 0 ? Point(1, 2) : Point(2, -1), c.scaled, true);
    });
    ASSERT_EQ(trace->images.size(), 1u) << c.what;
    const Rect box = box_of(trace->images[0].dest);
    EXPECT_NEAR(box.x, c.expect.x, 1e-3f) << c.what;
    EXPECT_NEAR(box.y, c.expect.y, 1e-3f) << c.what;
    EXPECT_NEAR(box.w, c.expect.w, 1e-3f) << c.what;
    EXPECT_NEAR(box.h, c.expect.h, 1e-3f) << c.what;
    EXPECT_EQ(count_inked(Rect(0, 0, 64, 64)), int(c.expect.w * c.expect.h)) << c.what;
  }
}

TEST_F(HelperTest, StretchedPartsPointsAndSegmentsMapTheirCorners) {
  open_traced(64, 64);
  const Image image(*gc, solid(8, 5, 255, 0, 0, 255), 0, 0, 0);
  const float u = image.get_u();
  const float v = image.get_v();
  float phase = 0.25f;
  draw([&](GraphicContext& context) {
    context.translate(2, 3);
    PrimitiveHelper::display_image_rect(context, image, Rect(1, 1, 20, 10), true);
    PrimitiveHelper::display_image_part(context, image, Rect(0, 20, 4, 4), Rect(0.5f, 0, 0.5f, 1), false);
    PrimitiveHelper::display_image_point(context, image, Point(30.2f, 30), true);
    // Two segments along x, 16 and 8 units: the pattern goes on.
    PrimitiveHelper::display_image_segment(context, image, Point(0, 50), Point(16, 50), phase, false);
    PrimitiveHelper::display_image_segment(context, image, Point(16, 50), Point(24, 50), phase, false);
    // Nothing for a segment of no length.
    PrimitiveHelper::display_image_segment(context, image, Point(5, 5), Point(5, 5), phase, false);
    PrimitiveHelper::display_image_quad(context, image, Quad(Point(0, 0), Point(4, 0), Point(4, 2), Point(0, 4)));
  });
  ASSERT_EQ(trace->images.size(), 6u);
  EXPECT_EQ(box_of(trace->images[0].dest), Rect(3, 4, 20, 10));
  EXPECT_EQ(trace->images[1].source.p0, Point(0.5f * u, 0));
  EXPECT_EQ(trace->images[1].source.p2, Point(u, v));
  // A square of the picture's height, centred on the point and rounded.
  EXPECT_EQ(box_of(trace->images[2].dest), Rect(30, 31, 5, 5));
  // A band of the height, (h - 1) / 2 on the normal's side.
  EXPECT_EQ(box_of(trace->images[3].dest), Rect(2, 51, 16, 5));
  EXPECT_EQ(trace->images[3].source.p0.x, 0.25f * u);
  EXPECT_EQ(trace->images[3].source.p1.x, 2.25f * u);
  EXPECT_EQ(trace->images[4].source.p0.x, 2.25f * u);
  EXPECT_EQ(trace->images[4].source.p1.x, 3.25f * u);
  EXPECT_EQ(phase, 3.25f);
  EXPECT_EQ(trace->images[5].dest.p3, Point(2, 7));
}

TEST_F(HelperTest, LabelsStartOnAWholePixelShiftedByWholePixelsForTheirAlignment) {
  open_traced(160, 40);
  nuv::ulix::LabelString label(FONT, 14, std::string("Centred"), Color(1.f, 0.f, 0.f, 0.f));
  const Rect box = label.get_bounding_box();
  ASSERT_GT(box.w, 20);
  for (float align : {0.0f, 0.5f, 1.0f}) {
    draw([&](GraphicContext& context) {
      context.translate(0.25f, 0);
      PrimitiveHelper::display_label(context, label, Point(80.3f, 20), align);
    });
    ASSERT_EQ(trace->translations.size(), 1u) << align;
    const Point at = trace->translations[0];
    EXPECT_EQ(at.x, std::floor(80.3f + 0.25f - std::floor(align * box.w) + 0.5f)) << align;
    EXPECT_EQ(at.y, 20) << align;
    EXPECT_GT(trace->glyphs, 0) << align;
    EXPECT_TRUE(trace->images.empty()) << align;
  }
  // Centred: the ink lies about as far left of x = 80 as right of it.
  draw([&](GraphicContext& context) { PrimitiveHelper::display_label(context, label, Point(80, 20), 0.5f); });
  const int left = count_inked(Rect(0, 0, 80, 40));
  const int right = count_inked(Rect(80, 0, 80, 40));
  EXPECT_GT(left, 0);
  EXPECT_NEAR(double(left) / right, 1.0, 0.3);
}

TEST_F(HelperTest, ARotatedOrScaledTransformSendsALabelThroughACache) {
  open_traced(120, 120);
  nuv::ulix::LabelString label(FONT, 12, std::string("Cached"), Color(1.f, 0.f, 0.f, 0.f));
  const Rect box = label.get_bounding_box();
  const struct {
    const char* what;
    float turns, scale;
  } cases[] = {{"rotated", 0.125f, 1}, {"scaled", 0, 2}, {"both", 0.25f, 2}};
  for (const auto& c : cases) {
    draw([&](GraphicContext& context) {
      context.translate(60, 60);
      context.rotate(c.turns);
      context.scale(c.scale, c.scale);
      PrimitiveHelper::display_label(context, label, Point(0, 0), 0.5f);
    });
    // Glyphs went into the cache; the picture of the box came here once,
    // at its own pixel size.
    EXPECT_EQ(trace->glyphs, 0) << c.what;
    ASSERT_EQ(trace->images.size(), 1u) << c.what;
    EXPECT_EQ(trace->images[0].width, unsigned(std::ceil(box.w))) << c.what;
    EXPECT_EQ(trace->images[0].height, unsigned(std::ceil(box.h))) << c.what;
    const Quad& q = trace->images[0].dest;
    EXPECT_NEAR(PrimitiveHelper::length(q.p1 - q.p0), std::ceil(box.w), 1.5f) << c.what;
    EXPECT_EQ(q.p0, q.p0.get_round()) << c.what;
    EXPECT_GT(count_inked(Rect(0, 0, 120, 120)), 10) << c.what;
  }
}

TEST_F(HelperTest, TextAreasStartOnAWholePixelAndAnswerTheirOverflow) {
  open_traced(120, 60);
  nuv::ulix::Font* font = nuv::ulix::FontManager::use_instance().use_font(FONT, 12);
  ASSERT_NE(font, nullptr);
  nuv::ulix::AreaString area;
  area.use_scripture().begin_edit();
  area.use_scripture().push_font(font);
  area.use_scripture().insert(0, std::u32string(U"one two three four five six seven eight"));
  area.use_scripture().end_edit();
  area.update_scripture();
  area.set_size(Size(100, 200));
  bool overflow = true;
  draw([&](GraphicContext& context) {
    context.translate(0.4f, 0.3f);
    context.scale(3, 3);  // the text keeps its pixel size
    overflow = PrimitiveHelper::display_area(context, area, Point(1.2f, 2));
  });
  EXPECT_FALSE(overflow);
  ASSERT_EQ(trace->translations.size(), 1u);
  const Rect bb = area.get_bounding_box();
  EXPECT_EQ(trace->translations[0], Point(0.4f + 3 * (1.2f + bb.x), 0.3f + 3 * (2 + bb.y)).get_round());
  EXPECT_GT(trace->glyphs, 8);

  const int inked_unselected = count_inked(Rect(0, 0, 120, 60));
  EXPECT_GT(inked_unselected, 0);
  // Room for one line: the first line shows, the rest overflows.
  area.set_size(Size(100, 16));
  draw([&](GraphicContext& context) {
    overflow = PrimitiveHelper::display_area_text(context, area, Point(0, 0), 0, 3, Color(1.f, 1.f, 0.f, 0.f),
                                                  Color(1.f, 0.f, 0.f, 1.f));
  });
  EXPECT_TRUE(overflow);
  // The selection's fill behind "one" and the first line only.
  const int inked_selected = count_inked(Rect(0, 0, 120, 60));
  EXPECT_GT(inked_selected, 0);
  EXPECT_LT(inked_selected, inked_unselected + 30 * 16);
  EXPECT_EQ(gc->use_state_stack().get_depth(), 1u);
}

TEST_F(HelperTest, SceneOfPicturesAndLabels) {
  open_traced(96, 48);
  const Image image(*gc, solid(6, 6, 255, 0, 128, 255), 0, 0, 0);
  nuv::ulix::LabelString label(FONT, 11, std::string("Ab"), Color(1.f, 0.f, 0.f, 0.f));
  draw([&](GraphicContext& context) {
    context.save();
    context.translate(4, 4);
    context.scale(2, 2);
    PrimitiveHelper::display_image(context, image, Point(0, 0), true, true);
    PrimitiveHelper::display_image(context, image, Point(8, 0), false, true);
    PrimitiveHelper::fill_rect(context, Rect(0, 10, 10, 2), Color(1.f, 1.f, 0.f, 0.f));
    context.restore();
    PrimitiveHelper::display_label(context, label, Point(48, 16), 0.5f);
    context.save();
    context.translate(72, 30);
    context.rotate(0.125f);
    PrimitiveHelper::display_label(context, label, Point(0, 0), 0.5f);
    context.restore();
  });
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "helper_scene"));
}
