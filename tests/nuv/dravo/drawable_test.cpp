// The retained drawables on the software device: pictures with their
// opacity, filled rectangles with their blend modes, nine-part skins and
// text fields, each set on the GUI side, applied by the frames the test
// moves and drawn into a window's back buffer. Golden pictures lie in
// golden/ (VELBRIN_UPDATE_GOLDEN=1 rewrites them; look at them before
// committing); a mismatch is written to the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "nuv/dravo/Bitmap.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/dravo/RectFilled.h"
#include "nuv/dravo/SprungBitmap.h"
#include "nuv/dravo/SprungDisplay.h"
#include "nuv/dravo/TextField.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/AreaString.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "retained_draw_fixture.h"

using directx_test::solid;
using nuv::dravo::BlendMode;
using nuv::dravo::GraphicContext;
using nuv::dravo::Opacifiable;
using nuv::dravo::Primitive;
using nuv::dravo::RectFilled;
using nuv::dravo::SprungBitmap;
using nuv::dravo::SprungDisplay;
using nuv::dravo::TextField;
using nuv::dravo::TransactionMaster;
using nuv::dravo::Transaction;
using nuv::ulix::Color;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;
using nuv::wexa::Size;
using Picture = nuv::ulix::Bitmap;

namespace {

class DrawableTest : public dravo_test::RetainedDrawTest {
 protected:
  // The back buffer pixel as 0xRRGGBB.
  uint32_t pixel(int x, int y) { return read_back_buffer().at(x, y) & 0xFFFFFF; }
};

// The picture staged and committed; it may go afterwards.
template <class Owner>
void stage(nuv::dravo::TypeBitmap<Owner>& property, const Picture& picture) {
  // Commits right after staging, so the picture argument need not outlive the call.
  property.stage(picture);
  property.commit();
}

// Near a colour, channel by channel.
::testing::AssertionResult near_rgb(uint32_t actual, uint32_t expected, int tolerance = 2) {
  // Checks red, green and blue in turn and fails at the first channel that is off by more than the
  // tolerance.
  for (int shift : {16, 8, 0}) {
    const int a = int(actual >> shift & 0xFF);
    const int e = int(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// The cut is exactly 1/255: at that opacity the picture is invisible, while the next float up is
// drawn even though it leaves the white unchanged in 8 bits. Half-opaque red over white reads
// 0xFF7F7F.
TEST_F(DrawableTest, BitmapsDrawAtTheirOpacityAndNotAtOrBelowOneIn255) {
  open_traced(40, 16);
  const float threshold = Opacifiable::INVISIBLE_OPACITY;
  const struct {
    const char* what;
    float opacity;
    bool visible;
    uint32_t centre;  // red over white
  } cases[] = {
      {"opaque", 1.0f, true, 0xFE0000},
      {"half", 0.5f, true, 0xFF7F7F},
      {"exactly 1/255", threshold, false, 0xFFFFFF},
      {"the next float above 1/255", std::nextafter(threshold, 1.0f), true, 0xFFFFFF},
      {"zero", 0.0f, false, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    // The 8 × 6 picture placed at (4, 4) covers x 4 to 12 and y 4 to 10, so (8, 7) lies inside it.
    auto* picture = place(new nuv::dravo::Bitmap, Point(4, 4));
    stage(picture->_bitmap, solid(8, 6, 255, 255, 0, 0));
    picture->_opacity = c.opacity;
    step();
    // Visibility changes with opacity; the bounds stay the picture's local rectangle in every
    // case.
    EXPECT_EQ(picture->is_visible(), c.visible) << c.what;
    EXPECT_EQ(picture->get_bounds(), Rect(0, 0, 8, 6)) << c.what;
    render();
    // An invisible picture sends no image draw to the device at all.
    EXPECT_EQ(trace->images.size(), c.visible ? 1u : 0u) << c.what;
    EXPECT_TRUE(near_rgb(pixel(8, 7), c.centre)) << c.what;
    // Removed and stepped before the next case, so each case draws its own picture alone.
    let_go(picture);
    step();
  }

  // Side by side, opaque and at half opacity.
  auto* left = place(new nuv::dravo::Bitmap, Point(4, 4));
  auto* right = place(new nuv::dravo::Bitmap, Point(20, 4));
  const Picture picture = solid(12, 8, 255, 0, 96, 255);
  stage(left->_bitmap, picture);
  stage(right->_bitmap, picture);
  right->_opacity = 0.5f;
  step();
  render();
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "bitmap_opacity"));
  // After the half-opacity draw the device's alpha is back at 1.
  EXPECT_EQ(gc->use_state_stack().top().alpha, 1.0f);
}

TEST_F(DrawableTest, ABitmapInvalidatesItsAreaForNewPicturesAndOpacityCrossingOneIn255) {
  open_traced(40, 16);
  auto* picture = place(new nuv::dravo::Bitmap, Point(10, 5));
  stage(picture->_bitmap, solid(8, 6, 255, 255, 0, 0));
  step();
  // Clears the first step's invalidation so that only the changes below are counted.
  view.dirty.clear();
  const Rect area(10, 5, 8, 6);
  // In order, on the one picture.
  const struct {
    const char* what;
    std::function<void()> change;
    int invalidations;
  } cases[] = {
      {"a new picture of the same size", [&] { stage(picture->_bitmap, solid(8, 6, 255, 0, 0, 255)); }, 1},
      {"opacity 1 to 0", [&] { picture->_opacity = 0.0f; }, 1},
      {"opacity 0 to 1/255, invisible on both sides", [&] { picture->_opacity = Opacifiable::INVISIBLE_OPACITY; }, 0},
      {"opacity back to 1", [&] { picture->_opacity = 1.0f; }, 1},
      {"the same opacity again", [&] { picture->_opacity = 1.0f; }, 0},
  };
  // The changes build on one another: 0 to 1/255 is invisible on both sides and invalidates
  // nothing, and setting 1 twice invalidates only the first time; every invalidation covers the
  // placed area (10, 5, 8, 6).
  for (const auto& c : cases) {
    c.change();
    step();
    EXPECT_EQ(view.dirty.size(), size_t(c.invalidations)) << c.what;
    for (const Rect& r : view.dirty) EXPECT_EQ(r, area) << c.what;
    view.dirty.clear();
  }
}

TEST_F(DrawableTest, AnEmptyPictureTravelsAsItsSizesAloneAndDrawsNothing) {
  open_traced(40, 16);
  auto* picture = place(new nuv::dravo::Bitmap, Point(10, 5));
  stage(picture->_bitmap, solid(8, 6, 255, 255, 0, 0));
  step();
  ASSERT_EQ(picture->get_bounds(), Rect(0, 0, 8, 6));
  view.dirty.clear();

  Transaction& transaction = TransactionMaster::use_transaction();
  const size_t before = transaction.get_byte_size();
  stage(picture->_bitmap, Picture());
  // Staging an empty picture adds one record of get_record_size(8) bytes; by the test's name only
  // its sizes travel.
  EXPECT_EQ(transaction.get_byte_size() - before, Transaction::get_record_size(8));
  step();
  EXPECT_EQ(picture->_bitmap.use_bitmap().get_nbr_pixels(), 0);
  EXPECT_EQ(picture->get_bounds(), Rect(0, 0, 0, 0));
  // The old area is redrawn once the picture goes.
  ASSERT_FALSE(view.dirty.empty());
  EXPECT_EQ(view.dirty[0], Rect(10, 5, 8, 6));
  render();
  EXPECT_TRUE(trace->images.empty());
  EXPECT_EQ(count_inked(Rect(0, 0, 40, 16)), 0);

  // Sizes no payload can hold record nothing.
  picture->_bitmap._width = -1;
  picture->_bitmap._height = 4;
  const size_t kept = transaction.get_byte_size();
  EXPECT_THROW(picture->_bitmap.commit(), std::bad_alloc);
  picture->_bitmap._width = 1 << 16;
  picture->_bitmap._height = 1 << 14;
  EXPECT_THROW(picture->_bitmap.commit(), std::bad_alloc);
  EXPECT_EQ(transaction.get_byte_size(), kept);
}

TEST_F(DrawableTest, FilledRectanglesBlendByTheirModeAndTheScopesPutNormalModeAndAlphaOneBack) {
  open_traced(72, 24);
  // A strip under the swatches, so that the multiply and screen modes blend over a colour.
  auto* base = place(new RectFilled, Point(0, 0));
  base->_size = Size(72, 12);
  base->_color = Color(1.f, 0.2f, 0.4f, 0.8f);
  const struct {
    const char* what;
    int mode;
    std::vector<std::string> states;  // from a context in add mode at alpha 0.4
  } cases[] = {
      {"normal", BlendMode::BlendMode_NORMAL, {"alpha 1.000000", "normal", "fill mode 0 alpha 1", "alpha 1.000000"}},
      {"multiply", BlendMode::BlendMode_MULTIPLY,
       {"alpha 1.000000", "multiply", "fill mode 1 alpha 1", "normal", "alpha 1.000000"}},
      {"screen", BlendMode::BlendMode_SCREEN,
       {"alpha 1.000000", "screen", "fill mode 2 alpha 1", "normal", "alpha 1.000000"}},
      // Copy is no mode of a primitive: the context's own stays.
      {"3", 3, {"alpha 1.000000", "fill mode 4 alpha 1", "normal", "alpha 1.000000"}},
  };
  std::vector<RectFilled*> swatches;
  float x = 2;
  // Swatches sit 16 apart, at x 2, 18, 34 and 50. Each is drawn alone on a context first set to
  // add mode and alpha 0.4, and the records are cleared after that setup, so only the swatch's own
  // calls remain.
  for (const auto& c : cases) {
    auto* swatch = place(new RectFilled, Point(x, 4));
    x += 16;
    swatch->_size = Size(14, 16);
    swatch->_color = Color(1.f, 0.9f, 0.5f, 0.1f);
    swatch->_blend_mode = BlendMode(c.mode);
    step();
    draw([&](GraphicContext& context) {
      context.get().set_blend_mode_add();
      context.get().set_alpha(0.4f);
      trace->forget();
      swatch->display(context);
    });
    // The swatch sets alpha 1 before drawing and again after it; every non-normal case also puts
    // the normal mode back.
    EXPECT_EQ(trace->states, c.states) << c.what;
    EXPECT_EQ(gc->use_state_stack().top().blend_mode, 0) << c.what;
    // The scope leaves normal mode and alpha 1, not the add mode and the 0.4 in force before it.
    EXPECT_EQ(gc->use_state_stack().top().alpha, 1.0f) << c.what;
    swatches.push_back(swatch);
  }
  // A rectangle whose colour was never set, and one at 1/255.
  auto* unset = place(new RectFilled, Point(2, 20));
  unset->_size = Size(68, 4);
  auto* faint = place(new RectFilled, Point(36, 20));
  faint->_size = Size(30, 4);
  faint->_color = Color(1.f, 0.f, 0.f, 0.f);
  faint->_opacity = Opacifiable::INVISIBLE_OPACITY;
  step();
  EXPECT_FALSE(faint->is_visible());
  render();
  EXPECT_EQ(count_inked(Rect(0, 20, 72, 4)), 0);
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "rect_blend"));
}

namespace {

// 21 × 17: corner cells 10 × 8 around a 1 × 1 centre, each cell its own
// colour.
Picture skin_picture() {
  // Columns are 0 for x < 10, 1 at x = 10 and 2 beyond, rows likewise around y = 8. One channel
  // follows the row and two follow the column, so the nine cells all differ.
  Picture picture;
  picture.resize(21, 17);
  const uint8_t shade[3] = {40, 140, 240};
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 21; ++x) {
      const int col = x < 10 ? 0 : x < 11 ? 1 : 2;
      const int row = y < 8 ? 0 : y < 9 ? 1 : 2;
      *picture.get_pixel_ptr(x, y) = nuv::ulix::PixArgb{shade[row], uint8_t(60 + 60 * col), shade[2 - col], 255};
    }
  }
  return picture;
}

