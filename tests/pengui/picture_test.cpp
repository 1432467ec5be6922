// APIC pictures: the factory and its checks, the pixel formulas of the four
// classes, placement, and golden pictures of sub-pixel, rotated and gated
// drawing.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apic_builder.h"
#include "golden.h"
#include "pengui/AlphaPicData24.h"
#include "pengui/AlphaPicData8.h"
#include "pengui/ControlInterface.h"
#include "pengui/FontFactory.h"
#include "pengui/FrameList.h"
#include "pengui/HighlightMixin.h"
#include "pengui/MulticolorFont.h"
#include "pengui/PicData24.h"
#include "pengui/PicData8.h"
#include "pengui/PicDataFactory.h"
#include "pengui/Picture.h"
#include "pengui/RenderingBufferMemory.h"
#include "pengui/UnicolorFont.h"
#include "pengui/layer_draw.h"

namespace pengui {
namespace {

using test::ApicFields;
using test::make_apic;

// Returns null for a name the factory does not know, so callers that dereference the result rely
// on the fixture existing.
std::unique_ptr<PicDataInterface> load(const char* name) {
  return std::unique_ptr<PicDataInterface>(PicDataFactory::use_instance().create(name));
}

TEST(Pictures, FactoriesServeTheirKinds) {
  // Each name is asked of both factories. The lambdas state the class each must produce, or that
  // it must produce nothing. OPAQUE24 is accepted in upper case, and font_multi yields both a
  // picture and a font.
  struct Case {
    const char* name;
    std::function<bool(PicDataInterface*)> picture;
    std::function<bool(FontInterface*)> font;
  } cases[] = {
      {"opaque8", [](auto* p) { return dynamic_cast<PicData8*>(p); }, [](auto* f) { return !f; }},
      {"OPAQUE24", [](auto* p) { return dynamic_cast<PicData24*>(p); }, [](auto* f) { return !f; }},
      {"alpha8", [](auto* p) { return dynamic_cast<AlphaPicData8*>(p); },
       [](auto* f) { return dynamic_cast<MulticolorFont*>(f); }},
      {"alpha24", [](auto* p) { return dynamic_cast<AlphaPicData24*>(p); }, [](auto* f) { return !f; }},
      {"font_uni", [](auto* p) { return !p; }, [](auto* f) { return dynamic_cast<UnicolorFont*>(f); }},
      {"font_multi", [](auto* p) { return dynamic_cast<AlphaPicData8*>(p); },
       [](auto* f) { return dynamic_cast<MulticolorFont*>(f); }},
      {"missing", [](auto* p) { return !p; }, [](auto* f) { return !f; }},
  };
  for (const auto& c : cases) {
    std::unique_ptr<PicDataInterface> pic(PicDataFactory::use_instance().create(c.name));
    std::unique_ptr<FontInterface> font(FontFactory::use_instance().create(c.name));
    EXPECT_TRUE(c.picture(pic.get())) << c.name;
    EXPECT_TRUE(c.font(font.get())) << c.name;
  }
  auto alpha8 = load("alpha8");
  // The mix and accumulate checks below size their buffers from this 16 x 16.
  EXPECT_EQ(alpha8->get_size(), Point(16, 16));
}

TEST(Pictures, HeaderValidationAndBounds) {
  // A valid 2 x 2 picture of 8-bit indices into four entries.
  const std::vector<uint32_t> pal = {0x102030, 0x405060, 0x708090, 0xa0b0c0};
  // One palette index per pixel, covering all four entries.
  const std::vector<uint8_t> pix = {0, 1, 2, 3};
  auto base = [] {
    ApicFields f;
    f.width = 2;
    f.height = 2;
    f.palette_size = 4;
    return f;
  };
  // Each case changes one header field or the encoded bytes of the valid picture. The picture
  // factory must refuse it, and sizes whose products overflow must be refused rather than wrapped.
  // A 0 x 0 picture and a header larger than the minimum are accepted.
  struct Case {
    const char* what;
    std::function<void(ApicFields&)> fields;
    std::function<void(std::vector<uint8_t>&)> bytes;
    bool accepted;
  } cases[] = {
      {"valid", nullptr, nullptr, true},
      {"marker -1", [](auto& f) { f.marker = -1; }, nullptr, true},
      {"marker 0", [](auto& f) { f.marker = 0; }, nullptr, false},
      {"header size 32", [](auto& f) { f.header_size = 32; }, nullptr, false},
      {"header size 40 (offsets still inside)", [](auto& f) { f.header_size = 40; }, nullptr, true},
      {"header size past the resource", [](auto& f) { f.header_size = 1000; }, nullptr, false},
      {"kind 1 with 16 bits", [](auto& f) { f.kind = 1, f.bpp = 16; }, nullptr, false},
      {"kind 2 (a font)", [](auto& f) { f.kind = 2, f.bpp = 0; }, nullptr, false},
      {"kind 3", [](auto& f) { f.kind = 3; }, nullptr, false},
      {"257 palette entries", [](auto& f) { f.palette_size = 257; }, nullptr, false},
      {"-1 palette entries", [](auto& f) { f.palette_size = -1; }, nullptr, false},
      {"negative width", [](auto& f) { f.width = -2; }, nullptr, false},
      {"negative height", [](auto& f) { f.height = -2; }, nullptr, false},
      {"both negative", [](auto& f) { f.width = f.height = -2; }, nullptr, false},
      {"empty picture", [](auto& f) { f.width = f.height = 0; }, nullptr, true},
      {"truncated rows", nullptr, [](auto& b) { b.pop_back(); }, false},
      {"truncated header", nullptr, [](auto& b) { b.resize(35); }, false},
      {"pixel offset past the end", [](auto& f) { f.pixel_offset = 53; }, nullptr, false},
      {"negative pixel offset", [](auto& f) { f.pixel_offset = -4; }, nullptr, false},
      {"palette offset past the end", [](auto& f) { f.palette_offset = 41; }, nullptr, false},
      {"palette offset far beyond", [](auto& f) { f.palette_offset = INT_MAX; }, nullptr, false},
      {"width x height overflows", [](auto& f) { f.width = f.height = 0x40000000, f.bpp = 24; }, nullptr, false},
      {"width x height x 4 overflows", [](auto& f) { f.width = f.height = INT_MAX, f.bpp = 24; }, nullptr, false},
      {"index past the palette", nullptr, [](auto& b) { b.back() = 4; }, false},
      {"no palette but indices", [](auto& f) { f.palette_size = 0; }, nullptr, false},
  };
  for (const auto& c : cases) {
    ApicFields f = base();
    if (c.fields) c.fields(f);
    std::vector<uint8_t> bytes = make_apic(f, pal, pix);
    if (c.bytes) c.bytes(bytes);
    // An exact copy on the heap, so that any read past the end is caught.
    std::vector<uint8_t> exact(bytes);
    std::unique_ptr<PicDataInterface> p(PicDataFactory::create_from_memory(exact.data(), exact.size()));
    EXPECT_EQ(p != nullptr, c.accepted) << c.what;
  }
}

// The per-pixel formulas of the four classes for one pixel: picture colour
// c = (b 200, g 10, r 255) with alpha a, buffer d = (b 101, g 250, r 255) and
// a fourth byte 0x5a.
TEST(Pictures, BlendFormulas) {
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  // The expected values fit these rules. MULTIPLY is (c·d) >> 8: blue 200·101 = 20200, giving 78.
  // ADD saturates: 200 + 101 gives 255.
  enum Op { COPY, MULTIPLY, ADD };
  struct Case {
    const char* cls;
    Op op;
    int a;
    int b, g, r, fourth;
  } cases[] = {
      {"PicData8", COPY, 255, 200, 10, 255, 0x00},
      {"PicData8", MULTIPLY, 255, 78, 9, 254, 0x5a},
      {"PicData8", ADD, 255, 255, 255, 255, 0x5a},
      {"PicData24", COPY, 255, 200, 10, 255, 0x77},
      {"PicData24", MULTIPLY, 255, 78, 9, 254, 0x5a},
      {"PicData24", ADD, 255, 255, 255, 255, 0x5a},
      {"AlphaPicData8", COPY, 0, 101, 250, 255, 0x5a},
      {"AlphaPicData8", COPY, 128, 150, 130, 255, 0x5a},  // red: 255 at d = c = 255
      {"AlphaPicData8", COPY, 255, 200, 10, 255, 0x00},
      {"AlphaPicData8", MULTIPLY, 0, 101, 250, 255, 0x5a},
      {"AlphaPicData8", MULTIPLY, 128, 89, 129, 254, 0x5a},
      {"AlphaPicData8", MULTIPLY, 255, 78, 9, 254, 0x5a},
      {"AlphaPicData8", ADD, 0, 101, 250, 255, 0x5a},
      {"AlphaPicData8", ADD, 128, 178, 252, 255, 0x5a},
      {"AlphaPicData8", ADD, 255, 255, 255, 255, 0x5a},
      {"AlphaPicData24", COPY, 0, 101, 250, 255, 0x5a},
      {"AlphaPicData24", COPY, 128, 150, 129, 254, 0x5a},  // red: 254 at d = c = 255
      {"AlphaPicData24", COPY, 255, 200, 10, 255, 0xff},
      {"AlphaPicData24", MULTIPLY, 0, 101, 250, 255, 0x5a},
      {"AlphaPicData24", MULTIPLY, 128, 89, 129, 254, 0x5a},
      {"AlphaPicData24", MULTIPLY, 255, 78, 9, 254, 0x5a},
      {"AlphaPicData24", ADD, 0, 101, 250, 255, 0x5a},
      {"AlphaPicData24", ADD, 128, 178, 252, 255, 0x5a},
      {"AlphaPicData24", ADD, 255, 255, 255, 255, 0x5a},
  };
  // For the 8-bit classes, palette entry 1 holds the colour (r 255, g 10, b 200) and the single
  // index picks it. The alpha 8-bit class appends the alpha byte after the index. The 24-bit
  // classes store b, g, r and a fourth byte, which is alpha or 0x77.
  for (const auto& c : cases) {
    const std::string cls = c.cls;
    ApicFields f;
    f.width = f.height = 1;
    std::vector<uint32_t> pal;
    std::vector<uint8_t> pix;
    if (cls == "PicData8" || cls == "AlphaPicData8") {
      f.palette_size = 2;
      pal = {0x000000, 0xff0ac8};
      pix = {1};
      if (cls == "AlphaPicData8") f.kind = 1, pix.push_back(uint8_t(c.a));
    } else {
      f.bpp = 24;
      const bool alpha = cls == "AlphaPicData24";
      if (alpha) f.kind = 1;
      pix = {200, 10, 255, uint8_t(alpha ? c.a : 0x77)};
    }
    std::vector<uint8_t> bytes = make_apic(f, pal, pix);
    std::unique_ptr<PicDataInterface> p(PicDataFactory::create_from_memory(bytes.data(), bytes.size()));
    ASSERT_TRUE(p) << c.cls;
    RenderingBufferMemory buffer(Point(1, 1));
    buffer.fill(0x5afffa65u);
    const Rect window(0, 0, 1, 1), source(0, 0, 1, 1);
    // The cases show the fourth byte after a full copy: PicData8 and AlphaPicData8 write 0x00,
    // PicData24 writes the pixel's 0x77, and AlphaPicData24 writes its alpha 0xff. Blends keep the
    // buffer's 0x5a.
    if (c.op == COPY) p->copy(window, buffer, source);
    if (c.op == MULTIPLY) p->multiply(window, buffer, source);
    if (c.op == ADD) p->add(window, buffer, source);
    const uint32_t got = buffer.get_pixel(0, 0);
    // Pixels keep blue in the low byte and the fourth byte on top.
    const uint32_t want = uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.fourth) << 24;
    EXPECT_EQ(got, want) << c.cls << " op " << c.op << " a " << c.a << std::hex << ": got " << got;
  }
}


// A 4 x 4 buffer of one grey with 0x11 in the fourth byte.
constexpr uint32_t kGrey = 0x11404040u;

std::vector<std::string> rows_of(RenderingBufferMemory& b, uint32_t background = kGrey) {
  std::vector<std::string> out;
  for (int y = 0; y < b.get_size().get_y(); ++y) {
    std::string row;
    // Any pixel other than the background becomes 'x', so placements are compared as shapes rather
    // than colours.
    for (int x = 0; x < b.get_size().get_x(); ++x) row += b.get_pixel(x, y) == background ? '.' : 'x';
    out.push_back(row);
  }
  return out;
}

TEST(Pictures, PlacementRules) {
  auto opaque = load("opaque24");  // 8 x 8
  Picture pic;
  pic.set_data(opaque.get());
  // The source rect is clamped to the 8 x 8 data, and an inverted one collapses to empty.
  pic.set_source_rect(Rect(-5, -5, 1000, 1000));
  EXPECT_EQ(pic.get_source_rect(), Rect(0, 0, 8, 8));
  pic.set_source_rect(Rect(6, 6, 2, 2));
  EXPECT_EQ(pic.get_source_rect(), Rect(0, 0, 0, 0)) << "inverted";
  pic.set_source_rect(Rect(0, 0, 8, 8));
  pic.set_anchor(Point(3, 2));
  EXPECT_EQ(pic.get_anchor(), Point(3, 2));
  // The anchor shifts the box: anchor (3, 2) over 8 x 8 gives (-3, -2, 5, 6).
  EXPECT_EQ(pic.get_bounding_box(), Rect(-3, -2, 5, 6));
  EXPECT_TRUE(pic.is_inside(Point(-3, -2)));
  EXPECT_FALSE(pic.is_inside(Point(5, 0)));
  pic.set_source_rect(Rect(0, 0, 4, 8));
  // With anchor (3, 2), the point (2, 0) maps to source column 5, past the 4-wide source.
  EXPECT_FALSE(pic.is_inside(Point(2, 0))) << "inside the box, but right of the source";

  // Opaque copy_at floors the position: (2.7, -0.2) draws as the window {2, -1, ...}.
  RenderingBufferMemory floored(Point(8, 8)), plain(Point(8, 8));
  floored.fill(kGrey);
  plain.fill(kGrey);
  // Flooring, not truncation: -0.2 becomes -1 and 2.7 becomes 2.
  opaque->copy_at(2.7f, -0.2f, Point(8, 8), floored, Rect(0, 0, 8, 8));
  opaque->copy(Rect(2, -1, 10, 7), plain, Rect(0, 0, 8, 8));
  EXPECT_EQ(rows_of(floored), rows_of(plain));
  EXPECT_EQ(floored.get_pixel(0, 1), plain.get_pixel(0, 1));

  // copy_at_opacity at a whole position is copy there, whatever the opacity.
  RenderingBufferMemory exact(Point(8, 8)), copied(Point(8, 8));
  exact.fill(kGrey);
  copied.fill(kGrey);
  opaque->copy_at_opacity(3.0f, 4.0f, Point(8, 8), exact, Rect(0, 0, 8, 8), 0.1f);
  opaque->copy(Rect(3, 4, 11, 12), copied, Rect(0, 0, 8, 8));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(exact.get_pixel(x, y), copied.get_pixel(x, y));

  // A window larger than the buffer stays inside the buffer.
  RenderingBufferMemory small(Point(3, 2));
  small.fill(kGrey);
  // The 500-pixel extent is cut at the 3 x 2 buffer. Row 0 and column 0 stay grey because the
  // window starts at -1.
  opaque->copy(Rect(-1, -1, 500, 500), small, Rect(0, 0, 8, 8));
  EXPECT_EQ(rows_of(small), (std::vector<std::string>{"...", ".xx"})) << "picture pixel (0, 0) lands on (1, 1)";
}

TEST(Pictures, SubPixelAndRotatedSpecialCases) {
  // One opaque alpha pixel (a = 255), colour b 200, g 10, r 255.
  ApicFields f;
  f.kind = 1;
  f.bpp = 24;
  f.width = f.height = 1;
  // Four bytes b, g, r, alpha with no palette, since the data is 24-bit.
  std::vector<uint8_t> bytes = make_apic(f, {}, {200, 10, 255, 255});
  std::unique_ptr<PicDataInterface> p(PicDataFactory::create_from_memory(bytes.data(), bytes.size()));
  ASSERT_TRUE(p);
  RenderingBufferMemory buffer(Point(1, 1));
  buffer.fill(0x5afffa65u);
  // The sub-pixel copy at a whole position still blends: d + floor((c - d)·255/256).
  p->copy_at(0.0f, 0.0f, Point(1, 1), buffer, Rect(0, 0, 1, 1));
  EXPECT_EQ(buffer.get_pixel(0, 0), 0x5aff0ac7u) << "blue 101 + floor(99 * 255 / 256) = 199, not 200";
  // ... while the exact-position rule picks the plain copy.
  buffer.fill(0x5afffa65u);
  Picture pic;
  pic.set_data(p.get());
  pic.draw_at(0.0f, 0.0f, Point(1, 1), buffer);
  // The plain copy writes the source pixel exactly, including alpha 0xff in the fourth byte.
  EXPECT_EQ(buffer.get_pixel(0, 0), 0xffff0ac8u);

  // A rotation of 5e-10 draws unrotated.
  auto alpha = load("alpha8");
  Picture pointer;
  pointer.set_data(alpha.get());
  RenderingBufferMemory unrotated(Point(20, 20)), tiny_angle(Point(20, 20));
  unrotated.fill(kGrey);
  tiny_angle.fill(kGrey);
  pointer.draw_at(-2.0f, -2.0f, Point(20, 20), unrotated);
  // Pixel-for-pixel equality with draw_at shows an angle this small takes the unrotated path.
  pointer.draw_rotated(-2.0f, -2.0f, Point(20, 20), 5e-10f, tiny_angle);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(unrotated.get_pixel(x, y), tiny_angle.get_pixel(x, y));

  // mix checks the other picture's class and size; a mismatch leaves out as it was.
  auto opaque8 = load("opaque8");
  auto alpha24 = load("alpha24");
  // Filling with 0xee makes any write visible. opaque8 and alpha24 are different classes from
  // alpha8, so both calls must leave out untouched.
  std::vector<uint8_t> out(16 * 16 * 4, 0xee);
  alpha->mix(out.data(), *opaque8, 0.5f);
  alpha->mix(out.data(), *alpha24, 0.5f);
  EXPECT_EQ(out, std::vector<uint8_t>(16 * 16 * 4, 0xee));
  auto other = load("alpha8");
  // Mixing a picture half and half with identical pixels reproduces its own unpacked bytes.
  alpha->mix(out.data(), *other, 0.5f);
  std::vector<uint8_t> unpacked(16 * 16 * 4, 0xee);
  alpha->unpack(unpacked.data());
  EXPECT_EQ(out, unpacked) << "mixing a picture with its own pixels";
  // Two accumulations double each value. The slot order is the reverse of unpack's: sums[0]
  // matches unpacked[3] and sums[3] matches unpacked[0].
  std::vector<uint32_t> sums(16 * 16 * 4, 0);
  alpha->accumulate(sums.data());
  alpha->accumulate(sums.data());
  EXPECT_EQ(sums[0], 2u * unpacked[3]) << "alpha";
  EXPECT_EQ(sums[1], 2u * unpacked[2]) << "red";
  EXPECT_EQ(sums[3], 2u * unpacked[0]) << "blue";
}

TEST(Pictures, HighlightsAndLayers) {
  auto alpha = load("alpha24");
  Picture pic;
  pic.set_data(alpha.get());

  struct Lamp : ControlInterface {
    // A minimal concrete control, 12 x 12 at the origin, with no listener.
    Lamp() : ControlInterface(Point(0, 0), nullptr, 0.0, Point(12, 12)) {}
  } lamp;
  ShowObject show(kWholeWindowArea, true);
  lamp.handle_message(show);
  lamp.set_absolute_position(Point(2, 2));
  lamp.set_highlight_enabled(true);
  lamp.set_nbr_highlights(3);
  lamp.set_highlight_pic(1, pic);
  // Counts pixels changed from grey in a fresh 16 x 16 buffer, so 0 means nothing was drawn.
  auto drawn = [&](int index) {
    lamp.set_highlight(index);
    RenderingBufferMemory buffer(Point(16, 16));
    buffer.fill(kGrey);
    Redraw redraw(&buffer, Rect(0, 0, 16, 16));
    lamp.draw_highlight(redraw, 0, 0);
    int changed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) changed += buffer.get_pixel(x, y) != kGrey;
    return changed;
  };
  EXPECT_GT(drawn(1), 0);
  EXPECT_EQ(drawn(0), 0) << "an empty entry";
  // Indices outside the three entries, 3 and -1, draw nothing rather than fail.
  EXPECT_EQ(drawn(3), 0) << "past the list";
  EXPECT_EQ(drawn(-1), 0);
  lamp.set_nbr_highlights(3);
  // set_nbr_highlights clears every entry even at the same count, unlike FrameList::set_size
  // below.
  EXPECT_EQ(drawn(1), 0) << "resizing empties every entry";
  lamp.set_highlight_pic(1, pic);
  EXPECT_GT(drawn(1), 0);
  lamp.set_highlight_enabled(false);
  EXPECT_EQ(drawn(1), 0);

