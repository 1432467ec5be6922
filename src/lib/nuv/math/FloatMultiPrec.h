#pragma once

// Multi-precision binary floating-point number: a sign-and-magnitude
// IntMultiPrec<NL> mantissa M and an exponent counted in 28-bit limbs. The
// value is sign * M * 2^(28 * (exponent - (NL - 1))). A non-zero number is
// normalised when its top limb is non-zero (and below 2^28), so M keeps between
// 28 * (NL - 1) + 1 and 28 * NL significant bits (85 to 112 for NL = 4); every
// operation rounds half up at a limb boundary. Zero is M = 0 with exponent 0.
//
//   FloatMultiPrec<4> x;
//   x.from_dbl(0.1);               // exact
//   FloatMultiPrec<4> ten(10);
//   x.mul(ten);                    // 1.0000000000000000555... to 85+ bits
//   double back = x.to_dbl();      // 1.0
//
// Values live on the stack or inside their owner; nothing allocates.

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "nuv/math/IntMultiPrec.h"

namespace nuv::math {

template <int NL>
class FloatMultiPrec {
public:
  using Int = IntMultiPrec<NL>;
  static constexpr int LIMB_BITS = Int::LIMB_BITS;
  static constexpr int TOP_BIT0 = (NL - 1) * LIMB_BITS;  // index of the top limb's bit 0
  // Below this exponent a number becomes zero (its binary exponent would
  // leave the range of an int).
  static constexpr int UNDERFLOW_EXP = -76695843;

  FloatMultiPrec() : _exp(0) {}
  explicit FloatMultiPrec(int val) { set(std::int64_t(val)); }
  FloatMultiPrec(const FloatMultiPrec&) = default;
  FloatMultiPrec& operator=(const FloatMultiPrec&) = default;
  virtual ~FloatMultiPrec() = default;

  void set_zero() {
    _mant.clear();
    _exp = 0;
  }

  // Exact for every 64-bit value.
  void set(std::int64_t val) {
    const bool neg_flag = val < 0;
    set_abs(neg_flag ? std::uint64_t(0) - std::uint64_t(val) : std::uint64_t(val));
    _mant.set_neg(neg_flag);
  }

  void set_abs(std::uint64_t val) {
    if (val == 0) {
      set_zero();
      return;
    }
    const int top = 63 - std::countl_zero(val);
    _exp = top / LIMB_BITS;
    _mant.set_shifted(val, TOP_BIT0 - LIMB_BITS * _exp);
  }

