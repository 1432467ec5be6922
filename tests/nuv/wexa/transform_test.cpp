// Affine transforms: quarter turns stay exact and keep their shape flags,
// the inverted mode maps parent positions into local space, quads keep
// their flags within 0.01 pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "nuv/wexa/AffineTransform.h"
#include "nuv/wexa/Quad.h"

using nuv::wexa::AffineTransform;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// Expected linear coefficients a, b, c, d and the four shape flags of a transform. As the
// quarter-turn test shows, a point maps as (a·x + b·y, c·x + d·y) before translation.
struct Shape {
  float a, b, c, d;
  bool identity, translation_only, diagonal, anti_diagonal;
};

// Coefficients are compared with EXPECT_EQ, not within a tolerance, so a quarter turn must give
// exactly 0 and ±1 rather than values such as cos(π/2).
void expect_shape(const AffineTransform& t, const Shape& s, const char* what) {
  EXPECT_EQ(t.get_a(), s.a) << what;
  EXPECT_EQ(t.get_b(), s.b) << what;
  EXPECT_EQ(t.get_c(), s.c) << what;
  EXPECT_EQ(t.get_d(), s.d) << what;
  EXPECT_EQ(t.is_identity(), s.identity) << what;
  EXPECT_EQ(t.is_translation_only(), s.translation_only) << what;
  EXPECT_EQ(t.is_diagonal(), s.diagonal) << what;
  EXPECT_EQ(t.is_anti_diagonal(), s.anti_diagonal) << what;
}

}  // namespace

// The flags are expected to follow the steps, not only the final coefficients. "two halves" and
// "quarter and back" both end at the matrix 1, 0, 0, 1, yet neither expects is_identity, and only
// "two halves" expects is_translation_only. Whole turns, even 1e9 of them (exact in a float), must
// come back as the identity with its flag set.
TEST(AffineTransform, QuarterTurnsAreExactWithTheirFlags) {
  const struct {
    const char* what;
    float turns[3];
    Shape shape;
  } cases[] = {
      {"new", {}, {1, 0, 0, 1, true, true, true, false}},
      {"quarter", {0.25f}, {0, -1, 1, 0, false, false, false, true}},
      {"three quarters", {0.75f}, {0, 1, -1, 0, false, false, false, true}},
      {"minus a quarter", {-0.25f}, {0, 1, -1, 0, false, false, false, true}},
      {"half", {0.5f}, {-1, 0, 0, -1, false, false, true, false}},
      {"two halves", {0.5f, 0.5f}, {1, 0, 0, 1, false, true, true, false}},
      {"two quarters", {0.25f, 0.25f}, {-1, 0, 0, -1, false, false, true, false}},
      {"whole turn", {1.0f}, {1, 0, 0, 1, true, true, true, false}},
      {"minus two turns", {-2.0f}, {1, 0, 0, 1, true, true, true, false}},
      {"quarter and back", {0.25f, -0.25f}, {1, 0, 0, 1, false, false, true, false}},
      {"huge whole count", {1.0e9f}, {1, 0, 0, 1, true, true, true, false}},
  };
  for (const auto& c : cases) {
    AffineTransform t;
    // Unused entries of turns are zero from the empty braces and are skipped, so the "new" case
    // never calls rotate.
    for (float turns : c.turns)
      if (turns != 0) t.rotate(turns);
    expect_shape(t, c.shape, c.what);
  }
}

TEST(AffineTransform, QuarterTurnMapsPointsAndVectors) {
  const struct {
    bool inverted;
    Point p, forward, backward;
  } cases[] = {
      // The mode changes what is stored, not what the transform does.
      {false, {2, 1}, {-1, 2}, {1, -2}},
      {true, {2, 1}, {-1, 2}, {1, -2}},
  };
  for (const auto& c : cases) {
    AffineTransform t(c.inverted);
    // With a = 0, b = −1, c = 1, d = 0, the point (2, 1) goes to (0·2 − 1·1, 1·2 + 0·1) = (−1, 2).
    // The inverse uses the transpose and gives (1, −2).
    t.rotate(0.25f);
    Point p = c.p;
    t.apply(p, false);
    EXPECT_EQ(p, c.forward) << c.inverted;
    t.apply_inverse(p, false);
    EXPECT_EQ(p, c.p) << c.inverted;
    p = c.p;
    t.apply_inverse(p, false);
    EXPECT_EQ(p, c.backward) << c.inverted;
    // This vector maps the same way as the point, because the transform has no translation.
    Size v(c.p.x, c.p.y);
    t.apply_vector(v, false);
    EXPECT_EQ(v, Size(c.forward.x, c.forward.y)) << c.inverted;
  }
}

