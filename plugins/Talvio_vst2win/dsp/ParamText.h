// Display texts and text parsing shared by the product's parameters.
#pragma once

namespace param_text {

// Copies src into buf within min (bound, max) bytes, always terminated
// (nothing happens when the room is below 1).
void copy_bounded(char* buf, const char* src, int max, int bound);

// printf "%f" of the value, cut after 5 characters ("1.000", "100.0").
void print_f5(double val, char* buf, int max);

// Reads one number ("%lf"). On success: *ok = true and the number limited to
// [lo, hi] (NaN to lo); else *ok is left as it was and the answer is lo.
double parse_limited(const char* txt, bool* ok, double lo, double hi);

}  // namespace param_text
