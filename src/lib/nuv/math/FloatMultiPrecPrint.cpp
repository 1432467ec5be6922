#include "nuv/math/FloatMultiPrecPrint.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace nuv::math {

namespace {

constexpr int POW10_MIN = -360;
constexpr int POW10_MAX = 340;

// Powers of ten over the whole range a double's digits need, each computed
// once by repeated squaring.
template <int NL>
const FloatMultiPrec<NL>& pow10_entry(int e) {
  struct Table {
    FloatMultiPrec<NL> arr[POW10_MAX - POW10_MIN + 1];
    Table() {
      for (int i = POW10_MIN; i <= POW10_MAX; ++i) {
        FloatMultiPrec<NL>& p = arr[i - POW10_MIN];
        p.set(10);
        p.pow(i);
      }
    }
  };
  static const Table table;
  return table.arr[e - POW10_MIN];
}

int log2_of_power_of_two(int radix) {
  return (radix > 0 && (radix & (radix - 1)) == 0) ? std::countr_zero(unsigned(radix)) : 0;
}

// Extra tolerance on the margins of the quick test before a candidate is
// checked in full: the quick test must never skip a digit at which a
// candidate can lie inside the interval.
constexpr double MARGIN_SLACK = 1.0 + 1.0 / (1 << 30);
// Bound of the error of R right after set-up (and of reading it as a double
// from its top limbs), far above the actual one (below 2^-80).
const double REM_ERR_START = std::ldexp(1.0, -75);

constexpr int MAX_NBR_DIGITS = 200;

// The value of the top limb's lowest bit in a number in fraction form.
const double TOP_LIMB_UNIT = std::ldexp(1.0, -IntMultiPrec<4>::LIMB_BITS);

// Distances to the double closer than 2^-80 of it are taken as equal.
constexpr int TIE_TOLERANCE_BITS = 80;

// Powers of ten for the quick placement of a candidate: 10^q is about
// (hi * 2^64 + lo) * 2^exp2 with the top bit of hi set. Each entry comes
// from its neighbour by one multiplication or division by ten, cut to 128
// bits: the errors add up to a few hundred units of the last bit at the
// ends of the table, 2^-119 of the power, far below anything the placement
// resolves.
using u128 = unsigned __int128;
using i128 = __int128;

struct Pow10Entry {
  std::uint64_t hi;
  std::uint64_t lo;
  int exp2;
};

constexpr int POW10_Q_MIN = -344;
constexpr int POW10_Q_MAX = 310;

const Pow10Entry& pow10_q(int q) {
  struct Table {
    Pow10Entry arr[POW10_Q_MAX - POW10_Q_MIN + 1];
    Table() {
      const std::uint64_t top = std::uint64_t(1) << 63;
      u128 m = u128(top) << 64;  // 1 = 2^127 * 2^-127
      int exp2 = -127;
      arr[-POW10_Q_MIN] = {top, 0, exp2};
      for (int q = 1; q <= POW10_Q_MAX; ++q) {
        // m * 10 = sum_hi * 2^64 + the low word of lo_part: 131 or 132
        // bits, shifted down to 128.
        const u128 lo_part = u128(std::uint64_t(m)) * 10;
        const u128 sum_hi = (m >> 64) * 10 + (lo_part >> 64);
        const int shift = sum_hi >= (u128(1) << 67) ? 4 : 3;
        m = (sum_hi << (64 - shift)) | (u128(std::uint64_t(lo_part)) >> shift);
        exp2 += shift;
        arr[q - POW10_Q_MIN] = {std::uint64_t(m >> 64), std::uint64_t(m), exp2};
      }
      m = u128(top) << 64;
      exp2 = -127;
      for (int q = -1; q >= POW10_Q_MIN; --q) {
        // m / 10 with three or four more bits in front, by long division of
        // the 132-bit m * 2^shift by ten, so the quotient fills 128 bits.
        const int shift = m >= u128(10) << 124 ? 3 : 4;
        const std::uint64_t w2 = std::uint64_t(m >> (128 - shift));
        const std::uint64_t w1 = std::uint64_t(m >> (64 - shift));
        const std::uint64_t w0 = std::uint64_t(m << shift);
        u128 rem = w2 % 10;
        const u128 n1 = (rem << 64) | w1;
        const std::uint64_t q1 = std::uint64_t(n1 / 10);
        rem = n1 % 10;
        const u128 n0 = (rem << 64) | w0;
        const std::uint64_t q0 = std::uint64_t(n0 / 10);
        m = (u128(q1) << 64) | q0;
        exp2 -= shift;
        arr[q - POW10_Q_MIN] = {std::uint64_t(m >> 64), std::uint64_t(m), exp2};
      }
    }
  };
  static const Table table;
  return table.arr[q - POW10_Q_MIN];
}

// Room kept, in units of 2^-64 of the double's gap, between a placed
// candidate and the places where the exact test could decide otherwise: a
// boundary (which the exact test blurs by rounding candidates to t + 20
// bits, at most 2^-20 gap) and the middle between two candidates (which it
// blurs by its tie tolerance of 2^-80 of the value, at most 2^-27 gap). The
// placement itself errs by less than 2^-60 gap.
constexpr std::uint64_t QUICK_MARGIN = std::uint64_t(1) << (64 - 16);

constexpr std::uint64_t POW10_U64[] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull,
                                       10000000000000000ull,
                                       100000000000000000ull,
                                       1000000000000000000ull,
                                       10000000000000000000ull};

