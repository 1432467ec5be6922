// Shortest digits of doubles: every printed string reads back as its double,
// and every difference from std::to_chars' shortest form is accounted for.
//
// The digit generator and std::to_chars differ by design in three ways,
// each checked here in exact arithmetic:
// - boundary: a candidate lying exactly on a rounding boundary (halfway to a
//   neighbour) is refused, because a reader rounding halves up (as the
//   library's own to_dbl does) would take it for the neighbour; to_chars
//   accepts it when round-half-to-even reads it back. Our string is longer.
// - tie: when the two candidates of the last digit are equally near, ours
//   takes the upper one, to_chars the even one.
// - precision: 85 to 112 working bits decide the nearer candidate or the
//   boundary test only up to a margin: candidates within 2^-(t+19) of a
//   boundary (t = 53 significant bits) are refused, and candidates whose
//   distances to the double differ by less than 2^-80 of it may be swapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "nuv/math/FloatMultiPrecPrint.h"
#include "nuv/txt/out/PrintNa.h"

using nuv::txt::out::PrintNa;

namespace {

// Ten million random doubles in a release build, in shards that ctest can
// run side by side; far fewer under sanitizers.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr long NBR_RANDOM = 300000;
#else
constexpr long NBR_RANDOM = 10000000;
#endif
constexpr int NBR_SHARDS = 4;

// Unsigned integer of any size, little-endian 32-bit words: enough for exact
// comparisons of doubles and decimal strings.
class Big {
public:
  explicit Big(std::uint64_t v = 0) {
    while (v != 0) {
      _w.push_back(std::uint32_t(v));
      v >>= 32;
    }
  }

  void mul_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& w : _w) {
      const std::uint64_t p = std::uint64_t(w) * m + carry;
      w = std::uint32_t(p);
      carry = p >> 32;
    }
    if (carry != 0) _w.push_back(std::uint32_t(carry));
  }

  void shift_left(int n) {
    if (_w.empty()) return;
    _w.insert(_w.begin(), std::size_t(n / 32), 0u);
    const int r = n % 32;
    if (r == 0) return;
    std::uint32_t carry = 0;
    for (std::uint32_t& w : _w) {
      const std::uint32_t next = w >> (32 - r);
      w = (w << r) | carry;
      carry = next;
    }
    if (carry != 0) _w.push_back(carry);
  }

  friend int compare(const Big& a, const Big& b) {
    if (a._w.size() != b._w.size()) return a._w.size() < b._w.size() ? -1 : 1;
    for (std::size_t i = a._w.size(); i-- > 0;) {
      if (a._w[i] != b._w[i]) return a._w[i] < b._w[i] ? -1 : 1;
    }
    return 0;
  }

  // |a - b|
  friend Big distance(const Big& a, const Big& b) {
    const bool swap = compare(a, b) < 0;
    const Big& hi = swap ? b : a;
    const Big& lo = swap ? a : b;
    Big r = hi;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r._w.size(); ++i) {
      std::int64_t d = std::int64_t(r._w[i]) - (i < lo._w.size() ? lo._w[i] : 0) - borrow;
      borrow = d < 0;
      r._w[i] = std::uint32_t(d + (borrow << 32));
    }
    while (!r._w.empty() && r._w.back() == 0) r._w.pop_back();
    return r;
  }

private:
  std::vector<std::uint32_t> _w;
};

// An exact value n * 2^p2 * 5^p5.
struct Exact {
  std::uint64_t n;
  int p2;
  int p5;
};

// Brings values to one integer scale, so they can be compared and subtracted.
std::vector<Big> common_scale(const std::vector<Exact>& vals) {
  int min2 = 0, min5 = 0;
  for (const Exact& e : vals) {
    min2 = std::min(min2, e.p2);
    min5 = std::min(min5, e.p5);
  }
  std::vector<Big> out;
  for (const Exact& e : vals) {
    Big b(e.n);
    for (int i = 0; i < e.p5 - min5; ++i) b.mul_small(5);
    b.shift_left(e.p2 - min2);
    out.push_back(b);
  }
  return out;
}