  HighlightMixin mixin;
  EXPECT_FALSE(mixin.has_pic(2));
  mixin.set_pic(2, pic);
  EXPECT_TRUE(mixin.has_pic(2));
  mixin.clear_pic(2);
  EXPECT_FALSE(mixin.has_pic(2));
  EXPECT_FALSE(mixin.use_pic(2).has_data());
  mixin.set_pic(2, pic);
  EXPECT_TRUE(mixin.has_pic(2));
  EXPECT_TRUE(mixin.use_pic(2).has_data());
  // Index 7 was never set, and has_pic reports false rather than failing.
  EXPECT_FALSE(mixin.has_pic(7));

  FrameList frames;
  frames.set_size(4);
  frames.set_pic(2, pic);
  frames.set_size(4);
  // set_size with the current size keeps entries, while any other size clears them. set_pic past
  // the size is ignored.
  EXPECT_TRUE(frames.is_valid(2)) << "the same size keeps the entries";
  frames.set_size(5);
  EXPECT_FALSE(frames.is_valid(2));
  frames.set_pic(9, pic);
  EXPECT_FALSE(frames.is_valid(9));
}

void expect_golden(const std::string& name, RenderingBufferMemory& buffer) {
  const std::string problem = test::compare_golden(name, buffer);
  EXPECT_TRUE(problem.empty()) << problem;
}