// Decimal places of c (at least 1).
int count_decimal_digits(std::uint64_t c) {
  const int guess = ((64 - std::countl_zero(c | 1)) * 1233) >> 12;  // log10(2) ~ 1233 / 4096
  return guess + int(c >= POW10_U64[guess]);
}

// Four plus four decimal digits (the lanes of q, each below 10^4), one per
// byte, the leading one in the lowest byte: pairs, then single digits, split
// side by side.
inline std::uint64_t digit_bytes_of_quarters(std::uint64_t q) {
  const std::uint64_t hundreds = ((q * 10486) >> 20) & 0x0000007F0000007Full;  // q / 100 below 10^4
  const std::uint64_t pairs = hundreds | ((q - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;  // q / 10 below 100
  return tens | ((pairs - tens * 10) << 8);
}

// Eight decimal digits of x (below 10^8), one per byte, the leading one in
// the lowest byte (first in memory).
inline std::uint64_t eight_digit_bytes(std::uint32_t x) {
  return digit_bytes_of_quarters(std::uint64_t(x / 10000) | (std::uint64_t(x % 10000) << 32));
}

// The shortest decimal that reads back as a double under round-half-even,
// the nearest such one, the even one of two equally near: c * 10^exp10,
// c without trailing zeros. The double's rounding interval and the value
// are scaled by a power of ten (from a table of 126-bit powers, each the
// exact power's leading 126 bits plus one unit) into fixed point with two
// fraction bits, rounded to odd so that no comparison below is lost; then
// the candidates one place shorter and at full length are tested against
// the interval, and the nearer full-length one taken when both lie inside.
struct ShortestDecimal {
  std::uint64_t c;
  int exp10;
};

constexpr int SD_K_MIN = -324;  // the decimal scales a double needs
constexpr int SD_K_MAX = 292;
constexpr std::uint64_t MASK_63 = (std::uint64_t(1) << 63) - 1;

// g = g1 * 2^63 + g0 = floor(10^-k * 2^(125 - f)) + 1 with f = floor(log2(10^-k)),
// so 2^125 <= g < 2^126. Sixteen bytes: the table fits the first-level cache
// better, and f is computed.
struct alignas(16) ScaleEntry {
  std::uint64_t g1;
  std::uint64_t g0;
};

// floor(e * log2(10)), exact for |e| up to 1000 and more.
int floor_log2_pow10(int e) { return int((std::int64_t(e) * 913124641741LL) >> 38); }

// Unsigned integer of a fixed number of 32-bit words, little-endian, for
// building the table once.
struct TableBig {
  static constexpr int WORDS = 48;  // 1536 bits
  std::uint32_t w[WORDS] = {};

  int bit_length() const {
    for (int i = WORDS - 1; i >= 0; --i) {
      if (w[i] != 0) return i * 32 + 32 - std::countl_zero(w[i]);
    }
    return 0;
  }
  void mul_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (std::uint32_t& x : w) {
      const std::uint64_t p = std::uint64_t(x) * m + carry;
      x = std::uint32_t(p);
      carry = p >> 32;
    }
  }
  void div_small(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (int i = WORDS - 1; i >= 0; --i) {
      const std::uint64_t cur = (rem << 32) | w[i];
      w[i] = std::uint32_t(cur / d);
      rem = cur % d;
    }
  }
  // The 126 bits from bit `low` up (bits below 0 read as zeros).
  u128 bits_from(int low) const {
    u128 r = 0;
    for (int b = 125; b >= 0; --b) {
      const int at = low + b;
      const bool bit = at >= 0 && ((w[at / 32] >> (at % 32)) & 1u) != 0;
      r = (r << 1) | u128(bit);
    }
    return r;
  }
};

const ScaleEntry& scale_entry(int k) {
  struct Table {
    ScaleEntry arr[SD_K_MAX - SD_K_MIN + 1];
    static void put(ScaleEntry& e, u128 g) {
      e.g1 = std::uint64_t(g >> 63);
      e.g0 = std::uint64_t(g) & MASK_63;
    }
    Table() {
      // k <= 0: 10^-k is an integer, its leading 126 bits rounded up.
      TableBig p;
      p.w[0] = 1;
      for (int k = 0; k >= SD_K_MIN; --k) {
        if (k < 0) p.mul_small(10);
        const int f = p.bit_length() - 1;
        put(arr[k - SD_K_MIN], p.bits_from(f - 125) + 1);
      }
      // k > 0: floor(2^N / 10^k) by exact divisions by ten, whose floors
      // compose; its leading 126 bits are those of 10^-k * 2^N, rounded up.
      constexpr int N = 1400;
      TableBig q;
      q.w[N / 32] = std::uint32_t(1) << (N % 32);
      for (int k = 1; k <= SD_K_MAX; ++k) {
        q.div_small(10);
        const int len = q.bit_length();
        put(arr[k - SD_K_MIN], q.bits_from(len - 126) + 1);
      }
    }
  };
  static const Table table;
  return table.arr[k - SD_K_MIN];
}

// floor(g * cp / 2^127), its lowest bit set when anything was cut (rounded
// to odd).
std::uint64_t scale_round_odd(const ScaleEntry& g, std::uint64_t cp) {
  const std::uint64_t x1 = std::uint64_t((u128(g.g0) * cp) >> 64);
  const u128 y = u128(g.g1) * cp;
  const std::uint64_t z = (std::uint64_t(y) >> 1) + x1;
  const std::uint64_t vbp = std::uint64_t(y >> 64) + (z >> 63);
  return vbp | (((z & MASK_63) + MASK_63) >> 63);
}

// Divides c by 10^Z when it is a multiple, choosing by a mask: how many
// zeros a value ends in is as random as the value.
template <std::uint64_t P, int Z>
std::uint64_t strip_zeros_step(std::uint64_t c, int& exp10) {
  const std::uint64_t q = c / P;
  const bool whole = q * P == c;
  const std::uint64_t mask = std::uint64_t(0) - std::uint64_t(whole);
  exp10 += Z & -int(whole);
  return (q & mask) | (c & ~mask);
}

// At most sixteen zeros (c below 10^17). Constant divisors throughout: a
// division by a table entry would be a real division, tens of cycles.
std::uint64_t strip_trailing_zeros(std::uint64_t c, int& exp10) {
  if (c % 10 != 0) return c;  // most doubles
  c /= 10;
  ++exp10;
  c = strip_zeros_step<100000000, 8>(c, exp10);
  c = strip_zeros_step<10000, 4>(c, exp10);
  c = strip_zeros_step<100, 2>(c, exp10);
  return strip_zeros_step<10, 1>(c, exp10);
}

ShortestDecimal shortest_decimal(double val) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
  const int biased = int((bits >> 52) & 0x7FF);
  const std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
  constexpr int Q_MIN = -1074;
  const std::uint64_t c = biased != 0 ? frac | (std::uint64_t(1) << 52) : frac;
  const int q = biased != 0 ? biased - 1075 : Q_MIN;
  // The smallest subnormals (below 100 units of their scale, 5e-322) have
  // too few bits for the scaled interval and digits too few for the test
  // one place shorter: left to the exact sequence, as c = 0.
  if (c < 21) return ShortestDecimal{0, 0};
  const std::uint64_t out = c & 1;  // an odd value excludes its boundaries
  const std::uint64_t cb = c << 2;
  const std::uint64_t cbr = cb + 2;
  std::uint64_t cbl;
  int k;
  if (c != (std::uint64_t(1) << 52) || q == Q_MIN) {
    cbl = cb - 2;
    k = int((std::int64_t(q) * 661971961083LL) >> 41);  // floor(q * log10(2))
  } else {
    // A power of two: the gap below is half the gap above.
    cbl = cb - 1;
    k = int((std::int64_t(q) * 661971961083LL - 274743187321LL) >> 41);  // floor(log10(3/4 * 2^q))
  }
  const ScaleEntry& g = scale_entry(k);
  const int h = q + floor_log2_pow10(-k) + 2;
  const std::uint64_t vb = scale_round_odd(g, cb << h);
  const std::uint64_t vbl = scale_round_odd(g, cbl << h);
  const std::uint64_t vbr = scale_round_odd(g, cbr << h);
  const std::uint64_t s = vb >> 2;
  if (s < 100) return ShortestDecimal{0, 0};
  // One place shorter (the interval is narrower than ten units, so at most
  // one candidate there lies inside): exactly one of the two inside decides.
  // Else at full length: exactly one inside, or the nearer, or the even one.
  // All tested and chosen without a branch: which one holds is as random
  // as the digits.
  const std::uint64_t sp = s / 10;
  const bool upin = vbl + out <= (sp * 10) << 2;
  const bool wpin = ((sp * 10 + 10) << 2) + out <= vbr;
  const std::uint64_t t = s + 1;
  const bool uin = vbl + out <= s << 2;
  const bool win = (t << 2) + out <= vbr;
  const std::int64_t cmp = std::int64_t(vb - ((s + t) << 1));
  const bool nearer_s = (cmp < 0) | ((cmp == 0) & ((s & 1) == 0));  // bit operations: no branches
  const bool take_s = (uin & (uin != win)) | (nearer_s & (uin == win));
  const bool shorter = upin != wpin;
  ShortestDecimal r{};
  r.exp10 = k + int(shorter);
  const std::uint64_t full = s + std::uint64_t(!take_s);
  const std::uint64_t one_shorter = sp + std::uint64_t(!upin);
  const std::uint64_t shorter_mask = std::uint64_t(0) - std::uint64_t(shorter);
  r.c = strip_trailing_zeros((one_shorter & shorter_mask) | (full & ~shorter_mask), r.exp10);
  return r;
}

}  // namespace

