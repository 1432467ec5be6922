/*
 * Turns a 64-bit magnitude and a sign flag into digits in radix 2, 10 or 16 and hands them to
 * ArgNumBase::print_number. That call then uses get_total_length, print_sign and print_digits to
 * lay the number out. The digits are stored least significant first, so printing walks the array
 * from its top index down.
 */
#include "nuv/txt/out/ArgInt.h"

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

ArgInt::ArgInt(PrintInterface& dev, const FmtInfo& fmt, std::uint64_t magnitude, bool neg_flag)
: ArgNumBase(dev, fmt), _magnitude(magnitude), _radix(fmt._radix) {
  _sign = neg_flag ? -1 : (magnitude == 0 ? 0 : 1);
  // A sign character is kept only for a negative value or a '+' or space sign mode: 5 gives "+5"
  // with Sign_PLUS and " 5" with Sign_SPACE.
  if (_fmt._sign != FmtInfo::Sign_MINUS || neg_flag) {
    _nbr_sign_chars = 1;
    _sign_char = neg_flag ? '-' : (_fmt._sign == FmtInfo::Sign_PLUS ? '+' : ' ');
  }
  switch (_radix) {
  case 2: split_digits<2>(magnitude); break;
  case 16: split_digits<16>(magnitude); break;
  default: split_digits<10>(magnitude); break;
  }
}

// A constant radix lets the compiler divide by multiplying.
template <unsigned RADIX>
void ArgInt::split_digits(std::uint64_t rest) {
  // The do-while gives zero one digit, "0"; 64 digits cover any 64-bit value in radix 2.
  do {
    _digit_arr[_nbr_digits++] = static_cast<unsigned char>(rest % RADIX);
    rest /= RADIX;
  } while (rest != 0 && _nbr_digits < 64);
}

void ArgInt::print() { print_number(_nbr_digits, _nbr_digits - 1, _nbr_digits); }

int ArgInt::get_total_length() {
  // There is one separator per full group above the lowest: 1234567 with group 3 gives 2, "1 234
  // 567".
  const int sep = _fmt._group > 0 ? (_nbr_digits - 1) / _fmt._group : 0;
  return _nbr_digits + sep + _nbr_sign_chars;
}

void ArgInt::print_sign() {
  if (_nbr_sign_chars > 0) _dev.put_char(_sign_char);
}

void ArgInt::print_digits(int first_pos, int count) {
  const char letter_a = (_fmt._case == FmtInfo::Case_LOWER) ? 'a' : 'A';
  const int group = _fmt._group;
  for (int pos = first_pos; pos > first_pos - count; --pos) {
    const int d = _digit_arr[pos];
    _dev.put_char(d < 10 ? char('0' + d) : char(letter_a + d - 10));
    if (group > 0 && pos > 0 && pos % group == 0) _dev.put_char(' ');
  }
}

}  // namespace nuv::txt::out