struct Lines {
  std::vector<float> xs, ys;
};

// The grid lines of nine drawn cells, in device units.
Lines lines_of(const std::vector<dravo_test::TracingContext::ImageDraw>& cells) {
  // Expects the cells top row first, left to right: the first three give the column starts and the
  // third's p1 the right edge; cells 0, 3 and 6 give the row tops and the seventh's p3 the bottom.
  // Any other count gives empty lines.
  Lines lines;
  if (cells.size() != 9) return lines;
  for (int i = 0; i < 3; ++i) lines.xs.push_back(cells[i].dest.p0.x);
  lines.xs.push_back(cells[2].dest.p1.x);
  for (int j = 0; j < 3; ++j) lines.ys.push_back(cells[3 * j].dest.p0.y);
  lines.ys.push_back(cells[6].dest.p3.y);
  return lines;
}

}  // namespace

// At 100 × 40 and scale 1 the columns lie at 0, 10, 90 and 100. With border scaling, scale 2
// doubles everything; without it the corners stay 10 × 8 device pixels and the middle takes up the
// rest: 0, 10, 190, 200.
TEST_F(DrawableTest, ASprungBitmapStretchesItsMiddleAndKeepsItsBorders) {
  open_traced(208, 88);
  const struct {
    const char* what;
    float scale;
    bool border_scale;
    Size size;
    std::vector<float> xs, ys;  // empty: nothing drawn
  } cases[] = {
      {"borders scale, no scale", 1, true, Size(100, 40), {0, 10, 90, 100}, {0, 8, 32, 40}},
      {"borders scale, scale 2", 2, true, Size(100, 40), {0, 20, 180, 200}, {0, 16, 64, 80}},
      {"borders keep their size, scale 2", 2, false, Size(100, 40), {0, 10, 190, 200}, {0, 8, 72, 80}},
      {"no width", 1, true, Size(0, 40), {}, {}},
      {"no height", 2, false, Size(100, 0), {}, {}},
  };
  for (const auto& c : cases) {
    auto* skin = place(new SprungBitmap, Point(0, 0));
    stage(skin->_bitmap, skin_picture());
    skin->_center_rect = Rect(10, 8, 1, 1);
    skin->_size = c.size;
    skin->_border_scale = c.border_scale;
    step();
    EXPECT_EQ(skin->get_bounds(), Rect(Point(0, 0), c.size)) << c.what;
    draw([&](GraphicContext& context) {
      context.scale(c.scale, c.scale);
      skin->display(context);
    });
    if (c.xs.empty()) {
      EXPECT_TRUE(trace->images.empty()) << c.what;
      EXPECT_EQ(count_inked(Rect(0, 0, 208, 88)), 0) << c.what;
    } else {
      // Unit steps come from an approximate inverse length.
      const Lines lines = lines_of(trace->images);
      ASSERT_EQ(lines.xs.size(), 4u) << c.what;
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines.xs[i], c.xs[i], 0.02f) << c.what << " column line " << i;
        EXPECT_NEAR(lines.ys[i], c.ys[i], 0.02f) << c.what << " row line " << i;
      }
      // No pixel of the skin picture is white, so the ink is about the skin's device area, for
      // example 200 × 80 = 16000.
      EXPECT_NEAR(count_inked(Rect(0, 0, 208, 88)), c.xs.back() * c.ys.back(), 10) << c.what;

    }
    let_go(skin);
    step();
  }

  // Without a picture nothing shows.
  auto* bare = place(new SprungBitmap, Point(0, 0));
  // With a size but no picture staged, nothing reaches the back buffer.
  bare->_size = Size(50, 20);
  step();
  render();
  EXPECT_EQ(count_inked(Rect(0, 0, 208, 88)), 0);
  let_go(bare);
  step();

}