// The pointer fixture without its magenta border, anchored on its centre.
Picture pointer_pic(PicDataInterface* data) {
  Picture pic;
  pic.set_data(data);
  // Drops one pixel from each edge of the 16 x 16 alpha8 fixture, leaving 14 x 14.
  pic.set_source_rect(Rect(1, 1, 15, 15));
  pic.set_anchor(Point(8, 8));
  return pic;
}

TEST(Pictures, GoldenSubPixel) {
  // Row 1: whole positions (the plain copy) and 0.25-pixel steps; row 2: the
  // same at half-pixel steps; each cell 20 x 20 with the anchor in its middle.
  auto data = load("alpha8");
  Picture pic = pointer_pic(data.get());
  RenderingBufferMemory buffer(Point(80, 40));
  buffer.fill(0x00506070);
  // The vertical offset is half the horizontal one, so rows and columns sample different
  // fractions.
  const float offsets[2][4] = {{0.0f, 0.25f, 0.5f, 0.75f}, {0.5f, 1.0f, 1.5f, 2.0f}};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col) {
      const int cx = col * 20 + 10, cy = row * 20 + 10;
      // The buffer's origin relative to the anchor.
      pic.draw_at(-cx - offsets[row][col], -cy - offsets[row][col] * 0.5f, Point(80, 40), buffer);
    }
  expect_golden("subpixel", buffer);
}