TEST(AffineTransform, InvertedModeTakesParentPositionsIntoLocalSpace) {
  AffineTransform t(true);
  t.translate(5, 0);
  Point local(5, 0);
  t.apply_inverse(local, false);
  EXPECT_EQ(local, Point(0, 0));
  Point parent(5, 0);
  t.apply(parent, false);
  EXPECT_EQ(parent, Point(10, 0));

  // A scaled child: its local 1 unit is 2 parent units.
  AffineTransform scaled(true);
  // Parent = translation + scale·local, so (14, 16) − (10, 10) = (4, 6), which halves to (2, 3).
  scaled.translate(10, 10);
  scaled.scale(2, 2);
  Point p(14, 16);
  scaled.apply_inverse(p, false);
  EXPECT_EQ(p, Point(2, 3));
  scaled.apply(p, false);
  EXPECT_EQ(p, Point(14, 16));
  // Vectors ignore the translation; a translation-only transform leaves them.
  Size v(4, 6);
  scaled.apply_inverse_vector(v, false);
  EXPECT_EQ(v, Size(2, 3));
  Size unchanged(4, 6);
  t.apply_vector(unchanged, false);
  EXPECT_EQ(unchanged, Size(4, 6));
}

// Each call composes on the local side, so the later call acts on the point first. scale(2, 3)
// then translate(1, 1) takes (1, 1) to ((1+1)·2, (1+1)·3) = (4, 6), and the other order gives
// (1·2+1, 1·3+1) = (3, 4).
TEST(AffineTransform, NormalModeComposesInLocalSpace) {
  const struct {
    const char* what;
    void (*build)(AffineTransform&);
    Point in, out;
  } cases[] = {
      {"translate", [](AffineTransform& t) { t.translate(3, 4); }, {1, 1}, {4, 5}},
      {"scale then translate", [](AffineTransform& t) { t.scale(2, 3); t.translate(1, 1); }, {1, 1}, {4, 6}},
      {"translate then scale", [](AffineTransform& t) { t.translate(1, 1); t.scale(2, 3); }, {1, 1}, {3, 4}},
      {"turn then translate", [](AffineTransform& t) { t.rotate(0.25f); t.translate(1, 0); }, {0, 0}, {0, 1}},
      {"half turn", [](AffineTransform& t) { t.translate(10, 0); t.rotate(0.5f); }, {1, 2}, {9, -2}},
  };
  for (const auto& c : cases) {
    AffineTransform t;
    c.build(t);
    Point p = c.in;
    t.apply(p, false);
    EXPECT_EQ(p, c.out) << c.what;
    t.apply_inverse(p, false);
    EXPECT_NEAR(p.x, c.in.x, 1e-6) << c.what;
    EXPECT_NEAR(p.y, c.in.y, 1e-6) << c.what;
  }
}