template <int NL>
typename FloatMultiPrecPrint<NL>::Float FloatMultiPrecPrint<NL>::power(int radix, int e) {
  if (radix == 10 && e >= POW10_MIN && e <= POW10_MAX) return pow10_entry<NL>(e);
  Float p(1);
  const int log2r = log2_of_power_of_two(radix);
  if (log2r > 0) {
    p.mul_pow2(e * log2r);
  } else {
    p.set(radix);
    p.pow(e);
  }
  return p;
}

template <int NL>
void FloatMultiPrecPrint<NL>::init(double val, int radix) {
  _radix = (radix >= 2 && radix <= 36) ? radix : 10;
  _digit = -1;
  _index = -1;
  _done_flag = false;

  const std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
  const int biased = int((bits >> 52) & 0x7FF);
  const std::uint64_t frac = bits & ((std::uint64_t(1) << 52) - 1);
  _nbr_sig_bits = (biased != 0) ? 53 : 64 - std::countl_zero(frac);
  _narrow_flag = frac == 0 && biased > 1;
  _fast_count = 0;
  const bool shortest_known = _radix == 10 && read_shortest(val);
  if (shortest_known && place_quick(val)) return;

  _v.from_dbl(val);
  _v.abs();

  // Half the gap to each neighbour. Below a power of two with a normal
  // exponent the neighbour is twice as near, so that half-gap is a quarter of
  // the gap above: a wider lower boundary would accept digits that read back
  // as the neighbour.
  const int e2 = int(_v.get_bin_exp());
  Float half_ulp(1);
  half_ulp.mul_pow2(e2 - _nbr_sig_bits);
  _upper = _v;
  _upper.add(half_ulp);
  Float low_gap(half_ulp);
  if (_narrow_flag) low_gap.mul_pow2(-1);
  _lower = _v;
  _lower.sub(low_gap);

  const int log2r = log2_of_power_of_two(_radix);
  _log2_radix = _radix == 10 ? 3.321928094887362 : (log2r > 0 ? double(log2r) : std::log2(double(_radix)));
  _digits_int_limit = (~std::uint64_t(0) - std::uint64_t(_radix - 1)) / std::uint64_t(_radix);
  if (!shortest_known || !settle_exact()) {
    _fast_count = 0;
    find_k();
    _digit = -1;
    _index = -1;
    _done_flag = false;
  }
}