// A decimal digit string and the power of ten of its last digit.
struct Decimal {
  char digits[40] = {};  // no leading or trailing zeros
  int nbr_digits = 0;
  int last_pow = 0;

  Exact exact() const {
    std::uint64_t n = 0;
    for (int i = 0; i < nbr_digits; ++i) n = n * 10 + std::uint64_t(digits[i] - '0');
    return {n, last_pow, last_pow};
  }
  bool operator==(const Decimal& o) const {
    return nbr_digits == o.nbr_digits && last_pow == o.last_pow && std::memcmp(digits, o.digits, nbr_digits) == 0;
  }
  std::string text() const { return std::string(digits, nbr_digits) + "e" + std::to_string(last_pow); }
};

// Parses "d.ddde[-+]x" (either printer's exponent form).
Decimal parse_sci(const char* s) {
  Decimal d;
  const char* p = s;
  int nbr_frac = -1;
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p == '.') {
      nbr_frac = 0;
    } else if (d.nbr_digits < 39) {
      d.digits[d.nbr_digits++] = *p;
      if (nbr_frac >= 0) ++nbr_frac;
    }
  }
  int exp = 0;
  if (*p == 'e') std::from_chars(p + 1 + (p[1] == '+'), p + std::strlen(p), exp);
  d.last_pow = exp - (nbr_frac > 0 ? nbr_frac : 0);
  while (d.nbr_digits > 1 && d.digits[d.nbr_digits - 1] == '0') {
    --d.nbr_digits;
    ++d.last_pow;
  }
  return d;
}

enum Verdict { SAME, BOUNDARY, TIE, PRECISION, UNEXPLAINED, COUNT };
const char* const VERDICT_NAMES[] = {"same", "boundary", "tie", "precision", "unexplained"};

struct Tally {
  long counts[COUNT] = {};
  long nbr = 0;
  std::vector<std::string> samples;  // a few of each kind

  void add(Verdict v, double val, const Decimal& ours, const Decimal& ref) {
    ++counts[v];
    ++nbr;
    if (v != SAME && counts[v] <= 3) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s: %.17g ours %s to_chars %s", VERDICT_NAMES[v], val,
                    ours.text().c_str(), ref.text().c_str());
      samples.push_back(buf);
    }
  }

  void report(const char* what) const {
    std::cout << what << ": " << nbr << " doubles";
    for (int v = 0; v < COUNT; ++v) std::cout << ", " << VERDICT_NAMES[v] << " " << counts[v];
    std::cout << "\n";
    for (const std::string& s : samples) std::cout << "  " << s << "\n";
  }
};

// Explains, in exact arithmetic, why our digits differ from to_chars'.
Verdict explain(double val, const Decimal& ours, const Decimal& ref) {
  if (ours == ref) return SAME;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
  const int biased = int((bits >> 52) & 0x7FF);
  const std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
  const std::uint64_t m = biased ? frac | (std::uint64_t(1) << 52) : frac;
  const int e = biased ? biased - 1075 : -1074;
  const bool narrow = frac == 0 && biased > 1;
  // v, its boundaries, our string, to_chars' string.
  const std::vector<Big> x = common_scale({{4 * m, e - 2, 0},
                                           {4 * m - (narrow ? 1 : 2), e - 2, 0},
                                           {4 * m + 2, e - 2, 0},
                                           ours.exact(),
                                           ref.exact()});
  const Big &v = x[0], &lower = x[1], &upper = x[2], &o = x[3], &r = x[4];
  if (!(compare(lower, o) < 0 && compare(o, upper) < 0)) return UNEXPLAINED;
  const bool ref_on_boundary = compare(r, lower) == 0 || compare(r, upper) == 0;
  // Within 2^-(53 + 19) of the double's magnitude from a boundary.
  const auto near = [&](const Big& a, const Big& b) {
    Big d = distance(a, b);
    d.shift_left(53 + 19);
    return compare(d, v) <= 0;
  };
  const bool ref_near_boundary = near(r, lower) || near(r, upper);

  if (ours.nbr_digits > ref.nbr_digits) {
    if (ref_on_boundary) return BOUNDARY;
    if (ref_near_boundary) return PRECISION;
    return UNEXPLAINED;
  }
  if (ours.nbr_digits < ref.nbr_digits || ours.last_pow != ref.last_pow) return UNEXPLAINED;
  const Big d_ours = distance(o, v);
  const Big d_ref = distance(r, v);
  const int c = compare(d_ours, d_ref);
  if (c == 0) return compare(r, o) < 0 ? TIE : UNEXPLAINED;
  if (c < 0) return UNEXPLAINED;  // to_chars always takes the nearer one
  if (ref_on_boundary) return BOUNDARY;
  Big gap = distance(d_ours, d_ref);
  gap.shift_left(80);
  if (ref_near_boundary || compare(gap, v) <= 0) return PRECISION;
  return UNEXPLAINED;
}