TEST_F(DrawableTest, SceneOfANinePartSkin) {
  open_traced(104, 44);
  auto* skin = place(new SprungBitmap, Point(2, 2));
  stage(skin->_bitmap, skin_picture());
  skin->_center_rect = Rect(10, 8, 1, 1);
  skin->_size = Size(100, 40);
  step();
  render();
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "sprung_skin"));
}

TEST_F(DrawableTest, ASprungDisplayGrowsByItsPixelMarginAtEachDisplay) {
  open_traced(64, 64);
  const nuv::ulix::SprungImage image(*gc, skin_picture(), Rect(10, 8, 1, 1), 0, 0, 1);
  SprungDisplay record(&image);
  record.set_rect(10, 10, 20, 20);
  record.margin = Rect(2, 2, 2, 2);
  record.pixel_margin = true;
  record.scale_border = true;
  draw([&](GraphicContext& context) { record.display(context); });
  // display widens rect itself by the 2-pixel margin on each side, so the next display grows it
  // again, to (6, 6, 28, 28).
  EXPECT_EQ(record.rect, Rect(8, 8, 24, 24));
  // Corners of 10 pixels inside 8 to 32 put the inner lines at 18 and 22.
  EXPECT_EQ(lines_of(trace->images).xs, (std::vector<float>{8, 18, 22, 32}));
  draw([&](GraphicContext& context) { record.display(context); });
  EXPECT_EQ(record.rect, Rect(6, 6, 28, 28));
  // Under a user scale of 2 the margin stays 2 device pixels: 1 unit.
  record.set_rect(10, 10, 10, 10);
  draw([&](GraphicContext& context) {
    context.scale(2, 2);
    record.display(context);
  });
  // A 2-pixel margin under scale 2 is 1 unit, so (10, 10, 10, 10) becomes x 9, width 12.
  EXPECT_NEAR(record.rect.x, 9, 0.01f);
  EXPECT_NEAR(record.rect.w, 12, 0.01f);
  // An empty destination draws nothing, margin or not.
  record.set_rect(10, 10, 0, 10);
  record.pixel_margin = false;
  draw([&](GraphicContext& context) { record.display(context); });
  EXPECT_TRUE(trace->images.empty());
}

