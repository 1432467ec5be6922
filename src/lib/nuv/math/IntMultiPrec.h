#pragma once

// Fixed-size multi-precision integer: NL limbs of 28 bits, each held in a
// 32-bit word (least significant first), and a sign (sign and magnitude; zero
// may carry either sign). Products of two limbs fit 56 bits, so sums of many
// of them fit a 64-bit accumulator: that is what the 28-bit limb buys.
// After an addition the top limb may briefly hold more than 28 bits until the
// owner normalises the number.
//
//   IntMultiPrec<4> a;
//   a.set_shifted(0x1FFFFFFFFFFFFFull, 40);   // 53 bits placed at bit 40
//   int top = a.get_top_index();              // 92
//
// Nothing allocates; the value lives where the object lives.

#include <cstdint>

namespace nuv::math {

template <int NL>
class IntMultiPrec {
public:
  static constexpr int NBR_LIMBS = NL;
  static constexpr int LIMB_BITS = 28;
  static constexpr int NBR_BITS = NL * LIMB_BITS;
  static constexpr std::uint32_t LIMB_MASK = (std::uint32_t(1) << LIMB_BITS) - 1;

  IntMultiPrec() { clear(); }
  IntMultiPrec(const IntMultiPrec&) = default;
  IntMultiPrec& operator=(const IntMultiPrec&) = default;
  virtual ~IntMultiPrec() = default;

  void clear() {
    for (int i = 0; i < NL; ++i) _limb_arr[i] = 0;
    _neg_flag = false;
  }

  void set(std::int64_t val) {
    const bool neg_flag = val < 0;
    set(neg_flag ? std::uint64_t(0) - std::uint64_t(val) : std::uint64_t(val));
    _neg_flag = neg_flag;
  }

  void set(std::uint64_t val) { set_shifted(val, 0); }

  // Sets the magnitude to val << shift (shift >= 0); bits beyond NBR_BITS are
  // dropped. The sign becomes positive.
  void set_shifted(std::uint64_t val, int shift) {
    clear();
    int limb = shift / LIMB_BITS;
    const int bit = shift % LIMB_BITS;
    if (limb >= NL) return;
    // The first limb takes the low (28 - bit) bits shifted up.
    _limb_arr[limb] = std::uint32_t(val << bit) & LIMB_MASK;
    val >>= (LIMB_BITS - bit);
    for (++limb; limb < NL && val != 0; ++limb) {
      _limb_arr[limb] = std::uint32_t(val) & LIMB_MASK;
      val >>= LIMB_BITS;
    }
  }

  std::uint32_t get_limb(int i) const { return _limb_arr[i]; }
  void set_limb(int i, std::uint32_t v) { _limb_arr[i] = v; }
  bool is_neg() const { return _neg_flag; }
  void set_neg(bool neg_flag) { _neg_flag = neg_flag; }
  void negate() { _neg_flag = !_neg_flag; }

  bool is_zero() const {
    std::uint32_t acc = 0;
    for (int i = 0; i < NL; ++i) acc |= _limb_arr[i];
    return acc == 0;
  }

  // Magnitude comparison: -1, 0 or 1.
  int cmp_abs(const IntMultiPrec& other) const {
    for (int i = NL - 1; i >= 0; --i) {
      if (_limb_arr[i] != other._limb_arr[i]) return _limb_arr[i] < other._limb_arr[i] ? -1 : 1;
    }
    return 0;
  }

  bool is_less_abs(const IntMultiPrec& other) const { return cmp_abs(other) < 0; }

  // Signed comparison: -1, 0 or 1. Zeros of both signs are equal.
  int cmp(const IntMultiPrec& other) const {
    const bool z1 = is_zero();
    const bool z2 = other.is_zero();
    if (z1 && z2) return 0;
    const int s1 = z1 ? 0 : (_neg_flag ? -1 : 1);
    const int s2 = z2 ? 0 : (other._neg_flag ? -1 : 1);
    if (s1 != s2) return s1 < s2 ? -1 : 1;
    const int c = cmp_abs(other);
    return s1 < 0 ? -c : c;
  }

  bool operator==(const IntMultiPrec& other) const { return cmp(other) == 0; }

  // Signed addition; the result takes the sign of the larger magnitude.
  void add(const IntMultiPrec& other) {
    if (_neg_flag == other._neg_flag) {
      add_abs(other);
    } else if (cmp_abs(other) >= 0) {
      sub_abs(other);
    } else {
      IntMultiPrec tmp(other);
      tmp.sub_abs(*this);
      *this = tmp;
    }
  }

  void sub(const IntMultiPrec& other) {
    IntMultiPrec neg_other(other);
    neg_other.negate();
    add(neg_other);
  }

  // |this| += |other|; each limb keeps 28 bits, the top one keeps the rest.
  void add_abs(const IntMultiPrec& other) {
    std::uint32_t carry = 0;
    for (int i = 0; i < NL - 1; ++i) {
      const std::uint32_t s = _limb_arr[i] + other._limb_arr[i] + carry;
      _limb_arr[i] = s & LIMB_MASK;
      carry = s >> LIMB_BITS;
    }
    _limb_arr[NL - 1] += other._limb_arr[NL - 1] + carry;
  }

