#pragma once

#include "nuv/txt/out/ArgBase.h"

namespace nuv::txt::out {

// Shared layout of numbers: the "#" of a number that does not fit its width,
// padding by alignment, and the order of sign and padding (a '0' fill goes
// between the sign and the digits and keeps the digit grouping going).
class ArgNumBase : public ArgBase {
public:
  using ArgBase::ArgBase;

  virtual int get_total_length() = 0;
  // The length compared with the width to decide whether the number fits.
  virtual int get_fit_length() { return get_total_length(); }
  virtual void print_sign() = 0;
  virtual void print_digits(int first_pos, int count) = 0;

protected:
  // Runs the layout; int_digit_count is the number of integer digits that the
  // zero fill continues when grouping.
  void print_number(int int_digit_count, int first_pos, int count);

  bool _zero_fill_flag = true;  // false: a '0' fill pads with spaces
  int _lead_pad = 0;
  int _trail_pad = 0;
  char _lead_char = ' ';
  char _trail_char = ' ';
};

}  // namespace nuv::txt::out
