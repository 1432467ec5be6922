#pragma once

#include "nuv/txt/out/ArgNumBase.h"

namespace nuv::txt::out {

// Prints a double in general, fixed or exponent notation from its shortest
// identifying digits.
class ArgFloat : public ArgNumBase {
public:
  ArgFloat(PrintInterface& dev, const FmtInfo& fmt, double val);

  void print();

  int get_total_length() override;
  void print_sign() override;
  void print_digits(int first_pos, int count) override;

private:
  double _val;
};

}  // namespace nuv::txt::out