  // |this| -= |other|, for |this| >= |other|.
  void sub_abs(const IntMultiPrec& other) {
    std::int32_t borrow = 0;
    for (int i = 0; i < NL; ++i) {
      std::int32_t d = std::int32_t(_limb_arr[i]) - std::int32_t(other._limb_arr[i]) - borrow;
      borrow = 0;
      if (d < 0 && i < NL - 1) {
        d += std::int32_t(1) << LIMB_BITS;
        borrow = 1;
      }
      _limb_arr[i] = std::uint32_t(d);
    }
  }

  // Moves limbs up by n (n >= 0); limbs pushed out of the top are dropped.
  void shift_left_limbs(int n) {
    for (int i = NL - 1; i >= 0; --i) _limb_arr[i] = (i - n >= 0) ? _limb_arr[i - n] : 0;
  }

  void shift_right_limbs(int n) {
    for (int i = 0; i < NL; ++i) _limb_arr[i] = (i + n < NL) ? _limb_arr[i + n] : 0;
  }

  // Shifts the magnitude left by n bits (n >= 0); bits beyond NBR_BITS are dropped.
  void shift_left(int n) {
    shift_left_limbs(n / LIMB_BITS);
    const int r = n % LIMB_BITS;
    if (r == 0) return;
    for (int i = NL - 1; i > 0; --i) {
      _limb_arr[i] = ((_limb_arr[i] << r) | (_limb_arr[i - 1] >> (LIMB_BITS - r))) & LIMB_MASK;
    }
    _limb_arr[0] = (_limb_arr[0] << r) & LIMB_MASK;
  }

  // Shifts the magnitude right by n bits (n >= 0), optionally rounding half
  // up. A top limb above 28 bits is shifted as a whole.
  void shift_right(int n, bool round_flag) {
    if (n <= 0) return;
    const bool half = round_flag && test_bit(n - 1);
    // The top limb's extra bits form one more limb for the time of the shift.
    std::uint64_t ext[NL + 2];
    for (int i = 0; i < NL - 1; ++i) ext[i] = _limb_arr[i];
    ext[NL - 1] = _limb_arr[NL - 1] & LIMB_MASK;
    ext[NL] = _limb_arr[NL - 1] >> LIMB_BITS;
    ext[NL + 1] = 0;
    const int q = n / LIMB_BITS;
    const int r = n % LIMB_BITS;
    for (int i = 0; i < NL; ++i) {
      const int src = i + q;
      std::uint64_t v = 0;
      if (src <= NL) v = (ext[src] >> r) | (ext[src + 1] << (LIMB_BITS - r));
      _limb_arr[i] = std::uint32_t(i < NL - 1 ? (v & LIMB_MASK) : v);
    }
    if (half) add_one();
  }

  // Bit i of the magnitude, counted in 28-bit limbs (the top limb's extra
  // bits are reached by indices at or above NBR_BITS).
  bool test_bit(int i) const {
    if (i < 0) return false;
    int limb = i / LIMB_BITS;
    int bit = i % LIMB_BITS;
    if (limb >= NL) {
      bit += (limb - (NL - 1)) * LIMB_BITS;
      limb = NL - 1;
      if (bit >= 32) return false;
    }
    return ((_limb_arr[limb] >> bit) & 1u) != 0;
  }

  void set_bit(int i) {
    if (i < 0 || i >= NBR_BITS) return;
    _limb_arr[i / LIMB_BITS] |= std::uint32_t(1) << (i % LIMB_BITS);
  }

  // The bits lo..hi-1 set, the others clear.
  static IntMultiPrec mask(int lo, int hi) {
    IntMultiPrec m;
    if (lo < 0) lo = 0;
    if (hi > NBR_BITS) hi = NBR_BITS;
    for (int i = 0; i < NL; ++i) {
      const int b0 = i * LIMB_BITS;
      const int from = lo > b0 ? lo - b0 : 0;
      const int to = hi < b0 + LIMB_BITS ? hi - b0 : LIMB_BITS;
      if (from < to) {
        m._limb_arr[i] = ((std::uint32_t(1) << to) - (std::uint32_t(1) << from)) & LIMB_MASK;
      }
    }
    return m;
  }

  void and_abs(const IntMultiPrec& other) {
    for (int i = 0; i < NL; ++i) _limb_arr[i] &= other._limb_arr[i];
  }

  void and_not_abs(const IntMultiPrec& other) {
    for (int i = 0; i < NL; ++i) _limb_arr[i] &= ~other._limb_arr[i];
  }

  // Position of the leading 1 of the magnitude, -1 for zero. A top limb above
  // 28 bits gives an index at or above NBR_BITS.
  int get_top_index() const {
    for (int i = NL - 1; i >= 0; --i) {
      if (_limb_arr[i] != 0) return i * LIMB_BITS + 31 - __builtin_clz(_limb_arr[i]);
    }
    return -1;
  }

  // Adds 1 to the magnitude.
  void add_one() {
    for (int i = 0; i < NL - 1; ++i) {
      if (++_limb_arr[i] <= LIMB_MASK) return;
      _limb_arr[i] = 0;
    }
    ++_limb_arr[NL - 1];
  }

private:
  std::uint32_t _limb_arr[NL];
  bool _neg_flag;
};

}  // namespace nuv::math
