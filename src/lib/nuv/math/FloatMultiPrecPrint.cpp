#include "nuv/math/FloatMultiPrecPrint.h"

#include <bit>
#include <charconv>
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
  // Zero-filled: the digits are read 8 bytes at a time, also past the end
  // of the text (the longest is 24 characters).
  char buf[48] = {};
  const auto res = std::to_chars(buf, buf + 32, std::fabs(val), std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  // "d[.ddd]e[+-]xx[x]": the first digit, the fraction's f digits (at most
  // 16), the exponent x with two or three digits.
  const int len = int(res.ptr - buf);
  const int e_at = len >= 4 && buf[len - 4] == 'e' ? len - 4 : (len >= 5 && buf[len - 5] == 'e' ? len - 5 : -1);
  if (e_at < 1 || buf[0] < '1' || buf[0] > '9') return false;
  const int f = e_at > 1 ? e_at - 2 : 0;
  if (f > 16 || (f > 0 && buf[1] != '.')) return false;
  // The exponent's two or three digits, read without a loop whose end
  // would follow the exponent's size.
  const char* exp_text = buf + e_at + 1;
  if (*exp_text != '-' && *exp_text != '+') return false;
  const int d0 = exp_text[1] - '0', d1 = exp_text[2] - '0', d2 = exp_text[3] - '0';
  const bool three = len - e_at == 5;
  if (unsigned(d0) > 9 || unsigned(d1) > 9 || (three && unsigned(d2) > 9)) return false;
  int x = d0 * 10 + d1;
  x = three ? x * 10 + d2 : x;
  x = *exp_text == '-' ? -x : x;

  // Eight digit characters at a time into their value, the first the most
  // significant; count (1 to 8) digits, the bytes past them ignored.
  const auto eight = [](const char* p, int count) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    v -= 0x3030303030303030u;     // digits need no borrow; later bytes may, upwards
    v <<= 8 * (8 - count);        // leading zero digits in place of what follows
    v = v * 10 + (v >> 8);        // pairs
    return (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >> 32;
  };
  static constexpr std::uint64_t POW10_U64[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const char* frac = buf + 2;
  std::uint64_t c = std::uint64_t(buf[0] - '0');
  if (f > 8) {
    c = (c * POW10_U64[8] + eight(frac, 8)) * POW10_U64[f - 8] + eight(frac + 8, f - 8);
  } else if (f > 0) {
    c = c * POW10_U64[f] + eight(frac, f);
  }
  // A single 1 is a power of ten, which the interval may straddle: there the
  // digits start one place lower, which the full sequence sorts out.
  if (c == 1) return false;
  // The digits one per byte: 16 bytes of the fraction at once (those past
  // its end land beyond the count, unspecified).
  _fast_digits[0] = static_cast<unsigned char>(buf[0] - '0');
  std::uint64_t w[2];
  std::memcpy(w, frac, 16);
  w[0] -= 0x3030303030303030u;
  w[1] -= 0x3030303030303030u;
  std::memcpy(_fast_digits + 1, w, 16);
  _short_c = c;
  _short_n = f + 1;
  _short_x = x;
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
