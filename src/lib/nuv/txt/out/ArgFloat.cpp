#include "nuv/txt/out/ArgFloat.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "nuv/txt/out/PrintInterface.h"

namespace nuv::txt::out {

namespace {

using Float = nuv::math::FloatMultiPrec<4>;
using DigitGen = ArgFloat::DigitGen;

int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int count_digits(unsigned int v, int radix) {
  int n = 1;
  if (radix == 10) {
    if (v < 10000) return n + (v >= 10) + (v >= 100) + (v >= 1000);  // exponents: no loop to mispredict
    for (; v >= 10; v /= 10) ++n;  // a division by a constant is a multiplication
    return n;
  }
  for (; v >= unsigned(radix); v /= unsigned(radix)) ++n;
  return n;
}

// Writes the digits of v in the radix backwards from end; returns the first.
char* put_uint_backwards(char* end, unsigned int v, int radix, char letter_a) {
  if (radix == 10) {
    do {
      *--end = char('0' + v % 10);
      v /= 10;
    } while (v != 0);
    return end;
  }
  do {
    const unsigned d = v % unsigned(radix);
    *--end = d < 10 ? char('0' + d) : char(letter_a + int(d) - 10);
    v /= unsigned(radix);
  } while (v != 0);
  return end;
}

// The binary exponent of the gap between mag and the next double above it.
int gap_log2(double mag) {
  const int biased = int((std::bit_cast<std::uint64_t>(mag) >> 52) & 0x7FF);
  return (biased != 0 ? biased : 1) - 1075;
}

int clamp_int(std::int64_t v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : (v < 0 ? 0 : int(v)); }

}  // namespace

ArgFloat::ArgFloat(PrintInterface& dev, const FmtInfo& fmt, double val, DigitGen& gen)
: ArgNumBase(dev, fmt), _val(val), _gen(gen) {}

void ArgFloat::print() {
  const bool nan_flag = std::isnan(_val);
  const bool neg_flag = (!nan_flag) & std::signbit(_val) & (_val != 0.0);  // no branch on a random sign
  _nbr_sign_chars = int((!nan_flag) & ((_fmt._sign != FmtInfo::Sign_MINUS) | neg_flag));
  // By arithmetic: a conditional here became a branch on the random sign.
  const int positive_char = _fmt._sign == FmtInfo::Sign_PLUS ? '+' : ' ';
  _sign_char = char(positive_char + (('-' - positive_char) & -int(neg_flag)));
  if (nan_flag || std::isinf(_val)) {
    _special_0 = nan_flag ? "nan" : "inf";
    _zero_fill_flag = false;
    _len_no_dec = _nbr_sign_chars + 3;
    print_number(0, 0, 0);
    return;
  }

  // The first pass needs only the place of the leading digit: the digits
  // themselves come from the rounded value, unless nothing is rounded.
  const double mag = std::fabs(_val);
  if (mag != 0.0) start_digits(mag);
  layout(_lead_pos);
  bool digits_flag = mag == 0.0;
  const bool fits_flag = !_fmt.has_width() || _len_no_dec <= _fmt._width;
  if (fits_flag && !_fmt._truncate_flag && mag != 0.0) {
    const int lead_pos = _lead_pos;
    const std::int64_t last = std::int64_t(_exp_form_flag ? _exponent : 0) - _nbr_decimals;
    // Half a unit of the last printed place below a quarter of the double's
    // gap cannot move the sum off the double (it rounds to nearest): the
    // digits already started are the rounded value's. That is every value
    // printed to more places than it has, as the shortest forms are.
    const double radix_log2 = _fmt._radix == 10 ? 3.321928094887362 : std::log2(double(_fmt._radix));
    const double last_log2 = double(last) * radix_log2;
    if (last_log2 < double(gap_log2(mag)) - 2.0) {
      collect_rest();
      digits_flag = true;
    } else if (last_log2 >= -1200.0) {  // far below the smallest double, half a unit moves nothing
      Float half = DigitGen::power(_fmt._radix, int(last));
      half.mul_pow2(-1);
      Float sum;
      sum.from_dbl(mag);
      sum.add(half);
      const double rounded = sum.to_dbl();
      if (std::isinf(rounded)) {
        // Beyond the largest double: round the digits themselves.
        collect_rest();
        round_digits_at(int(last));
      } else {
        start_digits(rounded);
        collect_rest();
      }
      digits_flag = true;
      if (_lead_pos != lead_pos) layout(_lead_pos);
    }
  }
  if (!digits_flag) collect_rest();
  trim_decimals();
  if (_fmt.has_width()) {
    print_number(_nbr_int_digits, 0, 0);
    return;
  }
  // Without a width nothing pads and nothing overflows: the layout comes
  // down to the sign and the digits.
  print_sign();
  print_digits(0, 0);
}

void ArgFloat::start_digits(double mag) {
  _gen.init(mag, _fmt._radix);
  _gen.start();
  _digits = _digit_arr;
  _digits_room = MAX_NBR_DIGITS;
  _nbr_digits = 0;
  _lead_pos = _gen.get_k() - 1;
}

void ArgFloat::collect_rest() {
  int nbr_settled = 0;
  const unsigned char* settled = _gen.get_settled_digits(nbr_settled);
  if (settled != nullptr && _nbr_digits == 0 && _gen.get_index() == 1 && nbr_settled <= DigitGen::MAX_SETTLED) {
    // Read where they are: a copy would cost more than the reading, and
    // reloading bytes just stored in pieces stalls.
    _digits = settled;
    _digits_room = DigitGen::MAX_SETTLED;
    _nbr_digits = nbr_settled;
    return;
  }
  own_digits();
  for (;;) {
    if (_nbr_digits < MAX_NBR_DIGITS) _digit_arr[_nbr_digits++] = static_cast<unsigned char>(_gen.get_digit());
    if (_gen.is_done()) break;
    _gen.next_digit();
  }
}

void ArgFloat::own_digits() {
  if (_digits != _digit_arr) std::memcpy(_digit_arr, _digits, std::size_t(_nbr_digits));
  _digits = _digit_arr;
  _digits_room = MAX_NBR_DIGITS;
}

void ArgFloat::layout(int lead_pos) {
  const int radix = _fmt._radix;
  // Evaluated whole, without a branch on the leading place of a random value.
  _exp_form_flag = (_fmt._notation == FmtInfo::Notation_EXP) |
                   ((_fmt._notation == FmtInfo::Notation_GENERAL) & ((lead_pos >= 10) | (lead_pos < -_fmt._precision)));
  std::int64_t len = 0;
  if (_exp_form_flag) {
    const int group = _fmt._group > 0 ? _fmt._group : 1;
    _exponent = group == 1 ? lead_pos : floor_div(lead_pos, group) * group;
    _nbr_int_digits = clamp_int(std::int64_t(lead_pos) - _exponent + 1);
    _nbr_exp_sign_chars = int((_exponent < 0) | (_fmt._sign != FmtInfo::Sign_MINUS));
    const int needed = count_digits(unsigned(_exponent < 0 ? -_exponent : _exponent), radix);
    _nbr_exp_digits = needed > _fmt._exp_digits ? needed : _fmt._exp_digits;
    len = 1 + std::int64_t(_nbr_exp_sign_chars) + _nbr_exp_digits;
  } else {
    _exponent = 0;
    _nbr_int_digits = lead_pos < 0 ? 1 : lead_pos + 1;
    _nbr_exp_sign_chars = 0;
    _nbr_exp_digits = 0;
  }
  const int sep = _fmt._group > 0 ? (_nbr_int_digits - 1) / _fmt._group : 0;
  len += std::int64_t(_nbr_int_digits) + sep + _nbr_sign_chars;
  _len_no_dec = clamp_int(len);
  _nbr_decimals = _fmt._precision;
  if (_fmt.has_width()) {
    const std::int64_t room = std::int64_t(_fmt._width) - len - 1;
    if (room < _nbr_decimals) _nbr_decimals = room > 0 ? int(room) : 0;
  }
}

void ArgFloat::trim_decimals() {
  if (_fmt._keep_zeros_flag || _special_0 != nullptr) return;
  // Only the printed places count: the digits beyond them were cut.
  const std::int64_t base = _exp_form_flag ? _exponent : 0;
  const std::int64_t last_printed = std::int64_t(_lead_pos) - (base - _nbr_decimals);
  int decimals = 0;
  for (std::int64_t i = (last_printed < _nbr_digits - 1 ? last_printed : _nbr_digits - 1); i >= 0; --i) {
    if (_digits[i] != 0) {
      const std::int64_t wanted = base - (std::int64_t(_lead_pos) - i);
      decimals = wanted > 0 ? int(wanted) : 0;
      break;
    }
  }
  _nbr_decimals = decimals;
}

void ArgFloat::round_digits_at(int pos) {
  const int radix = _fmt._radix;
  const bool up = 2 * digit_at(std::int64_t(pos) - 1) >= radix;
  own_digits();
  int keep = _lead_pos - pos + 1;  // digits at the places lead_pos .. pos
  if (keep < 0) keep = 0;
  if (keep > MAX_NBR_DIGITS - 1) keep = MAX_NBR_DIGITS - 1;
  for (int i = _nbr_digits; i < keep; ++i) _digit_arr[i] = 0;
  _nbr_digits = keep;
  if (!up) return;
  if (keep == 0) {
    _digit_arr[0] = 1;
    _nbr_digits = 1;
    _lead_pos = pos;
    return;
  }
  for (int i = keep - 1; i >= 0; --i) {
    if (++_digit_arr[i] < radix) return;
    _digit_arr[i] = 0;
  }
  for (int i = _nbr_digits; i > 0; --i) _digit_arr[i] = _digit_arr[i - 1];
  _digit_arr[0] = 1;
  ++_nbr_digits;
  ++_lead_pos;
}

int ArgFloat::digit_at(std::int64_t pos) const {
  if (pos > _lead_pos || _nbr_digits == 0) return 0;
  const std::int64_t i = _lead_pos - pos;
  return i < _nbr_digits ? _digits[i] : 0;
}

int ArgFloat::get_total_length() {
  if (_special_0 != nullptr) return _len_no_dec;
  const bool point = _fmt._precision >= 1 && (_nbr_decimals > 0 || _fmt._keep_zeros_flag);
  return clamp_int(std::int64_t(_len_no_dec) + (point ? 1 : 0) + _nbr_decimals);
}

int ArgFloat::get_fit_length() { return _len_no_dec; }

void ArgFloat::print_sign() {
  // Right before the digits (no padding between), the sign joins the plain
  // digits' text: one piece, and no branch on a random sign.
  if (_lead_pad == 0 && plain_digits_fit()) {
    _sign_with_digits_flag = true;
    return;
  }
  if (_nbr_sign_chars > 0) _dev.put_char(_sign_char);
}

namespace {

// Characters gathered on the stack and handed to the device in runs.
class CharRun {
public:
  explicit CharRun(DevInterface& dev) : _dev(dev) {}
  ~CharRun() { flush(); }
  CharRun(const CharRun&) = delete;
  CharRun& operator=(const CharRun&) = delete;