TEST_F(DrawableTest, HintedSprungDisplaysPutTheirCornersOnWholePixels) {
  open_traced(96, 64);
  const nuv::ulix::SprungImage image(*gc, skin_picture(), Rect(10, 8, 1, 1), 0, 0, 1);
  const struct {
    const char* what;
    bool hint, hint_corners;
  } cases[] = {{"hint", true, false}, {"hint and corners", true, true}};
  for (const auto& c : cases) {
    SprungDisplay record(&image);
    // A fractional rectangle under a fractional translation, so any corner on a whole pixel comes
    // from the hinting.
    record.set_rect(0.3f, 0.6f, 60.4f, 30.2f);
    record.hint = c.hint;
    record.hint_corners = c.hint_corners;
    draw([&](GraphicContext& context) {
      context.translate(1.2f, 2.3f);
      record.display(context);
    });
    ASSERT_EQ(trace->images.size(), 9u) << c.what;
    for (const auto& cell : trace->images) {
      for (const Point& p : {cell.dest.p0, cell.dest.p1, cell.dest.p2, cell.dest.p3})
        EXPECT_EQ(p, p.get_round()) << c.what;
    }
    // Borders one device pixel per picture pixel.
    const Lines lines = lines_of(trace->images);
    // Left border 10 and bottom border 8 device pixels, the picture's own corner sizes.
    EXPECT_EQ(lines.xs[1] - lines.xs[0], 10) << c.what;
    EXPECT_EQ(lines.ys[3] - lines.ys[2], 8) << c.what;
  }
}