  // Exact. NaN and infinities throw std::runtime_error.
  void from_dbl(double val) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(val);
    const bool neg_flag = (bits >> 63) != 0;
    const int biased = int((bits >> 52) & 0x7FF);
    std::uint64_t mant = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) {
      throw std::runtime_error("nuv::math::FloatMultiPrec::from_dbl(): provided data is NaN");
    }
    if (biased == 0 && mant == 0) {
      set_zero();
      _mant.set_neg(neg_flag);
      return;
    }
    int bit0_exp = -1074;  // binary exponent of the mantissa's bit 0
    if (biased != 0) {
      mant |= std::uint64_t(1) << 52;
      bit0_exp = biased - 1075;
    }
    const int top = 63 - std::countl_zero(mant);
    const int e = top + bit0_exp;
    _exp = floor_div(e, LIMB_BITS);
    _mant.set_shifted(mant, TOP_BIT0 + (e - LIMB_BITS * _exp) - top);
    _mant.set_neg(neg_flag);
  }

  // Nearest double, halves rounded up in magnitude; infinity beyond the
  // range, +0 below half the smallest subnormal.
  double to_dbl() const {
    if (is_zero()) return 0.0;
    const std::int64_t e = get_bin_exp();
    const std::uint64_t sign = _mant.is_neg() ? (std::uint64_t(1) << 63) : 0;
    if (e >= 1024) return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
    if (e <= -1076) return 0.0;
    const int keep = e >= -1022 ? 53 : int(e + 1075);  // bits kept after rounding
    std::uint64_t m = (read_top_bits(keep + 1) + 1) >> 1;
    if (keep == 53) {
      std::int64_t be = e + 1023;
      if (m == (std::uint64_t(1) << 53)) {
        m >>= 1;
        ++be;
        if (be >= 2047) return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
      }
      return std::bit_cast<double>(sign | (std::uint64_t(be) << 52) | (m & ((std::uint64_t(1) << 52) - 1)));
    }
    // Subnormal: a carry into bit 52 lands on the smallest normal by itself.
    return std::bit_cast<double>(sign | m);
  }

  bool is_zero() const { return _mant.is_zero(); }
  bool is_neg() const { return _mant.is_neg(); }
  int get_exp() const { return _exp; }
  const Int& use_mant() const { return _mant; }

  // Binary exponent of the leading 1 (meaningless for zero).
  std::int64_t get_bin_exp() const {
    return std::int64_t(_mant.get_top_index()) + std::int64_t(LIMB_BITS) * _exp - TOP_BIT0;
  }

  void abs() { _mant.set_neg(false); }
  void negate() { _mant.negate(); }

  void add(const FloatMultiPrec& other) {
    if (other.is_zero()) return;
    if (is_zero()) {
      *this = other;
      return;
    }
    const int diff = _exp - other._exp;
    if (diff >= NL) return;
    if (diff <= -NL) {
      *this = other;
      return;
    }
    if (diff >= 0) {
      Int b(other._mant);
      b.shift_right(diff * LIMB_BITS, true);
      _mant.add(b);
    } else {
      Int a(_mant);
      a.shift_right(-diff * LIMB_BITS, true);
      _mant = other._mant;
      _mant.add(a);
      _exp = other._exp;
    }
    normalise();
  }

  void sub(const FloatMultiPrec& other) {
    negate();
    add(other);
    negate();
  }

  void mul(const FloatMultiPrec& other) {
    const bool neg_flag = is_neg() != other.is_neg();
    if (is_zero() || other.is_zero()) {
      set_zero();
      _mant.set_neg(neg_flag);
      return;
    }
    std::uint64_t col[2 * NL] = {};
    for (int i = 0; i < NL; ++i) {
      const std::uint64_t a = _mant.get_limb(i);
      for (int j = 0; j < NL; ++j) col[i + j] += a * other._mant.get_limb(j);
    }
    std::uint32_t prod[2 * NL];
    std::uint64_t carry = 0;
    for (int i = 0; i < 2 * NL; ++i) {
      const std::uint64_t s = col[i] + carry;
      prod[i] = std::uint32_t(s & Int::LIMB_MASK);
      carry = s >> LIMB_BITS;
    }
    int h = 2 * NL - 1;
    while (h > 0 && prod[h] == 0) --h;
    keep_limbs(prod, h, _exp + other._exp + h - 2 * (NL - 1));
    _mant.set_neg(neg_flag);
    check_underflow();
  }

  // Multiplies by a small non-negative integer (below 2^28), exactly but for
  // the rounding of the normalisation.
  void mul_small(std::uint32_t m) {
    if (m == 0 || is_zero()) {
      const bool neg_flag = is_neg();
      set_zero();
      _mant.set_neg(neg_flag);
      return;
    }
    std::uint32_t low[NL];
    std::uint64_t carry = 0;
    for (int i = 0; i < NL; ++i) {
      const std::uint64_t s = std::uint64_t(_mant.get_limb(i)) * m + carry;
      low[i] = std::uint32_t(s & Int::LIMB_MASK);
      carry = s >> LIMB_BITS;
    }
    if (carry == 0) {
      for (int i = 0; i < NL; ++i) _mant.set_limb(i, low[i]);
      return;
    }
    for (int i = 0; i < NL - 1; ++i) _mant.set_limb(i, low[i + 1]);
    _mant.set_limb(NL - 1, std::uint32_t(carry));
    ++_exp;
    if (low[0] >= (std::uint32_t(1) << (LIMB_BITS - 1))) {
      _mant.add_one();
      if (_mant.get_limb(NL - 1) > Int::LIMB_MASK) normalise();
    }
  }

  // 1 / this: a double estimate refined by two Newton steps. The reciprocal
  // of zero is an infinity and throws like from_dbl.
  void reciprocal() {
    const FloatMultiPrec x(*this);
    FloatMultiPrec scaled(*this);
    scaled._exp = 0;
    from_dbl(1.0 / scaled.to_dbl());
    if (!is_zero()) _exp -= x._exp;
    const FloatMultiPrec two(2);
    for (int step = 0; step < 2; ++step) {
      FloatMultiPrec t(x);
      t.mul(*this);
      FloatMultiPrec corr(two);
      corr.sub(t);
      mul(corr);
    }
  }

  void div(const FloatMultiPrec& other) {
    if (is_zero()) {
      _mant.set_neg(is_neg() != other.is_neg());
      return;
    }
    FloatMultiPrec r(other);
    r.reciprocal();
    mul(r);
  }

  // this^n by repeated squaring; a negative power gives 1 / this^|n|.
  void pow(int n) {
    FloatMultiPrec base(*this);
    FloatMultiPrec result(1);
    std::uint32_t m = n < 0 ? std::uint32_t(0) - std::uint32_t(n) : std::uint32_t(n);
    while (m != 0) {
      if (m & 1u) result.mul(base);
      m >>= 1;
      if (m != 0) base.mul(base);
    }
    if (n < 0) result.reciprocal();
    *this = result;
  }

  // this * 2^a.
  void mul_pow2(int a) {
    if (is_zero()) return;
    int q = floor_div(a, LIMB_BITS);
    const int r = a - q * LIMB_BITS;
    if (r != 0) {
      if (_mant.get_top_index() + r < Int::NBR_BITS) {
        _mant.shift_left(r);
      } else {
        _mant.shift_right(LIMB_BITS - r, true);
        ++q;
      }
    }
    _exp += q;
    normalise();
  }

  // Largest integer not above this.
  void floor() {
    if (is_zero()) return;
    const std::int64_t i0 = std::int64_t(TOP_BIT0) - std::int64_t(LIMB_BITS) * _exp;  // bit of 2^0
    if (i0 <= 0) return;
    const bool neg_flag = is_neg();
    if (_mant.get_top_index() < i0) {
      set(neg_flag ? -1 : 0);
      return;
    }
    const Int frac_mask = Int::mask(0, int(i0));
    Int frac(_mant);
    frac.and_abs(frac_mask);
    if (neg_flag && !frac.is_zero()) _mant.add_abs(frac_mask);
    _mant.and_not_abs(frac_mask);
    normalise();
  }

  void ceil() {
    negate();
    floor();
    negate();
  }

  // Sign-aware; zeros of both signs are equal.
  bool is_less(const FloatMultiPrec& other) const { return cmp(other) < 0; }
  bool is_equal(const FloatMultiPrec& other) const { return cmp(other) == 0; }

  int cmp(const FloatMultiPrec& other) const {
    const int s1 = is_zero() ? 0 : (is_neg() ? -1 : 1);
    const int s2 = other.is_zero() ? 0 : (other.is_neg() ? -1 : 1);
    if (s1 != s2) return s1 < s2 ? -1 : 1;
    if (s1 == 0) return 0;
    int c = (_exp != other._exp) ? (_exp < other._exp ? -1 : 1) : _mant.cmp_abs(other._mant);
    return s1 < 0 ? -c : c;
  }

  // Base-2 logarithm of a positive number, one fraction bit per squaring.
  void log2() {
    const std::int64_t e = get_bin_exp();
    FloatMultiPrec m(*this);
    m.abs();
    m.mul_pow2(int(-e));  // m in [1, 2)
    const FloatMultiPrec two(2);
    Int frac;
    for (int bit = Int::NBR_BITS - 1; bit >= 0; --bit) {
      m.mul(m);
      if (!m.is_less(two)) {
        m.mul_pow2(-1);
        frac.set_bit(bit);
      }
    }
    FloatMultiPrec f;
    f._mant = frac;
    f._exp = NL - 1;  // frac as an integer...
    f.normalise();
    f.mul_pow2(-Int::NBR_BITS);  // ...scaled to a fraction
    set(e);
    add(f);
  }

  // Rounds the magnitude half up to the given number of significant bits.
  void round_to_bits(int nbr_bits) {
    if (is_zero()) return;
    const int drop = _mant.get_top_index() + 1 - nbr_bits;
    if (drop <= 0) return;
    Int half;
    half.set_bit(drop - 1);
    _mant.add_abs(half);
    _mant.and_not_abs(Int::mask(0, drop));
    normalise();
  }

  // A double near the value, for estimates only (no care for rounding;
  // values far outside the range of doubles saturate).
  double to_approx_dbl() const {
    if (is_zero()) return 0.0;
    double m = 0;
    for (int i = NL - 1; i >= 0 && i >= NL - 3; --i) {
      m = m * double(Int::LIMB_MASK + 1.0) + double(_mant.get_limb(i));
    }
    const int low_limb = NL >= 3 ? NL - 3 : 0;
    std::int64_t e = std::int64_t(LIMB_BITS) * (_exp - (NL - 1) + low_limb);
    // m < 2^84: scale in two steps of at most 2^±1000 each, by exact powers of two.
    double r = m;
    for (int step = 0; step < 2 && e != 0; ++step) {
      const std::int64_t s = e > 1000 ? 1000 : (e < -1000 ? -1000 : e);
      r *= std::bit_cast<double>(std::uint64_t(s + 1023) << 52);
      e -= s;
    }
    return is_neg() ? -r : r;
  }

  // Fraction form: a non-negative value below 1 held with exponent -1, its
  // mantissa read as a fixed-point fraction of 28 * NL bits (the top limb may
  // be zero). Digits are taken from it without any rounding.
  void to_frac_form() {
    if (is_zero()) {
      _exp = -1;
      return;
    }
    if (_exp < -1) _mant.shift_right((-1 - _exp) * LIMB_BITS, true);
    _exp = -1;
  }

  // In fraction form: multiplies by m (below 2^28) and returns the integer
  // part, which leaves the number.
  int mul_small_take_int(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (int i = 0; i < NL; ++i) {
      const std::uint64_t s = std::uint64_t(_mant.get_limb(i)) * m + carry;
      _mant.set_limb(i, std::uint32_t(s & Int::LIMB_MASK));
      carry = s >> LIMB_BITS;
    }
    return int(carry);
  }

  // In fraction form: the value as a double, from its top three limbs (the
  // double's own rounding aside, at most 2^-84 below the value).
  double frac_to_approx_dbl() const { return frac_top_to_dbl(false); }

  // In fraction form: 1 minus the value as a double, likewise at most 2^-84
  // below; precise also when the value is near 1.
  double frac_compl_to_approx_dbl() const { return frac_top_to_dbl(true); }