template <int NL>
bool FloatMultiPrecPrint<NL>::read_shortest(double val) {
  const ShortestDecimal d = shortest_decimal(val);
  // A single 1 is a power of ten, which the interval may straddle: there the
  // digits start one place lower, which the full sequence sorts out.
  if (d.c <= 1) return false;
  const int n = count_decimal_digits(d.c);
  // The digits one per byte from the leading one: the value left-aligned to
  // seventeen places, its first digit, then sixteen.
  const std::uint64_t aligned = d.c * POW10_U64[17 - n];
  const std::uint64_t rest = aligned % POW10_U64[16];
  _fast_digits[0] = static_cast<unsigned char>(aligned / POW10_U64[16]);
  const std::uint64_t high = eight_digit_bytes(std::uint32_t(rest / 100000000));
  const std::uint64_t low = eight_digit_bytes(std::uint32_t(rest % 100000000));
  // Stored as the words they are: reading them back whole right away
  // would stall on a load wider than the stores.
  std::memcpy(_fast_digits + 1, &high, 8);
  std::memcpy(_fast_digits + 9, &low, 8);
  _short_c = d.c;
  _short_n = n;
  _short_x = d.exp10 + n - 1;
  return true;
}

template <int NL>
bool FloatMultiPrecPrint<NL>::place_quick(double val) {
  // Places C * 10^q against v = m * 2^e in units of v's gap, in fixed point
  // with 64 fraction bits: safely inside the interval and nearer than the
  // other candidate by a margin, C is what the exact test would find.
  // Safely inside, C leaves no room for a power of ten inside the interval
  // above it (that would be a shorter string), so k needs no check either.
  const int q = _short_x - _short_n + 1;
  if (q < POW10_Q_MIN || q > POW10_Q_MAX) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
  const int biased = int((bits >> 52) & 0x7FF);
  const int e = (biased != 0 ? biased : 1) - 1075;
  const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (biased != 0 ? std::uint64_t(1) << 52 : 0);
  const Pow10Entry& p10 = pow10_q(q);

  // P = C * 10^q / 2^exp2, 185 bits at the most, in three words.
  const u128 a = u128(_short_c) * p10.lo;
  const u128 b = u128(_short_c) * p10.hi;
  const u128 mid = (b & ~std::uint64_t(0)) + (a >> 64);
  const std::uint64_t w0 = std::uint64_t(a);
  const std::uint64_t w1 = std::uint64_t(mid);
  const std::uint64_t w2 = std::uint64_t(b >> 64) + std::uint64_t(mid >> 64);
  // C * 10^q in units of 2^-64 gap is P >> sh. Both shifts are made and
  // one is chosen, without a branch: which one applies goes with the
  // number of digits, as random as the digits.
  const int sh = e - p10.exp2 - 64;
  if (sh < 1 || sh > 127) return false;
  const u128 top = (u128(w2) << 64) | w1;
  const u128 by_words = top >> ((sh - 64) & 127);
  const u128 by_bits = (top << ((64 - sh) & 127)) | (w0 >> (sh & 63));
  const u128 use_words = u128(0) - u128(sh >= 64);  // all ones or zero
  const u128 placed = (by_words & use_words) | (by_bits & ~use_words);
  // Near v, the difference fits comfortably in 128 bits; far from it, the
  // wrapped difference fails the tests below.
  const i128 r_wide = i128(placed - (u128(m) << 64));
  if (r_wide >= (i128(1) << 63) || r_wide <= -(i128(1) << 63)) return false;
  const std::int64_t r = std::int64_t(r_wide);
  const std::uint64_t dist = r >= 0 ? std::uint64_t(r) : std::uint64_t(-r);
  const std::uint64_t half = std::uint64_t(1) << 63;
  const std::uint64_t limit = (half >> int((r < 0) & _narrow_flag)) - QUICK_MARGIN;
  const u128 unit = ((u128(p10.hi) << 64) | p10.lo) >> sh;
  // C above v is the upper candidate and wins ties; below it, it must be
  // nearer than the upper one by more than the exact test's tie tolerance.
  // A single digit next to a power of ten (only the smallest subnormals have
  // gaps that wide) is left to the exact test.
  const bool inside = dist < limit;
  const bool nearer = u128(2 * dist + QUICK_MARGIN) < unit;  // 2 * dist < 2^64 inside
  const bool wide_unit = _short_n > 1 || unit >= (u128(16) << 64);
  if (!(inside & nearer & wide_unit)) return false;
  _k = _short_x + 1;
  _fast_count = _short_n;
  return true;
}