TEST(AffineTransform, GeneralRotationAndRounding) {
  AffineTransform t;
  // An eighth of a turn is 45°. It is neither diagonal nor anti-diagonal, and it takes (1, 0) to
  // (√½, √½).
  t.rotate(0.125f);
  EXPECT_FALSE(t.is_diagonal());
  EXPECT_FALSE(t.is_anti_diagonal());
  EXPECT_FALSE(t.is_translation_only());
  Point p(1, 0);
  t.apply(p, false);
  EXPECT_NEAR(p.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(p.y, std::sqrt(0.5), 1e-6);
  t.apply_inverse(p, false);
  EXPECT_NEAR(p.x, 1, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);

  AffineTransform inverted(true);
  inverted.rotate(0.125f);
  inverted.translate(2, 0);
  Point q(1, 0);
  inverted.apply_inverse(q, false);
  inverted.apply(q, false);
  EXPECT_NEAR(q.x, 1, 1e-6);
  EXPECT_NEAR(q.y, 0, 1e-6);

  // Rounding takes halves up.
  AffineTransform half;
  // With rounding, (1, 0) becomes (2.5, −3.5) and rounds to (3, −3): both halves go towards +∞,
  // not away from zero.
  half.translate(1.5f, -3.5f);
  Point r(1, 0);
  half.apply(r, true);
  EXPECT_EQ(r, Point(3, -3));
  // The identity leaves a point as it is, rounding or not.
  AffineTransform identity;
  Point s(0.5f, 0.5f);
  identity.apply(s, true);
  EXPECT_EQ(s, Point(0.5f, 0.5f));

  float old_tx = 0, old_ty = 0;
  // The old translation goes to the out parameters before the move by (1, 1), so set_translation
  // can put 1.5, −3.5 back afterwards.
  half.save_and_translate(old_tx, old_ty, 1, 1);
  EXPECT_EQ(old_tx, 1.5f);
  EXPECT_EQ(old_ty, -3.5f);
  EXPECT_EQ(half.get_tx(), 2.5f);
  half.set_translation(old_tx, old_ty);
  EXPECT_EQ(half.get_tx(), 1.5f);
  half.set_identity();
  EXPECT_TRUE(half.is_identity());
  EXPECT_EQ(half.get_tx(), 0);
}

TEST(AffineTransform, RectanglesMapToBoundingBoxes) {
  AffineTransform t;
  t.translate(10, 0);
  // The corners of (0, 0, 4, 2) go through (x, y) → (10 − y, x), giving (10, 0), (10, 4), (8, 4)
  // and (8, 0), whose box spans x 8 to 10 and y 0 to 4.
  t.rotate(0.25f);
  Rect r(0, 0, 4, 2);
  t.apply(r);
  EXPECT_EQ(r, Rect(8, 0, 2, 4));

  AffineTransform s;
  s.scale(-1, 2);
  Rect flipped(1, 1, 3, 3);
  // x from 1 to 4 becomes −4 to −1, and y from 1 to 4 becomes 2 to 8, so the negative scale still
  // yields a positive width.
  s.apply(flipped);
  EXPECT_EQ(flipped, Rect(-4, 2, 3, 6));
  s.apply_inverse(flipped, false);
  EXPECT_EQ(flipped, Rect(1, 1, 3, 3));

  AffineTransform turned;
  turned.rotate(0.125f);
  Rect box(0, 0, 1, 1);
  // Turning a unit square by an eighth gives a diamond whose bounding box is √2 on each side.
  turned.apply_inverse(box, false);
  EXPECT_NEAR(box.w, std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(box.h, std::sqrt(2.0), 1e-5);
}

TEST(Quad, FlagsWithinAHundredthOfAPixel) {
  // A corner off by 0.009 still counts, but 0.02 does not. Shifting p1 and p2 together keeps
  // opposite edges equal, so the result stays a parallelogram. Moving p3 alone breaks both flags.
  const struct {
    Point p0, p1, p2, p3;
    bool rect, parallelogram;
  } cases[] = {
      {{0, 0}, {10, 0}, {10, 5}, {0, 5}, true, true},
      {{0, 0}, {10, 0.009f}, {10.009f, 5}, {0, 5}, true, true},
      {{0, 0}, {0, 10}, {-5, 10}, {-5, 0}, true, true},            // a quarter-turned rectangle
      {{0, 0}, {10, 0.02f}, {10, 5.02f}, {0, 5}, false, true},     // sheared
      {{0, 0}, {10, 0}, {12, 5}, {2, 5}, false, true},             // parallelogram
      {{0, 0}, {10, 0}, {10, 5}, {0.02f, 5}, false, false},
      {{0, 0}, {10, 0}, {8, 5}, {2, 5}, false, false},             // trapezoid
  };
  for (const auto& c : cases) {
    Quad q(c.p0, c.p1, c.p2, c.p3);
    EXPECT_EQ(q.is_rect(), c.rect) << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y;
    EXPECT_EQ(q.is_parallelogram(), c.parallelogram) << c.p2.x << "," << c.p2.y;
  }
  // A quad built from Rect(1, 2, 3, 4) has p2 at the far corner (1+3, 2+4).
  const Quad from_rect(Rect(1, 2, 3, 4));
  EXPECT_TRUE(from_rect.is_rect());
  EXPECT_EQ(from_rect.p2, Point(4, 6));
  EXPECT_EQ(from_rect.get_bounding_box(), Rect(1, 2, 3, 4));
  const Quad trapezoid(Point(0, 0), Point(10, 0), Point(8, 5), Point(-2, 6));
  EXPECT_EQ(trapezoid.get_bounding_box(), Rect(-2, 0, 12, 6));
  Point o, u, v;
  // p0 is the origin here, so v = (−2, 6) is both the fourth corner and the edge from p0 to it.
  trapezoid.get_parallelogram(o, u, v);
  EXPECT_EQ(v, Point(-2, 6));

  // Mapping recomputes the flags from the new corners.
  AffineTransform shear;
  // rotate(0.1) turns the square by 36°. The result is still a parallelogram but not a rect, so
  // is_rect needs axis-aligned edges, as the quarter-turned case above also shows.
  shear.rotate(0.1f);
  Quad q(Rect(0, 0, 10, 10));
  shear.apply(q, false);
  EXPECT_FALSE(q.is_rect());
  EXPECT_TRUE(q.is_parallelogram());
  // The inverse with rounding removes the float error. The flags, recomputed from the new corners,
  // make it a rect again with p2 exactly at (10, 10).
  shear.apply_inverse(q, true);
  EXPECT_TRUE(q.is_rect());
  EXPECT_EQ(q.p2, Point(10, 10));
}
