#pragma once

// Digit generator: the shortest digit string, in any radix from 2 to 36,
// that identifies a double, one digit at a time from the leading digit down.
//
// Set-up finds the rounding interval of the double (halfway to each
// neighbour; a quarter below when the double is a power of two whose lower
// neighbour is twice as near) and k, the number of digits before the radix
// point. Each step then extends the digits D by one and tests the two
// candidates that share them, T = D and U = D + 1 in units of the digit's
// place. As soon as one lies strictly inside the interval the sequence ends
// on the nearer of the two that do. Candidates are rounded to a grid finer
// than the interval before the test, so that one lying on a boundary
// (which a reader might take for the neighbour) is never accepted despite
// the rounding of the working precision.
//
//   FloatMultiPrecPrint<4> gen;
//   gen.init(0.3, 10);
//   gen.start();                  // digit 3, k 0: "0.3"
//   while (!gen.is_done()) gen.next_digit();
//
// The working values live inside the object; nothing allocates.
//
// In radix 10 set-up first finds the shortest round-trip digits (under
// round-half-even reading, with one scaling by a 126-bit power of ten and
// no multi-precision arithmetic) and places them against the double in
// 128-bit fixed point;
// only where that leaves a doubt (a candidate within a hair of a boundary or
// of the middle between two candidates) one exact test at their length
// settles whether the sequence above would end on them. Then those digits
// are handed out as they are. Where it would not (a candidate on a
// boundary, a tie, an interval straddling a power of ten) the digits are
// made one at a time.

#include "nuv/math/FloatMultiPrec.h"

namespace nuv::math {

template <int NL>
class FloatMultiPrecPrint {
public:
  using Float = FloatMultiPrec<NL>;

  // Extra significant bits of the grid the candidates are rounded to before
  // they are compared with the interval's boundaries. Must stay well below
  // the working precision (85 bits at the least) minus 53.
  static constexpr int GRID_EXTRA_BITS = 20;

  FloatMultiPrecPrint() = default;
  virtual ~FloatMultiPrecPrint() = default;

  // val: a finite double above 0.
  void init(double val, int radix = 10);
  // Begins the digit sequence and produces the first digit.
  void start();
  // Produces the next digit; after the last one, index becomes -1.
  void next_digit();

  int get_k() const { return _k; }
  int get_digit() const { return _digit; }
  int get_index() const { return _index; }
  bool is_done() const { return _done_flag; }
  // The most digits set-up settles at once; the block it hands out always
  // holds this many bytes (those past count are unspecified).
  static constexpr int MAX_SETTLED = 20;

  // The whole sequence when set-up settled it at once (radix 10 shortcut),
  // with its length in count; null when digits are made one at a time.
  const unsigned char* get_settled_digits(int& count) const {
    count = _fast_count;
    return _fast_count > 0 ? _fast_digits : nullptr;
  }

  // radix^e (from a table for radix 10, exact for powers of two).
  static Float power(int radix, int e);

private:
  // The radix-10 shortcut. read_shortest finds the shortest round-trip
  // digits; place_quick (before the exact set-up) and settle_exact (after
  // it) answer true when they are the sequence's digits, then in
  // _fast_digits.
  bool read_shortest(double val);
  bool place_quick(double val);
  bool settle_exact();
  void find_k();
  void extract_digit();
  bool may_end() const;
  void judge();

  Float _v;
  Float _upper;
  Float _lower;
  Float _rem;      // R: the fraction not yet turned into digits, in units of the current digit (fraction form)
  Float _scale;    // S = radix^k
  Float _digits;   // D: the digits so far, as an integer
  int _nbr_sig_bits = 0;
  int _radix = 10;
  int _k = 0;
  int _digit = -1;
  int _index = -1;
  bool _done_flag = false;

  bool _narrow_flag = false;  // the lower boundary is a quarter gap below
  double _log2_radix = 0;
  std::uint64_t _digits_int_limit = 0;
  std::uint64_t _digits_int = 0;  // D while it fits 64 bits; then _digits holds it
  bool _digits_big_flag = false;
  double _margin_low = 0;         // (v - lower) and (upper - v) in units of the current digit
  double _margin_high = 0;
  double _rem_err = 0;            // bound of R's rounding error, same units
  int _max_digits = 0;

  unsigned char _fast_digits[MAX_SETTLED] = {};
  int _fast_count = 0;            // digits settled at set-up; 0 while made one at a time
  std::uint64_t _short_c = 0;     // the shortest round-trip digits as an integer,
  int _short_n = 0;               // their number
  int _short_x = 0;               // and the exponent of the first
};

extern template class FloatMultiPrecPrint<4>;

}  // namespace nuv::math