// Checks one double: printed through the formatter (exponent form, the
// digits cut, never rounded), read back, and compared with to_chars.
class Checker {
public:
  Tally tally;
  long nbr_unread = 0;
  std::vector<std::string> unread_samples;

  Decimal check(double val) {
    _printer.print("%1etp40%").arg(val);
    double back = 0;
    const auto res = std::from_chars(_buf, _buf + _printer.get_length(), back);
    if (res.ec != std::errc() || std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(val)) {
      if (nbr_unread++ < 10) unread_samples.push_back(std::string(_buf));
    }
    char ref_buf[64];
    const auto ref_end = std::to_chars(ref_buf, ref_buf + sizeof ref_buf - 1, std::fabs(val), std::chars_format::scientific).ptr;
    *ref_end = '\0';
    const Decimal ours = parse_sci(_buf[0] == '-' ? _buf + 1 : _buf);
    const Decimal ref = parse_sci(ref_buf);
    if (ours == ref) {
      ++tally.counts[SAME];
      ++tally.nbr;
    } else {
      tally.add(explain(std::fabs(val), ours, ref), val, ours, ref);
    }
    return ours;
  }

  void expect_all_explained(const char* what) {
    tally.report(what);
    EXPECT_EQ(nbr_unread, 0) << (unread_samples.empty() ? "" : unread_samples[0]);
    EXPECT_EQ(tally.counts[UNEXPLAINED], 0);
  }

private:
  char _buf[128];
  PrintNa _printer{_buf, 127};
};

std::string sci(const Decimal& d) { return d.text(); }

}  // namespace

TEST(ShortestDigits, edge_values) {
  Checker chk;
  struct Want {
    double v;
    const char* text;  // digits, then the power of ten of the last one
  };
  const Want table[] = {
    {5e-324, "5e-324"},
    {2.2250738585072009e-308, "2225073858507201e-323"},  // largest subnormal
    {DBL_MIN, "22250738585072014e-324"},
    {DBL_MAX, "17976931348623157e292"},
    {0.1, "1e-1"},
    {1.0 / 3, "3333333333333333e-16"},
    {2.0 / 3, "6666666666666666e-16"},
    {1.0, "1e0"},
    {9007199254740992.0, "9007199254740992e0"},
    {9007199254740994.0, "9007199254740994e0"},
    {1e22, "1e22"},
    {1.0000000000000001e23, "10000000000000001e7"},  // the double above 10^23
    {9.999999999999999e22, "9999999999999999e7"},    // below it: 10^23 is its upper boundary
    {0.3, "3e-1"},
    {123.456, "123456e-3"},
  };
  for (const Want& w : table) EXPECT_EQ(sci(chk.check(w.v)), w.text) << w.v;

  // Every power of two, subnormal and normal; the subnormals' neighbours.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    chk.check(p);
    chk.check(std::nextafter(p, 0.0));
    chk.check(std::nextafter(p, HUGE_VAL));
  }
  for (std::uint64_t f = 1; f < 5000; ++f) chk.check(std::bit_cast<double>(f));
  for (std::uint64_t f = (std::uint64_t(1) << 52) - 5000; f < (std::uint64_t(1) << 52) + 5000; ++f) {
    chk.check(std::bit_cast<double>(f));
  }
  // Negative values print the same digits after the sign.
  EXPECT_EQ(sci(chk.check(-0.1)), "1e-1");
  chk.expect_all_explained("edge values");
}

