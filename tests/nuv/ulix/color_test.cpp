// Colour values: construction, the equality of transparent colours, the
// ordering, clamped interpolation and the conversion to pixels, including
// values a script may hand over (NaN, infinities, huge numbers).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "nuv/math/fnc.h"
#include "nuv/ulix/Color.h"

using nuv::ulix::Color;
using nuv::ulix::PixArgb;

namespace {

// Each channel is checked with EXPECT_FLOAT_EQ, which allows a few units in the last place, so 51
// / 255 still matches 0.2f; `what` names the failing case in the message.
void expect_color(const Color& c, float a, float r, float g, float b, const char* what) {
  EXPECT_FLOAT_EQ(c.get_a(), a) << what;
  EXPECT_FLOAT_EQ(c.get_r(), r) << what;
  EXPECT_FLOAT_EQ(c.get_g(), g) << what;
  EXPECT_FLOAT_EQ(c.get_b(), b) << what;
}

// NaN compares unequal to everything, so these cases check the colour that comes out and never
// compare the NaN input itself.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

}  // namespace

TEST(Color, Constructors) {
  // Integer arguments are divided by 255 (51 gives 0.2, 102 gives 0.4). The forms with fewer
  // arguments default alpha to 1, and a single value fills red, green and blue alike.
  expect_color(Color(), 0, 0, 0, 0, "default");
  expect_color(Color(255, 255, 0, 0), 1, 1, 0, 0, "ints: opaque red");
  expect_color(Color(0.5f, 0.1f, 0.2f, 0.3f), 0.5f, 0.1f, 0.2f, 0.3f, "four floats");
  expect_color(Color(0.1f, 0.2f, 0.3f), 1, 0.1f, 0.2f, 0.3f, "three floats");
  expect_color(Color(51, 102, 255), 1, 0.2f, 0.4f, 1, "three ints");
  expect_color(Color(0.5f, 0.25f), 0.5f, 0.25f, 0.25f, 0.25f, "alpha and grey");
  expect_color(Color(255, 51), 1, 0.2f, 0.2f, 0.2f, "int alpha and grey");
  expect_color(Color(0.75f), 1, 0.75f, 0.75f, 0.75f, "grey");
  expect_color(Color(102), 1, 0.4f, 0.4f, 0.4f, "int grey");
}

TEST(Color, TransparentColoursAreAllEqual) {
  const struct {
    Color a, b;
    bool equal;
  } cases[] = {
      {Color(0.0f, 1.0f, 0.0f, 0.0f), Color(0.0f, 0.0f, 1.0f, 0.5f), true},
      {Color(), Color(0.0f, 0.3f, 0.3f, 0.3f), true},
      {Color(1.0f, 0.0f, 0.0f, 0.0f), Color(0.0f, 0.0f, 0.0f, 0.0f), false},
      {Color(0.5f, 0.1f, 0.2f, 0.3f), Color(0.5f, 0.1f, 0.2f, 0.3f), true},
      {Color(0.5f, 0.1f, 0.2f, 0.3f), Color(0.5f, 0.1f, 0.2f, 0.31f), false},
  };
  // Each pair is checked both ways and through != as well, so equality must stay symmetric. A zero
  // alpha makes any red, green and blue equal, while 0.3 against 0.31 at alpha 0.5 must differ, so
  // there is no tolerance.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(Color, OrderIsAlphaRedGreenBlue) {
  // Three colours share alpha 1 and red 0, so green and then blue decide among them: green 0 with
  // blue 0.5, then green 0 with blue 1, then green 1. The colour with alpha 0.5 sorts first. A set
  // size of 4 shows that no two of them compare equivalent.
  const std::set<Color> colours = {Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.5f, 1.0f, 1.0f, 1.0f),
                                   Color(1.0f, 0.0f, 1.0f, 0.0f), Color(1.0f, 0.0f, 0.0f, 0.5f)};
  const Color expected[] = {Color(0.5f, 1.0f, 1.0f, 1.0f), Color(1.0f, 0.0f, 0.0f, 0.5f),
                            Color(1.0f, 0.0f, 0.0f, 1.0f), Color(1.0f, 0.0f, 1.0f, 0.0f)};
  ASSERT_EQ(colours.size(), 4u);
  int i = 0;
  for (const Color& c : colours) EXPECT_EQ(c, expected[i++]);
  // A colour is never less than itself, as std::set's strict weak ordering requires.
  EXPECT_FALSE(Color(1.0f, 0.5f, 0.5f, 0.5f) < Color(1.0f, 0.5f, 0.5f, 0.5f));
}