template <int NL>
bool FloatMultiPrecPrint<NL>::settle_exact() {
  const std::uint64_t c = _short_c;
  const int n = _short_n;
  // The same k as find_k: 10^(k-1) < upper <= 10^k.
  const int k = _short_x + 1;
  if (!power(10, k - 1).is_less(_upper) || power(10, k).is_less(_upper)) return false;
  _k = k;
  _scale = power(10, k);

  // No shorter candidate lies in the closed interval, so none lies strictly
  // inside it, as the sequence requires: it reaches this length. Here its
  // candidates are T = floor(v / unit) and T + 1, one of which is C; the
  // sequence's own test at this length must end on C.
  Float low(0);
  low.set_abs(c);
  low.mul(power(10, k - n));
  const std::uint64_t t = _v.is_less(low) ? c - 1 : c;
  _index = n;
  _digits_int = t;
  _digits_big_flag = false;
  _digit = int(t % 10);
  _done_flag = false;
  judge();
  if (!_done_flag || _digits_int != c) return false;
  _fast_count = n;
  _index = -1;
  _digit = -1;
  _done_flag = false;
  return true;
}

template <int NL>
void FloatMultiPrecPrint<NL>::find_k() {
  // k is the smallest integer with upper <= radix^k: estimated from the binary
  // exponent, then settled by comparison.
  const double e2 = double(_upper.get_bin_exp());
  int k = int(std::ceil((e2 + 0.5) / _log2_radix));
  for (int i = 0; i < 4 && power(_radix, k).is_less(_upper); ++i) ++k;
  for (int i = 0; i < 4 && !power(_radix, k - 1).is_less(_upper); ++i) --k;
  _k = k;
  _scale = power(_radix, k);
}

