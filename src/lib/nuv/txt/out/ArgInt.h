#pragma once

#include <cstdint>

#include "nuv/txt/out/ArgNumBase.h"

namespace nuv::txt::out {

// Prints an integer in radix 2, 10 or 16, with sign, grouping and padding.
class ArgInt : public ArgNumBase {
public:
  // A negative value is given as its magnitude with neg_flag set.
  ArgInt(PrintInterface& dev, const FmtInfo& fmt, std::uint64_t magnitude, bool neg_flag);

  void print();

  int get_total_length() override;
  void print_sign() override;
  void print_digits(int first_pos, int count) override;

private:
  template <unsigned RADIX>
  void split_digits(std::uint64_t rest);

  int _nbr_digits = 0;
  int _sign = 0;  // -1, 0, 1
  int _nbr_sign_chars = 0;
  char _sign_char = '\0';
  std::uint64_t _magnitude;
  int _radix;
  unsigned char _digit_arr[64];  // least significant first
};

}  // namespace nuv::txt::out
