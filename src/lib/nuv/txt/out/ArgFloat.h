#pragma once

#include <cstdint>

#include "nuv/math/FloatMultiPrecPrint.h"
#include "nuv/txt/out/ArgNumBase.h"

namespace nuv::txt::out {

// Prints a double in general, fixed or exponent notation from its shortest
// identifying digits (nuv::math::FloatMultiPrecPrint). Rounding to the
// printed decimals adds half a unit of the last printed place and takes the
// digits of the nearest double to the sum, cut after that place. NaN and
// infinities print as "nan", "inf" and "-inf". The digit generator belongs
// to the formatter, which keeps one for all its numbers.
class ArgFloat final : public ArgNumBase {
public:
  using DigitGen = nuv::math::FloatMultiPrecPrint<4>;

  ArgFloat(PrintInterface& dev, const FmtInfo& fmt, double val, DigitGen& gen);

  void print();

  int get_total_length() override;
  int get_fit_length() override;
  void print_sign() override;
  void print_digits(int first_pos, int count) override;

private:
  static constexpr int MAX_NBR_DIGITS = 208;

  // Sets up the digits of mag and the place of the leading one.
  void start_digits(double mag);
  // Reads the digits of the started sequence.
  void collect_rest();
  void layout(int lead_pos);
  void round_digits_at(int pos);
  int digit_at(std::int64_t pos) const;
  // The digits (and the sign, when print_sign left it to them) in one piece
  // where that is simple; false: nothing printed.
  bool print_plain_digits();
  bool plain_digits_fit() const;
  static constexpr int PLAIN_SIZE = 96;
  void trim_decimals();

  // The digits read are the generator's own block when it settled them at
  // set-up, else _digit_arr, which rounding also writes.
  void own_digits();

  double _val;
  DigitGen& _gen;
  unsigned char _digit_arr[MAX_NBR_DIGITS];  // from the leading digit down
  const unsigned char* _digits = _digit_arr;
  int _digits_room = MAX_NBR_DIGITS;  // bytes readable at _digits
  int _nbr_digits = 0;
  int _lead_pos = 0;  // E: the power of the radix of the leading digit

  const char* _special_0 = nullptr;  // "nan" or "inf" instead of digits
  int _nbr_sign_chars = 0;
  char _sign_char = '\0';
  bool _exp_form_flag = false;
  int _exponent = 0;  // of the exponent form; 0 in fixed form
  int _nbr_exp_sign_chars = 0;
  int _nbr_exp_digits = 0;
  int _nbr_int_digits = 0;
  int _nbr_decimals = 0;
  int _len_no_dec = 0;
  bool _sign_with_digits_flag = false;  // print_sign left the sign to print_plain_digits
};

}  // namespace nuv::txt::out