namespace {

nuv::ulix::Scripture text_of(const char* utf8, float size = 14) {
  // The font is pushed before the insert, inside one edit, so the inserted text takes that font
  // and size.
  nuv::ulix::Scripture s;
  s.begin_edit();
  s.push_font(nuv::ulix::FontManager::use_instance().use_font(dravo_test::FONT, size));
  s.insert_utf8(0, utf8);
  s.end_edit();
  return s;
}

// Pixels of one colour (0xRRGGBB) within a tolerance.
int count_colour(const directx_test::Pixels& p, uint32_t colour) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += near_rgb(p.at(x, y) & 0xFFFFFF, colour, 8) ? 1 : 0;
  return n;
}

}  // namespace

// Caret and selection show only when a colour is set: with colours unset a selection adds nothing,
// a caret at 3 shows red only, and the reversed selection 5 to 2 shows blue only.
TEST_F(DrawableTest, ATextFieldShowsItsCaretAndSelectionOnlyInTheirColours) {
  open_traced(120, 24);
  const Color red(1.f, 1.f, 0.f, 0.f);
  const Color blue(1.f, 0.f, 0.f, 1.f);
  const struct {
    const char* what;
    int a, b;
    bool coloured;
    bool caret, selection;
  } cases[] = {
      {"defaults", 0, 0, false, false, false},
      {"transparent colours with a selection", 5, 2, false, false, false},
      {"a caret at 3", 3, 3, true, true, false},
      {"selection ends 5 and 2", 5, 2, true, false, true},
  };
  for (const auto& c : cases) {
    auto* field = place(new TextField, Point(4, 2));
    field->_size = Size(110, 20);
    field->_text = text_of("Caret");
    if (c.coloured) {
      field->_caret_color = red;
      field->_selection_color = blue;
    }
    field->_selection_start = c.a;
    field->_selection_end = c.b;
    step();
    render();
    const directx_test::Pixels p = read_back_buffer();
    // The text is drawn in every case, as point-placed glyph images.
    EXPECT_GT(trace->glyphs, 0) << c.what;
    EXPECT_EQ(count_colour(p, 0xFF0000) > 0, c.caret) << c.what;
    EXPECT_EQ(count_colour(p, 0x0000FF) > 0, c.selection) << c.what;
    let_go(field);
    step();
  }

  // Characters 2, 3 and 4 are highlighted: the highlight starts where the
  // caret before character 2 stands.
  auto* caret = place(new TextField, Point(4, 2));
  caret->_size = Size(110, 20);
  caret->_text = text_of("Caret");
  caret->_caret_color = red;
  caret->_selection_start = 2;
  caret->_selection_end = 2;
  step();
  render();
  int caret_x = -1;
  {
    const directx_test::Pixels p = read_back_buffer();
    // The outer loop runs over x, so caret_x ends as the leftmost column holding red.
    for (int x = 0; x < p.width && caret_x < 0; ++x)
      for (int y = 0; y < p.height; ++y)
        if (near_rgb(p.at(x, y) & 0xFFFFFF, 0xFF0000, 8)) caret_x = x;
  }
  // The caret stands right of the field's left edge at x 4.
  ASSERT_GT(caret_x, 4);
  let_go(caret);
  step();

  auto* field = place(new TextField, Point(4, 2));
  field->_size = Size(110, 20);
  field->_text = text_of("Caret");
  field->_selection_color = blue;
  field->_selection_start = 5;
  // The reversed selection from 5 to 2 highlights characters 2, 3 and 4; its leftmost blue column
  // must be the caret column found above.
  field->_selection_end = 2;
  step();
  render();
  const directx_test::Pixels p = read_back_buffer();
  int first_blue = -1;
  for (int x = 0; x < p.width && first_blue < 0; ++x)
    for (int y = 0; y < p.height; ++y)
      if (near_rgb(p.at(x, y) & 0xFFFFFF, 0x0000FF, 8)) first_blue = x;
  EXPECT_EQ(first_blue, caret_x);
  EXPECT_TRUE(d3d9_test::matches_golden(p, "text_field"));
}

