// Multi-precision integers and floats, and the digit generator, on the
// values where their rules matter.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuv/math/FloatMultiPrecPrint.h"

using Int = nuv::math::IntMultiPrec<4>;
using Float = nuv::math::FloatMultiPrec<4>;
using DigitGen = nuv::math::FloatMultiPrecPrint<4>;

namespace {

// Builds a Float from a double through from_dbl, which throws std::runtime_error for NaN and for
// both infinities.
Float from(double v) {
  Float f;
  f.from_dbl(v);
  return f;
}

// Holds the generated digits in order and the exponent k, so that the value read is 0.d1d2...
// times radix^k; for 123.456 that is 0.123456 times 10^3.
struct Digits {
  std::vector<int> digits;
  int k = 0;
};

// Each digit is read before is_done is asked, so the last digit is kept. next_digit is only called
// while digits remain, because stepping past the end yields index -1 and digit 0.
Digits digits_of(double v, int radix = 10) {
  DigitGen gen;
  gen.init(v, radix);
  gen.start();
  Digits d;
  for (;;) {
    d.digits.push_back(gen.get_digit());
    if (gen.is_done()) break;
    gen.next_digit();
  }
  d.k = gen.get_k();
  return d;
}

}  // namespace

TEST(IntMultiPrec, limbs_shifts_and_signed_arithmetic) {
  Int a;
  // The sign is held apart from the magnitude: -(2^62) reports top bit 62, and negating +2^62
  // gives an equal value.
  a.set(std::int64_t(-1) << 62);
  EXPECT_TRUE(a.is_neg());
  EXPECT_EQ(a.get_top_index(), 62);
  Int b;
  b.set(std::uint64_t(1) << 62);
  EXPECT_TRUE(a != b);
  b.negate();
  EXPECT_TRUE(a == b);

  // Zero of either sign compares equal.
  Int z1, z2;
  z2.set_neg(true);
  EXPECT_TRUE(z1 == z2);

  // Subtracting the larger magnitude flips the sign.
  Int x, y;
  x.set(std::int64_t(5));
  y.set(std::int64_t(12));
  x.sub(y);
  Int want;
  want.set(std::int64_t(-7));
  EXPECT_TRUE(x == want);

  // Carries cross limb boundaries; bits beyond 112 are dropped.
  Int m;
  // Sixty-four ones placed at bit 60 would reach bit 123. Only bits 0 to 111 are kept (four 28-bit
  // limbs), so the top index stays 111.
  m.set_shifted(0xFFFFFFFFFFFFFFFFull, 60);
  EXPECT_EQ(m.get_top_index(), 111);
  m.set_shifted(0xFFFFFFFFFFFFFFFFull, 80);
  EXPECT_EQ(m.get_top_index(), 111);
  EXPECT_TRUE(m.test_bit(80));
  EXPECT_FALSE(m.test_bit(79));

  // Right shift rounds half up when asked.
  Int r;
  r.set(std::uint64_t(0b1011));
  // 11 >> 1 is 5.5, which rounds up to 6 (0b110). Without rounding, 11 >> 2 = 2.75 truncates to 2.
  r.shift_right(1, true);
  EXPECT_EQ(r.get_limb(0), 0b110u);
  r.set(std::uint64_t(0b1011));
  r.shift_right(2, false);
  EXPECT_EQ(r.get_limb(0), 0b10u);

  // The mask covers bits 26 to 29. With 28-bit limbs, bits 26 and 27 fall in limb 0 (0x0C000000)
  // and bits 28 and 29 in limb 1 (0x3).
  const Int mask = Int::mask(26, 30);
  EXPECT_EQ(mask.get_limb(0), 0x0C000000u);
  EXPECT_EQ(mask.get_limb(1), 0x3u);
}

TEST(FloatMultiPrec, double_round_trip_and_special_values) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    // Raw bit patterns cover subnormals and every exponent. -0.0 is expected back as +0.0.
    const double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(from(v).to_dbl()), std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)) << v;
  }
  for (double v : {DBL_MIN, DBL_MAX, DBL_TRUE_MIN, 2.2250738585072009e-308, -DBL_TRUE_MIN, 1.0, -0.5}) {
    EXPECT_EQ(from(v).to_dbl(), v);
  }
  const Float neg_zero = from(-0.0);
  EXPECT_TRUE(neg_zero.is_zero());
  EXPECT_TRUE(neg_zero.is_neg());
  EXPECT_FALSE(std::signbit(neg_zero.to_dbl()));

  for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    try {
      from(bad);
      ADD_FAILURE() << "no exception for " << bad;
    } catch (const std::runtime_error& e) {
      // Infinities report the same message as NaN.
      EXPECT_STREQ(e.what(), "nuv::math::FloatMultiPrec::from_dbl(): provided data is NaN");
    }
  }
  // Division by zero meets the infinite reciprocal.
  Float one(1);
  // Float() is zero.
  EXPECT_THROW(one.div(Float()), std::runtime_error);
}