private:
  double frac_top_to_dbl(bool compl_flag) const {
    double m = 0;
    for (int i = NL - 1; i >= 0 && i >= NL - 3; --i) {
      const std::uint32_t limb = compl_flag ? Int::LIMB_MASK - _mant.get_limb(i) : _mant.get_limb(i);
      m = m * double(Int::LIMB_MASK + 1.0) + double(limb);
    }
    return m * std::bit_cast<double>(std::uint64_t(1023 - 3 * LIMB_BITS) << 52);
  }

  static int floor_div(int a, int b) {
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
  }

  // The top `count` bits (count <= 64) from the leading 1 down, as an integer.
  std::uint64_t read_top_bits(int count) const {
    Int m(_mant);
    const int lo = m.get_top_index() + 1 - count;
    if (lo > 0) m.shift_right(lo, false);
    else if (lo < 0) m.shift_left(-lo);
    std::uint64_t r = 0;
    for (int i = (count - 1) / LIMB_BITS; i >= 0; --i) r = (r << LIMB_BITS) | m.get_limb(i);
    return r;
  }

  // Keeps limbs h - NL + 1 .. h of a product, rounded half up at the first
  // dropped limb, as the mantissa with the given exponent.
  void keep_limbs(const std::uint32_t* prod, int h, int exp) {
    const int lo = h - (NL - 1);
    for (int i = 0; i < NL; ++i) _mant.set_limb(i, (lo + i >= 0) ? prod[lo + i] : 0);
    _exp = exp;
    if (lo - 1 >= 0 && prod[lo - 1] >= (std::uint32_t(1) << (LIMB_BITS - 1))) {
      _mant.add_one();
      if (_mant.get_limb(NL - 1) > Int::LIMB_MASK) normalise();
    }
  }

  void normalise() {
    if (_mant.get_limb(NL - 1) > Int::LIMB_MASK) {
      _mant.shift_right(LIMB_BITS, true);
      ++_exp;
      return;
    }
    if (_mant.is_zero()) {
      _exp = 0;
      return;
    }
    while (_mant.get_limb(NL - 1) == 0) {
      _mant.shift_left_limbs(1);
      --_exp;
    }
    check_underflow();
  }

  void check_underflow() {
    if (_exp < UNDERFLOW_EXP) set_zero();
  }

  Int _mant;
  int _exp;
};

}  // namespace nuv::math