template <int NL>
void FloatMultiPrecPrint<NL>::start() {
  if (_fast_count > 0) {
    _index = 1;
    _digit = _fast_digits[0];
    _done_flag = _fast_count == 1;
    return;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Float inv_scale = power(_radix, -_k);
    _rem = _v;
    _rem.mul(inv_scale);
    _rem.to_frac_form();
    _digits.set_zero();
    _digits_int = 0;
    _digits_big_flag = false;
    _index = 0;
    _done_flag = false;

    Float gap = _upper;
    gap.sub(_v);
    gap.mul(inv_scale);
    _margin_high = gap.to_approx_dbl();
    _margin_low = _narrow_flag ? _margin_high / 2 : _margin_high;
    _rem_err = REM_ERR_START;

    next_digit();
    // A leading zero means the candidate radix^(k-1) just below the upper
    // boundary was refused: the digits start one place lower.
    if (_digit != 0 || _done_flag) return;
    --_k;
    _scale = power(_radix, _k);
  }
}

template <int NL>
void FloatMultiPrecPrint<NL>::next_digit() {
  if (_done_flag) {
    _index = -1;
    _digit = 0;
    return;
  }
  ++_index;
  if (_fast_count > 0) {
    _digit = _fast_digits[_index - 1];
    _done_flag = _index >= _fast_count;
    return;
  }
  _digit = _rem.mul_small_take_int(std::uint32_t(_radix));
  if (_digit >= _radix) _digit = _radix - 1;
  if (!_digits_big_flag && _digits_int > _digits_int_limit) {
    _digits.set_abs(_digits_int);
    _digits_big_flag = true;
  }
  if (_digits_big_flag) {
    _digits.mul_small(std::uint32_t(_radix));
    _digits.add(Float(_digit));
  } else {
    _digits_int = _digits_int * std::uint64_t(_radix) + std::uint64_t(_digit);
  }
  _margin_low *= _radix;
  _margin_high *= _radix;
  _rem_err *= _radix;

  if (may_end()) judge();
  if (!_done_flag && _index >= MAX_NBR_DIGITS) _done_flag = true;
}