  void put(char c) {
    if (_len == SIZE) flush();
    _buf[_len++] = c;
  }
  // count characters from conv(i), i = 0 .. count - 1.
  template <typename Conv>
  void put_each(int count, Conv conv) {
    for (int i = 0; i < count;) {
      if (_len == SIZE) flush();
      const int n = (count - i < SIZE - _len) ? count - i : SIZE - _len;
      for (int j = 0; j < n; ++j) _buf[_len + j] = conv(i + j);
      _len += n;
      i += n;
    }
  }
  void flush() {
    _dev.put_chars(_buf, _len);
    _len = 0;
  }

private:
  static constexpr int SIZE = 64;
  DevInterface& _dev;
  char _buf[SIZE];
  int _len = 0;
};

}  // namespace

bool ArgFloat::plain_digits_fit() const {
  if (_special_0 != nullptr || _fmt._group > 0 || _fmt._radix > 10) return false;
  const bool point = _fmt._precision >= 1 && (_nbr_decimals > 0 || _fmt._keep_zeros_flag);
  const std::int64_t len = _nbr_sign_chars + std::int64_t(_nbr_int_digits) + (point ? 1 + std::int64_t(_nbr_decimals) : 0) +
                           (_exp_form_flag ? 1 + _nbr_exp_sign_chars + std::int64_t(_nbr_exp_digits) : 0);
  return len <= PLAIN_SIZE;
}

bool ArgFloat::print_plain_digits() {
  // Most numbers: no grouping, digits below ten, a short text made in one
  // piece and handed to the device at once.
  constexpr int SLACK = 16;  // the digits go out sixteen at a time
  if (!_sign_with_digits_flag && !plain_digits_fit()) return false;  // print_sign found it fits
  const bool point = _fmt._precision >= 1 && (_nbr_decimals > 0 || _fmt._keep_zeros_flag);
  char text[PLAIN_SIZE + SLACK];
  char* out = text;
  *out = _sign_char;
  out += _sign_with_digits_flag ? _nbr_sign_chars : 0;
  // Members copied first: the character stores below may alias them.
  const unsigned char* const digits = _digits;
  const std::int64_t room = _digits_room;
  const std::int64_t nbr_digits = _nbr_digits;
  const std::int64_t base = _exp_form_flag ? _exponent : 0;
  const std::int64_t top = std::int64_t(_lead_pos) - base;  // index of the place base in the digits
  // count places from the one at first_index down, zeros outside the digits.
  const auto put_places = [&](std::int64_t first_index, std::int64_t count) {
    std::int64_t i = first_index;
    const std::int64_t end = first_index + count;
    for (; i < end && i < 0; ++i) *out++ = '0';
    const std::int64_t stored_end = end < nbr_digits ? end : nbr_digits;
    if (i >= 0 && stored_end > i && stored_end - i <= 16 && i + 16 <= room) {
      // Up to sixteen digits by a fixed-size conversion, without a loop whose
      // end would follow the digit count; the characters past them are
      // overwritten or left out.
      std::uint64_t sixteen[2];
      std::memcpy(sixteen, digits + i, 16);
      sixteen[0] += 0x3030303030303030u;
      sixteen[1] += 0x3030303030303030u;
      std::memcpy(out, sixteen, 16);
      out += stored_end - i;
      i = stored_end;
    }
    // Eight digits below ten become their characters by one addition.
    for (; i + 8 <= stored_end; i += 8, out += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, digits + i, 8);
      eight += 0x3030303030303030u;
      std::memcpy(out, &eight, 8);
    }
    for (; i < stored_end; ++i) *out++ = char('0' + digits[i]);
    for (; i < end; ++i) *out++ = '0';
  };
  const std::int64_t nbr_decimals = point ? _nbr_decimals : 0;
  if ((base == _lead_pos) & (_nbr_int_digits == 1) & (nbr_decimals < nbr_digits) & (nbr_decimals <= 16) & (room >= 17)) {
    // The shortest numbers' exponent form: the leading digit, the point and
    // up to sixteen stored decimals, each by one fixed-size step (what is
    // written past them is overwritten or left out).
    out[0] = char('0' + digits[0]);
    out[1] = '.';
    out += point ? 2 : 1;
    std::uint64_t sixteen[2];
    std::memcpy(sixteen, digits + 1, 16);
    sixteen[0] += 0x3030303030303030u;
    sixteen[1] += 0x3030303030303030u;
    std::memcpy(out, sixteen, 16);
    out += nbr_decimals;
  } else {
    put_places(top - (_nbr_int_digits - 1), _nbr_int_digits);
    if (point) {
      *out++ = '.';
      put_places(top + 1, _nbr_decimals);
    }
  }
  if (_exp_form_flag) {
    *out++ = _fmt._case == FmtInfo::Case_UPPER ? 'E' : 'e';
    *out = _exponent < 0 ? '-' : '+';  // kept only when counted: no branch on a random sign
    out += _nbr_exp_sign_chars > 0 ? 1 : 0;
    const unsigned mag = unsigned(_exponent < 0 ? -_exponent : _exponent);
    if (_fmt._radix == 10 && mag < 1000) {
      // A double's decimal exponent: its three places in one word, the
      // leading zeros shifted out, stored at once.
      const int needed = 1 + int(mag >= 10) + int(mag >= 100);
      for (int i = needed; i < _nbr_exp_digits; ++i) *out++ = '0';
      const std::uint32_t places = (mag / 100 + '0') | ((mag / 10 % 10 + '0') << 8) | ((mag % 10 + '0') << 16);
      const std::uint32_t word = places >> (8 * (3 - needed));
      std::memcpy(out, &word, 4);
      out += needed;
      _dev.put_chars(text, int(out - text));
      return true;
    }
    char exp_buf[40 + SLACK];
    char* const exp_end = exp_buf + 40;
    const char* exp_first = put_uint_backwards(exp_end, mag, _fmt._radix, 'a');
    const int needed = int(exp_end - exp_first);
    for (int i = needed; i < _nbr_exp_digits; ++i) *out++ = '0';
    if (needed <= SLACK) {
      std::memcpy(out, exp_first, SLACK);  // a fixed-size copy; what lies past the digits is overwritten or left out
    } else {
      std::memcpy(out, exp_first, std::size_t(needed));
    }
    out += needed;
  }
  _dev.put_chars(text, int(out - text));
  return true;
}