TEST(Pictures, GoldenRotatedNeverReadsOutsideTheSource) {
  auto data = load("alpha8");
  Picture pic = pointer_pic(data.get());
  RenderingBufferMemory buffer(Point(96, 24));
  buffer.fill(0x00506070);
  // The angles are in radians.
  const float angles[4] = {0.5236f, 1.5708f, 2.3562f, 4.3633f};  // 30, 90, 135 and 250 degrees
  for (int i = 0; i < 4; ++i) {
    // A window of the whole buffer, placed so the anchor lands at (12 + 24 i, 12).
    RenderingBufferMemory cell(Point(24, 24));
    cell.fill(0x00506070);
    pic.draw_rotated(-12.0f, -12.0f, Point(24, 24), angles[i], cell);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const uint32_t p = cell.get_pixel(x, y);
        // The border is pure magenta; a blend with it would carry far more
        // red and blue than green.
        EXPECT_FALSE(((p >> 16) & 255) > 200 && (p & 255) > 200 && ((p >> 8) & 255) < 100)
            << "magenta at " << x << "," << y << " angle " << angles[i];
        buffer.set_pixel(x + 24 * i, y, p);
      }
  }
  expect_golden("rotated", buffer);
}

TEST(Pictures, GoldenOpacityGate) {
  // Five cells: 0.003 (nothing), 1/256 (blended, faint), 0.5, 255/256 (no
  // blending: the plain copy) and a rotated copy at 0.5.
  auto data = load("alpha8");
  Picture pic = pointer_pic(data.get());
  RenderingBufferMemory buffer(Point(100, 20));
  buffer.fill(0x00506070);
  // 0.003 lies just below 1/256 (about 0.0039), so the first two cells bracket the lower gate.
  const float opacities[4] = {0.003f, 1.0f / 256, 0.5f, 255.0f / 256};
  for (int i = 0; i < 4; ++i) {
    RenderingBufferMemory cell(Point(20, 20));
    cell.fill(0x00506070);
    // The rect centres the 20 x 20 layer on the anchor in a 20 x 20 cell.
    draw_layer(pic, Rect(-10, -10, 10, 10), cell, opacities[i]);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) buffer.set_pixel(x + 20 * i, y, cell.get_pixel(x, y));
  }
  RenderingBufferMemory cell(Point(20, 20));
  cell.fill(0x00506070);
  // Rotated by 1 radian at half opacity, with the anchor placed at the cell's centre.
  draw_layer_rotated(pic, -10.0f, -10.0f, Point(20, 20), 1.0f, cell, 0.5f);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) buffer.set_pixel(x + 80, y, cell.get_pixel(x, y));
  // The edges themselves, exactly.
  int faint = 0, invisible = 0;
  // invisible covers cell 0 and faint covers cell 1 of the strip.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      invisible += buffer.get_pixel(x, y) != 0x00506070u;
      faint += buffer.get_pixel(x + 20, y) != 0x00506070u;
    }
  EXPECT_EQ(invisible, 0) << "0.003 draws nothing";
  EXPECT_GT(faint, 0) << "1/256 draws blended";
  RenderingBufferMemory plain(Point(20, 20));
  plain.fill(0x00506070);
  // A plain draw with no opacity, which cell 3 (x + 60) must match exactly.
  pic.draw(Rect(-10, -10, 10, 10), plain);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(buffer.get_pixel(x + 60, y), plain.get_pixel(x, y)) << "255/256 is plain";
  // The golden is checked only after the exact edge assertions above.
  expect_golden("opacity", buffer);
}

}  // namespace
}  // namespace pengui