TEST(FloatMultiPrec, to_dbl_rounding_and_range) {
  // Half up at 53 bits, carry into the exponent.
  Float f(1);
  Float tiny(1);
  tiny.mul_pow2(-53);
  // A round-half-to-even reader would give 1.0 here. Rounding half up gives 1 + 2^-52.
  f.add(tiny);  // 1 + 2^-53, halfway
  EXPECT_EQ(f.to_dbl(), 1.0 + DBL_EPSILON);
  Float big(1);
  big.mul_pow2(1024);
  EXPECT_EQ(big.to_dbl(), HUGE_VAL);
  big.negate();
  EXPECT_EQ(big.to_dbl(), -HUGE_VAL);
  Float sub(1);
  // 2^-1075 is exactly half of DBL_TRUE_MIN (2^-1074). After the next step, 2^-1076 is a quarter
  // and rounds to zero.
  sub.mul_pow2(-1075);  // half the smallest subnormal rounds up
  EXPECT_EQ(sub.to_dbl(), DBL_TRUE_MIN);
  sub.mul_pow2(-1);
  EXPECT_EQ(sub.to_dbl(), 0.0);
  Float under(1);
  // One step is about 39.3 million limbs of exponent and stays in range. The second step reaches
  // about 78.6 million limbs, which is past the bound.
  under.mul_pow2(-1100000000);
  EXPECT_FALSE(under.is_zero());
  under.mul_pow2(-1100000000);  // below 2^(28 * -76695843)
  EXPECT_TRUE(under.is_zero());
}

TEST(FloatMultiPrec, arithmetic) {
  // Exponents four limbs apart: the smaller operand is ignored.
  Float a(1);
  Float b(1);
  // 2^-112 sits exactly four 28-bit limbs below 1.
  b.mul_pow2(-28 * 4);
  Float s(a);
  s.add(b);
  EXPECT_TRUE(s.is_equal(a));
  b.mul_pow2(28);  // three limbs apart: it counts
  s = a;
  s.add(b);
  EXPECT_TRUE(a.is_less(s));
  // Addition is checked in both operand orders.
  s = b;
  s.add(a);
  EXPECT_TRUE(a.is_less(s));

  Float x = from(0.1);
  Float ten(10);
  x.mul(ten);
  EXPECT_EQ(x.to_dbl(), 1.0);
  Float third(1);
  third.div(Float(3));
  EXPECT_EQ(third.to_dbl(), 1.0 / 3);
  Float p(10);
  p.pow(22);
  EXPECT_EQ(p.to_dbl(), 1e22);
  p.set(10);
  p.pow(-5);
  EXPECT_EQ(p.to_dbl(), 1e-5);
  Float q = from(-7.5);
  q.mul_pow2(-3);
  EXPECT_EQ(q.to_dbl(), -7.5 / 8);

  struct Round {
    double in, floor, ceil;
  };
  // 1e20 + 16384 is already an integer, so floor and ceil keep it unchanged. -1e-300 floors to -1.
  for (const Round& r : {Round{-0.5, -1, -0.0}, Round{0.5, 0, 1}, Round{-2.0, -2, -2}, Round{-1.5, -2, -1},
                         Round{2.75, 2, 3}, Round{1e20 + 16384, 1e20 + 16384, 1e20 + 16384}, Round{-1e-300, -1, -0.0}}) {
    Float f = from(r.in);
    f.floor();
    EXPECT_EQ(f.to_dbl(), r.floor) << "floor " << r.in;
    Float c = from(r.in);
    c.ceil();
    EXPECT_EQ(c.to_dbl(), r.ceil) << "ceil " << r.in;
  }

  Float l(8);
  l.log2();
  EXPECT_EQ(l.to_dbl(), 3.0);
  l = from(10.0);
  l.log2();
  EXPECT_EQ(l.to_dbl(), std::log2(10.0));
  l = from(1e-300);
  l.log2();
  EXPECT_NEAR(l.to_dbl(), std::log2(1e-300), 1e-12);
}

TEST(FloatMultiPrecPrint, digits_and_k) {
  struct Want {
    double v;
    std::vector<int> digits;
    int k;
  };
  const std::vector<Want> table = {
    {0.1, {1}, 0},
    {1.0, {1}, 1},
    {5e-324, {5}, -323},
    {123.456, {1, 2, 3, 4, 5, 6}, 3},
    {9007199254740994.0, {9, 0, 0, 7, 1, 9, 9, 2, 5, 4, 7, 4, 0, 9, 9, 4}, 16},
    {0.3, {3}, 0},
    {1e22, {1}, 23},
    {DBL_MAX, {1, 7, 9, 7, 6, 9, 3, 1, 3, 4, 8, 6, 2, 3, 1, 5, 7}, 309},
  };
  for (const Want& w : table) {
    const Digits d = digits_of(w.v);
    EXPECT_EQ(d.digits, w.digits) << w.v;
    EXPECT_EQ(d.k, w.k) << w.v;
  }

  // After the last digit, index -1 and zeros.
  DigitGen gen;
  gen.init(0.1, 10);
  gen.start();
  EXPECT_TRUE(gen.is_done());
  // After start, a one-digit result shows index 1 and is already done.
  EXPECT_EQ(gen.get_index(), 1);
  gen.next_digit();
  EXPECT_EQ(gen.get_index(), -1);
  EXPECT_EQ(gen.get_digit(), 0);

  // Other radices: the exact digits of a dyadic value.
  const Digits b = digits_of(0.375, 2);
  EXPECT_EQ(b.digits, (std::vector<int>{1, 1}));
  EXPECT_EQ(b.k, -1);
  // 255.5 is FF.8 in hex, which is 0.FF8 times 16^2.
  const Digits h = digits_of(255.5, 16);
  EXPECT_EQ(h.digits, (std::vector<int>{15, 15, 8}));
  EXPECT_EQ(h.k, 2);
  // One half never terminates in radix 3, so many digits are needed before the value reads back.
  const Digits t = digits_of(0.5, 3);  // 0.1111... in radix 3, shortest that reads back
  EXPECT_EQ(t.k, 0);
  EXPECT_GE(t.digits.size(), 33u);
}
