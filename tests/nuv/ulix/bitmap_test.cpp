// Bitmaps and the colour engine: premultiplying, colouring and grey maps as
// tables, the L*a*b* white point, and the bitmap's ownership rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Color.h"
#include "nuv/ulix/ColorEngine.h"
#include "nuv/ulix/ColorLab.h"
#include "nuv/ulix/Downsampler.h"

using nuv::ulix::Bitmap;
using nuv::ulix::Color;
using nuv::ulix::ColorEngine;
using nuv::ulix::ColorLab;
using nuv::ulix::ColorXyz;
using nuv::ulix::Downsampler;
using nuv::ulix::PixArgb;

namespace {

// A 1 × 1 bitmap holding p, for checks of a single pixel.
Bitmap one_pixel(PixArgb p) {
  Bitmap b;
  b.resize(1, 1);
  *b.get_data() = p;
  return b;
}

::testing::AssertionResult pixel_is(const PixArgb& p, int b, int g, int r, int a) {
  if (p.b == b && p.g == g && p.r == r && p.a == a) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r)
                                       << ", a " << int(p.a) << "), expected (" << b << ", " << g << ", " << r
                                       << ", " << a << ")";
}

}  // namespace

// Premultiplying computes c × a >> 8: with a 255, 255 becomes 254 and 128 becomes 127; with a 128,
// 255 becomes 127; with a 1, 3 becomes 0. Alpha itself is kept.
TEST(Bitmap, PremultiplyDividesBy256) {
  const struct {
    PixArgb in;
    int b, g, r, a;
  } cases[] = {
      {{255, 128, 0, 255}, 254, 127, 0, 255},
      {{200, 100, 50, 0}, 0, 0, 0, 0},
      {{255, 255, 255, 128}, 127, 127, 127, 128},
      {{1, 2, 3, 1}, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    Bitmap b = one_pixel(c.in);
    b.premultiply();
    EXPECT_TRUE(pixel_is(*b.get_data(), c.b, c.g, c.r, c.a));
  }
  // Premultiplying a bitmap with no pixels does nothing and leaves it empty.
  Bitmap empty;
  empty.premultiply();
  EXPECT_TRUE(empty.is_fully_transparent());
}

TEST(Bitmap, OwnershipCopiesAndSizes) {
  Bitmap empty;
  EXPECT_EQ(empty.get_data(), nullptr);
  EXPECT_TRUE(empty.is_fully_transparent());
  // Copying an empty bitmap allocates nothing.
  Bitmap copy_of_empty(empty);
  EXPECT_EQ(copy_of_empty.get_data(), nullptr);
  EXPECT_EQ(copy_of_empty.get_nbr_pixels(), 0);

  Bitmap b;
  // Resizing leaves new pixels all zero, so the bitmap counts as fully transparent.
  b.resize(4, 3);
  EXPECT_TRUE(b.is_fully_transparent());
  b.get_pixel_ptr(3, 2)->a = 9;
  // The linear index is y × width + x: 2 × 4 + 3 = 11.
  EXPECT_EQ(b.get_pixel_ptr(11), b.get_pixel_ptr(3, 2));
  EXPECT_FALSE(b.is_fully_transparent());
  Bitmap c(b);
  // The copy has its own buffer with the same contents.
  EXPECT_NE(c.get_data(), b.get_data());
  EXPECT_EQ(c.get_pixel_ptr(3, 2)->a, 9);

  // Swapping hands the buffer over with its ownership.
  Bitmap d;
  const PixArgb* buffer = b.get_data();
  d.swap(b);
  EXPECT_EQ(d.get_data(), buffer);
  EXPECT_EQ(d.get_width(), 4);
  EXPECT_EQ(b.get_data(), nullptr);

  // Assigning an empty bitmap empties the target; assigning one with pixels copies.
  c = Bitmap();
  EXPECT_EQ(c.get_data(), nullptr);
  EXPECT_EQ(c.get_width(), 0);
  c = d;
  EXPECT_EQ(c.get_pixel_ptr(3, 2)->a, 9);

  // Clears the 2 × 2 block starting at (2, 1), which holds (3, 2), the only pixel with non-zero
  // alpha.
  d.clear_area(2, 1, 2, 2);
  EXPECT_TRUE(d.is_fully_transparent());

  // Sizes of 2^30 pixels or more, or negative, fail before anything changes.
  const struct {
    int w, h;
  } refused[] = {{1 << 15, 1 << 15}, {65536, 65536}, {1, 1 << 30}, {-1, 5}, {-65536, -65536}};
  for (const auto& r : refused) {
    EXPECT_THROW(d.resize(r.w, r.h), std::bad_alloc) << r.w << " x " << r.h;
    EXPECT_EQ(d.get_width(), 4);
    EXPECT_EQ(d.get_data(), buffer);
  }
}

TEST(ColorEngine, LabWhiteAndConversions) {
  const ColorEngine& engine = ColorEngine::use_instance();
  ColorXyz xyz;
  // L* 100 with a and b at 0 maps to the D50 white point in XYZ, and converting it back to a
  // colour gives opaque white.
  engine.lab_to_xyz(ColorLab(100, 0, 0), xyz);
  EXPECT_NEAR(xyz.x, 0.96422f, 1e-5);
  EXPECT_NEAR(xyz.y, 1.0f, 1e-5);
  EXPECT_NEAR(xyz.z, 0.82521f, 1e-5);
  Color white;
  engine.xyz_to_color(xyz, white);
  EXPECT_NEAR(white.get_r(), 1, 1e-5);
  EXPECT_NEAR(white.get_g(), 1, 1e-5);
  EXPECT_NEAR(white.get_b(), 1, 1e-5);
  EXPECT_EQ(white.get_a(), 1);
  EXPECT_NEAR(Color(ColorLab(100, 0, 0)).get_g(), 1, 1e-5);

  const struct {
    ColorXyz in;
    int b, g, r;
  } pixels[] = {
      {{0, 0, 0}, 0, 0, 0},
      {{0.96422f, 1, 0.82521f}, 254, 254, 254},  // 255 × 0.99999… truncates
      {{10, 10, 10}, 255, 255, 255},
      {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, 0, 0, 0},
  };
  for (const auto& p : pixels) {
    PixArgb out;
    engine.xyz_to_pixel(p.in, out);
    EXPECT_EQ(out.a, 255);
    EXPECT_NEAR(out.b, p.b, 1);
    EXPECT_NEAR(out.g, p.g, 1);
    EXPECT_NEAR(out.r, p.r, 1);
  }

  // A ramp from black to white climbs steadily.
  PixArgb ramp[256];
  // The ramp starts at opaque black and its green never decreases; the last entry reaches at least
  // 254.
  engine.lightness_pixel_ramp(ramp, 0, 0, 0, 100);
  EXPECT_TRUE(pixel_is(ramp[0], 0, 0, 0, 255));
  for (int i = 1; i < 256; ++i) EXPECT_GE(ramp[i].g, ramp[i - 1].g);
  EXPECT_GE(ramp[255].g, 254);
  ColorXyz xramp[256];
  engine.lightness_ramp(xramp, 0, 0);
  EXPECT_NEAR(xramp[255].y, 1, 1e-5);
  // With the lightness bounds reversed the ramp runs from white down, so entry 0 is white.
  engine.lightness_ramp(xramp, 0, 0, 100, 0);
  EXPECT_NEAR(xramp[0].y, 1, 1e-5);

  // The factor is not clamped, the result is: at 2, L goes to 200 and is clamped to 100, a goes to
  // 384 and is clamped to 128, while b reaches 100 in range; at -2, L drops to -50 and is clamped
  // to 0.
  EXPECT_EQ(ColorLab::interpolate(ColorLab(0, -128, 0), ColorLab(100, 128, 50), 2), ColorLab(100, 128, 100));
  EXPECT_EQ(ColorLab::interpolate(ColorLab(50, 0, 0), ColorLab(100, 0, 0), -2), ColorLab(0, 0, 0));
  EXPECT_EQ(ColorLab::interpolate(ColorLab(50, 0, 0), ColorLab(100, 0, 0), std::nanf("")).get_l(), 100);
}

TEST(ColorEngine, ColorizeAndGreyMapsKeepAlpha) {
  const struct {
    Color colour;
    PixArgb in;
    int b, g, r, a;
  } colorize[] = {
      {Color(1.0f, 1.0f, 0.0f, 0.0f), {10, 20, 30, 255}, 0, 0, 254, 255},
      {Color(1.0f, 1.0f, 1.0f, 1.0f), {10, 20, 30, 0}, 0, 0, 0, 0},
      {Color(1.0f, 0.5f, 0.25f, 1.0f), {0, 0, 0, 128}, 127, 31, 63, 128},  // trunc(127.5), trunc(63.75)
      {Color(1.0f, 2.0f, -1.0f, std::nanf("")), {0, 0, 0, 255}, 0, 0, 254, 255},
  };
  // Each case runs through both Color::colorize and Bitmap::colorize, which must give the same
  // pixel.
  for (const auto& c : colorize) {
    Bitmap b = one_pixel(c.in);
    c.colour.colorize(b);
    EXPECT_TRUE(pixel_is(*b.get_data(), c.b, c.g, c.r, c.a));
    Bitmap same = one_pixel(c.in);
    same.colorize(c.colour);
    EXPECT_TRUE(pixel_is(*same.get_data(), c.b, c.g, c.r, c.a));
  }

  PixArgb table[256];
  // Entry i is (255 - i, i, i / 2) with alpha 7; map_grey uses the pixel's red as the index and
  // keeps the pixel's alpha, not the table's.
  for (int i = 0; i < 256; ++i) table[i] = PixArgb{uint8_t(255 - i), uint8_t(i), uint8_t(i / 2), 7};
  Bitmap grey;
  grey.resize(2, 1);
  grey.get_pixel_ptr(0)[0] = PixArgb{0, 0, 100, 255};
  grey.get_pixel_ptr(1)[0] = PixArgb{0, 0, 200, 128};
  ColorEngine::use_instance().map_grey(grey, table);
  // Red 100 picks (155, 100, 50), scaled by alpha 255 with × a >> 8 to (154, 99, 49); red 200 at
  // alpha 128 picks (55, 200, 100) and gives (27, 100, 50).
  EXPECT_TRUE(pixel_is(grey.get_pixel_ptr(0)[0], 154, 99, 49, 255));
  EXPECT_TRUE(pixel_is(grey.get_pixel_ptr(1)[0], 27, 100, 50, 128));

  // The ranged map computes its indices ahead for more than 256 pixels and
  // one by one below: both ways agree for every red value.
  const struct {
    int first, last;
  } ranges[] = {{0, 255}, {10, 20}, {20, 10}, {-50, 300}, {255, 0}, {40, 40}, {-5, -5}, {400, 400}};
  for (const auto& range : ranges) {
    // 256 pixels take the one-by-one path, 257 the precomputed one.
    for (int n : {256, 257}) {
      Bitmap small;
      small.resize(n, 1);
      for (int i = 0; i < n; ++i) *small.get_pixel_ptr(i) = PixArgb{0, 0, uint8_t(i % 256), 255};
      ColorEngine::use_instance().map_grey_range(small, table, range.first, range.last);
      for (int i = 0; i < n; ++i) {
        const int red = i % 256;
        int index;
        // Equal bounds give one clamped index; otherwise red maps linearly from first to last,
        // truncated toward zero and clamped, e.g. -50..300 at red 255 gives 300, clamped to 255.
        if (range.first == range.last) index = std::clamp(range.first, 0, 255);
        else index = std::clamp(int(std::trunc(red * double(range.last - range.first) / 255 + range.first)), 0, 255);
        const PixArgb& want = table[index];
        ASSERT_TRUE(pixel_is(*small.get_pixel_ptr(i), (want.b * 255) >> 8, (want.g * 255) >> 8,
                             (want.r * 255) >> 8, 255))
            << "range " << range.first << ".." << range.last << ", " << n << " pixels, red " << red;
      }
    }
  }
}

TEST(Downsampler, NearestSamplesAndSmallTargets) {
  Bitmap src;
  src.resize(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) *src.get_pixel_ptr(x, y) = PixArgb{uint8_t(x), uint8_t(y), 0, 255};
  const struct {
    unsigned w, h;
  } sizes[] = {{50, 50}, {1, 7}, {7, 1}, {1, 1}, {0, 5}, {100, 100}};
  for (const auto& s : sizes) {
    Downsampler ds;
    ds.set_size(s.w, s.h);
    Bitmap out;
    ds.downsample(out, src);
    ASSERT_EQ(out.get_width(), int(s.w));
    ASSERT_EQ(out.get_height(), int(s.h));
    for (unsigned i = 0; i < s.h; ++i)
      for (unsigned j = 0; j < s.w; ++j) {
        // Nearest sampling maps column j to j × 99 / (w - 1), so the first and last columns hit
        // the source edges (w 50, j 49 gives 99); a width below 2 samples column 0.
        const int want_x = s.w < 2 ? 0 : int(j * 99 / (s.w - 1));
        const int want_y = s.h < 2 ? 0 : int(i * 99 / (s.h - 1));
        ASSERT_TRUE(pixel_is(*out.get_pixel_ptr(int(j), int(i)), want_x, want_y, 0, 255)) << j << ", " << i;
      }
  }

  // Bilinear halfway between two pixels.
  Bitmap two;
  two.resize(2, 1);
  *two.get_pixel_ptr(0) = PixArgb{0, 0, 0, 255};
  *two.get_pixel_ptr(1) = PixArgb{200, 100, 50, 255};
  Downsampler bilinear;
  bilinear.set_mode(1);
  // An unknown mode is refused and the previous mode stays.
  bilinear.set_mode(7);  // refused
  EXPECT_EQ(bilinear.get_mode(), 1);
  bilinear.set_size(3, 1);
  Bitmap out;
  bilinear.downsample(out, two);
  EXPECT_TRUE(pixel_is(*out.get_pixel_ptr(0), 0, 0, 0, 255));
  // The middle sample lands halfway between 0 and (200, 100, 50) and comes out at (99, 49, 24);
  // the last lands one below the second source pixel.
  EXPECT_TRUE(pixel_is(*out.get_pixel_ptr(1), 99, 49, 24, 255));
  EXPECT_TRUE(pixel_is(*out.get_pixel_ptr(2), 199, 99, 49, 255));
}

TEST(Downsampler, FilteringModesKeepFlatAreasAndOrder) {
  // A flat colour on the left half, a horizontal ramp on the right.
  Bitmap src;
  src.resize(120, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x)
      *src.get_pixel_ptr(x, y) = x < 60 ? PixArgb{40, 80, 120, 255} : PixArgb{uint8_t(2 * (x - 60)), 80, 120, 255};
  for (int mode : {1, 2, 3}) {
    for (const auto& size : {std::pair{30u, 20u}, std::pair{59u, 44u}, std::pair{1u, 1u}}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(size.first) + " x " +
                   std::to_string(size.second));
      Downsampler ds;
      ds.set_mode(mode);
      ASSERT_EQ(ds.get_mode(), mode);
      ds.set_size(size.first, size.second);
      Bitmap out;
      ds.downsample(out, src);
      ASSERT_EQ(out.get_width(), int(size.first));
      ASSERT_EQ(out.get_height(), int(size.second));
      // The first third of the output columns samples only the flat left half; the max with 1
      // still checks the 1 × 1 target.
      const unsigned flat = size.first / 3;  // columns well inside the flat half
      // Each Lanczos pass truncates a weighted mean that lands a hair below
      // a flat value: up to one step per pass.
      const int tolerance = mode == 2 ? 2 : 1;
      for (unsigned y = 0; y < size.second; ++y) {
        for (unsigned x = 0; x < std::max(flat, 1u); ++x) {
          const PixArgb& p = *out.get_pixel_ptr(int(x), int(y));
          EXPECT_NEAR(p.b, 40, tolerance);
          EXPECT_NEAR(p.r, 120, tolerance);
          EXPECT_NEAR(p.a, 255, tolerance);
        }
        // Across the right third the ramp may not fall by more than one step from one column to
        // the next.
        for (unsigned x = size.first * 2 / 3; x + 1 < size.first; ++x)
          EXPECT_LE(out.get_pixel_ptr(int(x), int(y))->b, out.get_pixel_ptr(int(x + 1), int(y))->b + 1);
      }
    }
  }
}