void ArgFloat::print_digits(int, int) {
  if (print_plain_digits()) return;
  CharRun out(_dev);
  if (_special_0 != nullptr) {
    for (const char* c = _special_0; *c != '\0'; ++c) {
      out.put(_fmt._case == FmtInfo::Case_UPPER ? char(*c - 'a' + 'A') : *c);
    }
    return;
  }
  const char letter_a = (_fmt._case == FmtInfo::Case_LOWER) ? 'a' : 'A';
  auto digit_char = [letter_a](int d) { return d < 10 ? char('0' + d) : char(letter_a + d - 10); };
  const int base = _exp_form_flag ? _exponent : 0;
  const int group = _fmt._group;
  if (group > 0) {
    for (int r = _nbr_int_digits - 1; r >= 0; --r) {
      out.put(digit_char(digit_at(std::int64_t(base) + r)));
      if (r > 0 && r % group == 0) out.put(' ');
    }
  } else {
    const int top = _nbr_int_digits - 1;
    out.put_each(_nbr_int_digits, [&](int i) { return digit_char(digit_at(std::int64_t(base) + top - i)); });
  }
  if (_fmt._precision >= 1 && (_nbr_decimals > 0 || _fmt._keep_zeros_flag)) {
    out.put('.');
    // The stored digits run down from the leading place: those below the
    // point are read in order, and zeros follow them.
    const std::int64_t first = std::int64_t(_lead_pos) - (std::int64_t(base) - 1);  // index of place base - 1
    const std::int64_t above = first < 0 ? -first : 0;  // places above the leading digit
    const int lead_zeros = int(above < _nbr_decimals ? above : _nbr_decimals);
    out.put_each(lead_zeros, [](int) { return '0'; });
    const std::int64_t stored = std::int64_t(_nbr_digits) - (first + lead_zeros);
    const int from_digits = stored <= 0 ? 0 : int(stored < _nbr_decimals - lead_zeros ? stored : _nbr_decimals - lead_zeros);
    const std::int64_t start = first + lead_zeros;
    out.put_each(from_digits, [&](int i) { return digit_char(_digits[start + i]); });
    out.put_each(_nbr_decimals - lead_zeros - from_digits, [](int) { return '0'; });
  }
  if (!_exp_form_flag) return;
  out.put(_fmt._case == FmtInfo::Case_UPPER ? 'E' : 'e');
  if (_nbr_exp_sign_chars > 0) out.put(_exponent < 0 ? '-' : '+');
  const unsigned mag = unsigned(_exponent < 0 ? -_exponent : _exponent);
  char exp_buf[40];
  char* const exp_end = exp_buf + sizeof exp_buf;
  const char* exp_first = put_uint_backwards(exp_end, mag, _fmt._radix, letter_a);
  const int needed = int(exp_end - exp_first);
  out.put_each(_nbr_exp_digits - needed, [](int) { return '0'; });
  out.put_each(needed, [&](int i) { return exp_first[i]; });
}

}  // namespace nuv::txt::out
