/*
 * Lays out a number for its subclasses. It checks that the number fits its width, splits the
 * padding by alignment, and then writes padding, sign, digits and trailing padding through the
 * subclass's virtual calls.
 */
#include "nuv/txt/out/ArgNumBase.h"

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

void ArgNumBase::print_number(int int_digit_count, int first_pos, int count) {
  if (_fmt.has_width() && get_fit_length() > _fmt._width) {
    _fits_flag = false;
    // When the number is too long, a single '#' is printed if left aligned; otherwise the whole
    // width is filled with '#'.
    put_repeat('#', _fmt._align == FmtInfo::Align_LEFT ? 1 : _fmt._width);
    return;
  }
  const int total = get_total_length();
  const int pad = (_fmt.has_width() && _fmt._width > total) ? _fmt._width - total : 0;
  switch (_fmt._align) {
  case FmtInfo::Align_RIGHT:
    _lead_pad = pad;
    _lead_char = (_fmt._fill == '0' && !_zero_fill_flag) ? ' ' : _fmt._fill;
    break;
  case FmtInfo::Align_CENTER:
    // A pad of 5 centered gives 2 before and 3 after.
    _lead_pad = pad / 2;
    _trail_pad = pad - _lead_pad;
    break;
  case FmtInfo::Align_LEFT_PADDED: _trail_pad = pad; break;
  default: break;
  }

  if (_lead_char == '0') {
    print_sign();
    const int group = _fmt._group;
    if (group > 0 && _fmt._align == FmtInfo::Align_RIGHT) {
      // Slots counted from the right end of the integer digits: every
      // (group + 1)-th slot is a separator, also inside the padding.
      const int used = int_digit_count + (int_digit_count > 0 ? (int_digit_count - 1) / group : 0);
      // Example: 4 digits, group 3, pad 3 gives used 5 ("1 234"). Slots 7, 6 and 5 give ' ', '0',
      // '0', so the output is " 001 234".
      for (int slot = used + _lead_pad - 1; slot >= used; --slot) {
        _dev.put_char(((slot + 1) % (group + 1) == 0) ? ' ' : '0');
      }
    } else {
      put_repeat('0', _lead_pad);
    }
  } else {
    put_repeat(_lead_char, _lead_pad);
    print_sign();
  }
  print_digits(first_pos, count);
  put_repeat(_trail_char, _trail_pad);
}

}  // namespace nuv::txt::out