template <int NL>
bool FloatMultiPrecPrint<NL>::may_end() const {
  // R is v - T in units of the digit: T can be inside when R is below the
  // lower margin, U when 1 - R is below the upper one. While both margins
  // are below the top limb's unit, its value alone mostly settles it.
  const double high_limit = _margin_high * MARGIN_SLACK + _rem_err;  // the upper margin is the wider
  if (high_limit < TOP_LIMB_UNIT) {
    const std::uint32_t top = _rem.use_mant().get_limb(NL - 1);
    if (top != 0 && top != IntMultiPrec<NL>::LIMB_MASK) return false;
  }
  return _rem.frac_to_approx_dbl() < _margin_low * MARGIN_SLACK + _rem_err ||
         _rem.frac_compl_to_approx_dbl() < _margin_high * MARGIN_SLACK + _rem_err;
}

template <int NL>
void FloatMultiPrecPrint<NL>::judge() {
  const Float unit = power(_radix, _k - _index);
  if (!_digits_big_flag) _digits.set_abs(_digits_int);
  Float low = _digits;
  low.mul(unit);
  Float high = low;
  high.add(unit);

  const int grid_bits = _nbr_sig_bits + GRID_EXTRA_BITS;
  Float low_grid = low;
  low_grid.round_to_bits(grid_bits);
  Float high_grid = high;
  high_grid.round_to_bits(grid_bits);

  const bool low_inside = _lower.is_less(low_grid);
  // Raising the last digit past radix - 1 would give the candidate that the
  // previous digit already refused.
  const bool high_inside = high_grid.is_less(_upper) && _digit + 1 < _radix;

  bool raise = false;
  if (low_inside && high_inside) {
    // The upper candidate wins ties. Distances that differ by less than the
    // working precision count as a tie, so an exact tie is always seen as one.
    Float d_low = _v;
    d_low.sub(low);
    d_low.abs();
    Float d_high = high;
    d_high.sub(_v);
    d_high.abs();
    Float tol = _v;
    tol.mul_pow2(-TIE_TOLERANCE_BITS);
    d_low.add(tol);
    raise = !d_low.is_less(d_high);
  } else if (high_inside) {
    raise = true;
  } else if (!low_inside) {
    return;
  }
  if (raise) {
    ++_digit;
    ++_digits_int;
    _digits.add(Float(1));
  }
  _done_flag = true;
}

template class FloatMultiPrecPrint<4>;

}  // namespace nuv::math
