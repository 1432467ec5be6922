#include "nuv/txt/out/ArgFloat.h"

namespace nuv::txt::out {

ArgFloat::ArgFloat(PrintInterface& dev, const FmtInfo& fmt, double val)
: ArgNumBase(dev, fmt), _val(val) {}

// Doubles are not printed yet.
void ArgFloat::print() {}

int ArgFloat::get_total_length() { return 0; }

void ArgFloat::print_sign() {}

void ArgFloat::print_digits(int, int) {}

}  // namespace nuv::txt::out
