#include "nuv/math/FloatMultiPrecPrint.h"

#include <bit>
#include <charconv>
#include <cmath>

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

// Powers of ten in extended precision for the quick placement of a
// candidate, each within a unit in the last of its 64 bits.
constexpr int POW10_LD_MIN = -360;
constexpr int POW10_LD_MAX = 330;

long double pow10_ld(int e) {
  struct Table {
    long double arr[POW10_LD_MAX - POW10_LD_MIN + 1];
    Table() {
      for (int i = POW10_LD_MIN; i <= POW10_LD_MAX; ++i) arr[i - POW10_LD_MIN] = std::pow(10.0L, (long double)i);
    }
  };
  static const Table table;
  return table.arr[e - POW10_LD_MIN];
}

// Room kept, in units of the double's gap, between a candidate placed in
// extended precision and the places where the exact test could decide
// otherwise (a boundary, the middle between two candidates). The placement
// errs by less than 2^-9 gap: extended precision carries 11 bits beyond the
// double's 53, and C times 10^q rounds twice.
constexpr long double QUICK_MARGIN = 1.0L / 64;

// 2^s for s in [-2046, 2046], exactly, as the product of two normal doubles.
long double pow2_ld(int s) {
  const int a = s / 2;
  const int b = s - a;
  return (long double)std::bit_cast<double>(std::uint64_t(a + 1023) << 52) *
         (long double)std::bit_cast<double>(std::uint64_t(b + 1023) << 52);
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
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(val), std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  // "d[.ddd]e[+-]x": the digits as an integer C of n digits, then x.
  std::uint64_t c = 0;
  int n = 0;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e' && n < 18; ++p) {
    if (*p == '.') continue;
    _fast_digits[n++] = static_cast<unsigned char>(*p - '0');
    c = c * 10 + std::uint64_t(*p - '0');
  }
  if (p == res.ptr || n == 0 || n > 17) return false;
  // The exponent: a sign and two or three digits.
  const char* q = p + 1;
  const bool neg = q < res.ptr && *q == '-';
  if (q < res.ptr && (*q == '-' || *q == '+')) ++q;
  if (q == res.ptr) return false;
  int x = 0;
  for (; q < res.ptr; ++q) {
    if (*q < '0' || *q > '9') return false;
    x = x * 10 + (*q - '0');
  }
  if (neg) x = -x;
  // A single 1 is a power of ten, which the interval may straddle: there the
  // digits start one place lower, which the full sequence sorts out.
  if (c == 1) return false;
  _short_c = c;
  _short_n = n;
  _short_x = x;
  return true;
}

template <int NL>
bool FloatMultiPrecPrint<NL>::place_quick(double val) {
  // Quick placement of C * 10^q against v, in units of v's gap 2^e: safely
  // inside the interval and nearer than the other candidate by a margin, it
  // is what the exact test would find. Safely inside, C leaves no room for a
  // power of ten inside the interval above it (that would be a shorter
  // string), so k needs no check either.
  const int q = _short_x - _short_n + 1;
  if (q < POW10_LD_MIN || q > POW10_LD_MAX) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
  const int biased = int((bits >> 52) & 0x7FF);
  const int e = (biased != 0 ? biased : 1) - 1075;
  const long double p10 = pow10_ld(q);
  const long double per_gap = pow2_ld(-e);
  const long double r = ((long double)_short_c * p10 - (long double)std::fabs(val)) * per_gap;
  const long double unit = p10 * per_gap;
  const long double half_gap_below = _narrow_flag ? 0.25L : 0.5L;
  const long double dist = r < 0 ? -r : r;
  const bool inside = r >= 0 ? r < 0.5L - QUICK_MARGIN : dist < half_gap_below - QUICK_MARGIN;
  const bool nearer = dist < unit / 2 - QUICK_MARGIN || unit - dist > 0.5L + QUICK_MARGIN;
  if (!inside || !nearer) return false;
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