TEST_F(DrawableTest, ATextFieldsBoundsHoldItsSizeAndItsText) {
  open_traced(120, 60);
  // Text bigger than the field grows the bounds to the text, and the
  // invalidation covers the old and the new area. Lines that do not fit the
  // height are not laid out, so a word wider than the field does it.
  auto* narrow = place(new TextField, Point(10, 10));
  // Bounds start as the field's own 20 × 30.
  narrow->_size = Size(20, 30);
  step();
  ASSERT_EQ(narrow->get_bounds(), Rect(0, 0, 20, 30));
  view.dirty.clear();
  narrow->_text = text_of("Unbreakable");
  step();
  const Rect grown = narrow->get_bounds();
  EXPECT_GT(grown.w, 20);
  EXPECT_GE(grown.h, 30);
  Rect covered;
  for (const Rect& r : view.dirty) covered.merge(r);
  // The merged invalidations equal the grown bounds moved by the field's placement at (10, 10).
  EXPECT_EQ(covered, grown + Point(10, 10));

  // A negative width lays out in no width: one word per line, as an area of
  // width 0 does.
  auto* negative = place(new TextField, Point(10, 10));
  negative->_size = Size(-40, 50);
  negative->_text = text_of("a b c", 10);
  step();
  nuv::ulix::AreaString zero;
  zero.use_scripture() = text_of("a b c", 10);
  zero.update_scripture();
  zero.set_size(Size(0, 50));
  Rect expected = zero.get_bounding_box();
  // Expected bounds: the zero-width layout merged with the field's own negative rectangle.
  expected |= Rect(0, 0, -40, 50);
  EXPECT_EQ(negative->get_bounds(), expected);
  nuv::ulix::AreaString wide;
  wide.use_scripture() = text_of("a b c", 10);
  wide.update_scripture();
  wide.set_size(Size(100, 50));
  // At width 0 each word takes its own line, so that layout stands taller than the one at width
  // 100.
  EXPECT_GT(zero.get_bounding_box().h, wide.get_bounding_box().h);
}
