// Small numeric helpers of the signal path and its parameters.
#pragma once

#include <cmath>

// Nearest integer, floor(x + 0.5). Values outside the int range (and NaN)
// come out at the nearer end of the range (NaN at the lower one).
inline int round_int(double x) {
  const double r = std::floor(x + 0.5);
  if (!(r > -2147483648.0)) return -2147483647 - 1;
  if (r > 2147483647.0) return 2147483647;
  return int(r);
}

inline int round_int(float x) { return round_int(double(x)); }

// min and max that keep the second argument when the first is NaN, so that
// limit() sends NaN to the lower bound.
template <class T>
inline T fnc_max(T a, T b) {
  return a > b ? a : b;
}

template <class T>
inline T fnc_min(T a, T b) {
  return a < b ? a : b;
}

template <class T>
inline T fnc_limit(T x, T lo, T hi) {
  return fnc_min(fnc_max(x, lo), hi);
}

// The natural value of a parameter of class P limited to its natural range.
// Hosts, banks and MIDI may hand any normalised value; the signal path only
// ever sees values within the ranges it was designed for.
template <class P, class Param>
inline double read_nat(const Param* param_ptr) {
  return fnc_limit(param_ptr->get_nat_val(), P::MIN_NAT, P::MAX_NAT);
}