class ShortestDigitsRandom : public testing::TestWithParam<int> {};

TEST_P(ShortestDigitsRandom, random_doubles_against_to_chars) {
  Checker chk;
  std::mt19937_64 rng(20240611 + GetParam());
  long nbr = 0;
  while (nbr < NBR_RANDOM / NBR_SHARDS) {
    const double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v) || v == 0.0) continue;
    chk.check(v);
    ++nbr;
  }
  chk.expect_all_explained("random bit patterns");
}

INSTANTIATE_TEST_SUITE_P(Shards, ShortestDigitsRandom, testing::Range(0, NBR_SHARDS),
                         [](const testing::TestParamInfo<int>& info) { return "Shard" + std::to_string(info.param); });

TEST(ShortestDigits, doubles_read_from_short_decimals) {
  // Values written by people: few digits, any exponent. Ties and boundaries
  // are much more likely here than among random bit patterns.
  Checker chk;
  std::mt19937_64 rng(99);
  for (long i = 0; i < NBR_RANDOM / 10; ++i) {
    char text[64];
    const int nbr_digits = 1 + int(rng() % 17);
    std::uint64_t mant = rng() % 100000000000000000ull;
    for (int j = nbr_digits; j < 17; ++j) mant /= 10;
    const int exp = int(rng() % 640) - 330;
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mant), exp);
    double v = 0;
    std::from_chars(text, text + std::strlen(text), v);
    if (!std::isfinite(v) || v == 0.0) continue;
    chk.check(v);
  }
  chk.expect_all_explained("short decimals");
}

TEST(ShortestDigits, powers_of_two_radices) {
  // In radix 2 and 16 the digits are exact: the shortest string is the
  // double's own expansion with its trailing zeros dropped.
  std::mt19937_64 rng(5);
  for (int radix : {2, 16}) {
    const int bits_per_digit = radix == 2 ? 1 : 4;
    for (long i = 0; i < NBR_RANDOM / 20; ++i) {
      double v = std::fabs(std::bit_cast<double>(rng()));
      if (i < 3000) v = std::bit_cast<double>(std::uint64_t(i + 1));  // subnormals
      if (!std::isfinite(v) || v == 0.0) continue;
      nuv::math::FloatMultiPrecPrint<4> gen;
      gen.init(v, radix);
      gen.start();
      std::uint64_t mant = 0;
      int nbr = 0;
      int last = 0;
      for (;;) {
        last = gen.get_digit();
        mant = mant * std::uint64_t(radix) + std::uint64_t(last);
        ++nbr;
        if (gen.is_done()) break;
        gen.next_digit();
      }
      ASSERT_NE(last, 0) << v << " radix " << radix;
      ASSERT_LE(nbr, 64 / bits_per_digit);
      char hex[64];
      const int exp2 = (gen.get_k() - nbr) * bits_per_digit;
      std::snprintf(hex, sizeof hex, "%llxp%d", static_cast<unsigned long long>(mant), exp2);
      double back = 0;
      std::from_chars(hex, hex + std::strlen(hex), back, std::chars_format::hex);
      ASSERT_EQ(back, v) << hex << " radix " << radix;
      ASSERT_EQ(std::ldexp(double(mant), exp2), v) << "not exact: " << hex;
    }
  }
}