TEST(Color, InterpolationStaysInRange) {
  const Color from(0.0f, 0.0f, 0.5f, 1.0f);
  const Color to(1.0f, 1.0f, 0.5f, 0.0f);
  const struct {
    float t;
    float a, r, g, b;
  } cases[] = {
      {0, 0, 0, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 0.5f, 0.75f}, {1, 1, 1, 0.5f, 0},
      {2, 1, 1, 0.5f, 0}, {-1, 0, 0, 0.5f, 1},                {NaN, 0, 0, 0, 0},
      {INF, 1, 1, 0, 0},
  };
  // t is clamped to [0, 1]: t = 2 gives `to` and t = -1 gives `from`. At t = 0.25, blue is 1 +
  // 0.25 * (0 - 1) = 0.75. NaN gives the all-zero colour, and INF gives alpha and red 1 but green
  // and blue 0, unlike t = 2.
  for (const auto& c : cases) {
    const Color m = Color::interpolate(from, to, c.t);
    expect_color(m, c.a, c.r, c.g, c.b, "interpolate");
  }
}

TEST(Color, ToPixelRoundsHalvesUpAndKeepsTheLowByte) {
  const struct {
    float channel;
    int byte;
  } cases[] = {
      {0.0f, 0},      {1.0f, 255},       {0.5f, 128},  // 127.5 goes up
      {0.25f, 64},    {0.2f, 51},
      {1.5f, 127},    // 382.5 → 383, low byte
      {-1.0f / 255, 255}, {-0.5f / 255, 0},
      {NaN, 0},       {INF, 0},         {-INF, 0}, {1e30f, 0}, {-1e30f, 0},
  };
  // The tested value goes into alpha and green, with red fixed at 0 and blue at 1 (byte 255).
  // Bytes round halves up: 0.25 gives 63.75, then 64. Results keep only their low byte: -1/255
  // gives -1, which becomes 255, and -0.5/255 gives -0.5, which rounds up to 0. NaN, the
  // infinities and ±1e30 all give 0.
  for (const auto& c : cases) {
    const PixArgb px = Color(c.channel, 0.0f, c.channel, 1.0f).to_pixel();
    EXPECT_EQ(px.a, c.byte) << c.channel;
    EXPECT_EQ(px.g, c.byte) << c.channel;
    EXPECT_EQ(px.r, 0) << c.channel;
    EXPECT_EQ(px.b, 255) << c.channel;
  }
  const PixArgb red = Color(255, 255, 0, 0).to_pixel();
  // PixArgb is laid out blue, green, red, alpha in memory, the same order that solid() in the
  // fixture uses to fill it.
  const uint8_t* mem = reinterpret_cast<const uint8_t*>(&red);
  EXPECT_EQ(mem[0], 0);    // blue
  EXPECT_EQ(mem[2], 255);  // red
  EXPECT_EQ(mem[3], 255);  // alpha
  // clamp takes the value, then the low bound, then the high bound.
  EXPECT_FLOAT_EQ(Color::clamp(2, 0, 1), 1);
  EXPECT_FLOAT_EQ(Color::clamp(-2, 0, 1), 0);
}

TEST(RoundInt, HalvesUpAndDefinedOutsideTheRange) {
  const struct {
    double in;
    int out;
  } cases[] = {
      {2.5, 3},  {-2.5, -2}, {-2.6, -3}, {0.49999, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {2147483646.5, INT_MAX}, {-2147483648.4, INT_MIN},
  };
  // Halves round toward plus infinity, so -2.5 gives -2 and 2147483646.5 gives INT_MAX. Values
  // beyond int saturate (1e12 gives INT_MAX), and NaN gives 0.
  for (const auto& c : cases) EXPECT_EQ(nuv::math::round_int(c.in), c.out) << c.in;
}
