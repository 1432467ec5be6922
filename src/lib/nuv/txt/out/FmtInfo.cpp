/*
 * Parses the modifiers of one placeholder into FmtInfo fields one character at a time; a later
 * letter overrides an earlier one and any unknown character is skipped. NumReader shares the parse
 * cursor, so the numbers after m, p, s, e and g move the loop past them. Those numbers can also
 * come from the argument's four extra ints.
 */
#include "nuv/txt/out/FmtInfo.h"

namespace nuv::txt::out {

namespace {

#if defined(__GNUC__)
#define NUV_FMT_INLINE inline __attribute__((always_inline))
#else
#define NUV_FMT_INLINE inline
#endif

// Reads the numbers of the modifiers: decimal digits, "!" (the next extra
// int) or "$k" (the k-th extra int).
class NumReader {
public:
  NumReader(const char*& cur, const char* end, const int extra_arr[4])
  : _cur(cur), _end(end), _extra_arr(extra_arr) {}

  bool starts_number() const {
    return _cur < _end && ((*_cur >= '0' && *_cur <= '9') || *_cur == '!' || *_cur == '$');
  }

  // Inlined: a call per number costs more than reading its digits.
  NUV_FMT_INLINE bool read(int& val) {
    if (_cur >= _end) return false;
    const char c = *_cur;
    if (c == '!') {
      ++_cur;
      // Each "!" takes the next extra int in turn, counted per placeholder; a fifth "!" fails the
      // parse.
      if (_nbr_bang >= 4) return false;
      val = _extra_arr[_nbr_bang++];
      return true;
    }
    if (c == '$') {
      ++_cur;
      int ref = 0;
      // "$k" needs k from 1 to 4 and does not move the "!" count: "$5" or a bare "$" fails.
      if (!read_decimal(ref) || ref < 1 || ref > 4) return false;
      val = _extra_arr[ref - 1];
      return true;
    }
    return read_decimal(val);
  }

private:
  bool read_decimal(int& val) {
    if (_cur >= _end || *_cur < '0' || *_cur > '9') return false;
    int v = 0;
    while (_cur < _end && *_cur >= '0' && *_cur <= '9') {
      // A digit is refused once v reaches 214748364, so v * 10 + 9 never leaves the int range; the
      // largest value accepted is 2147483639.
      if (v >= 214748364) return false;
      v = v * 10 + (*_cur - '0');
      ++_cur;
    }
    val = v;
    return true;
  }

  const char*& _cur;
  const char* _end;
  const int* _extra_arr;
  int _nbr_bang = 0;
};

int not_negative(int v) { return v < 0 ? 0 : v; }

}  // namespace

bool FmtInfo::parse(const char* mod_beg, const char* mod_end, const int extra_arr[4]) {
  const char* cur = mod_beg;
  NumReader num(cur, mod_end, extra_arr);
  while (cur < mod_end) {
    const char c = *cur++;
    // An upper-case letter is folded to find the modifier and selects Case_UPPER, so "X" means
    // upper-case hexadecimal; only b, d and x store the case.
    const bool upper = (c >= 'A' && c <= 'Z');
    const char lc = upper ? char(c - 'A' + 'a') : c;
    const int case_sel = upper ? Case_UPPER : Case_LOWER;
    switch (lc) {
    case '+': _sign = Sign_PLUS; break;
    case '-': _sign = Sign_SPACE; break;
    case 'b': _radix = 2; _case = case_sel; break;
    case 'c': _align = Align_CENTER; break;
    case 'd': _radix = 10; _case = case_sel; break;
    case 'x': _radix = 16; _case = case_sel; break;
    case 'e':
    case 'g':
      _notation = (lc == 'e') ? Notation_EXP : Notation_GENERAL;
      if (num.starts_number()) {
        int v = 0;
        if (!num.read(v)) return false;
        _exp_digits = not_negative(v);
      }
      break;
    case 'f': _notation = Notation_FIXED; break;
    case 'k': _align = Align_LEFT_PADDED; break;
    case 'l': _align = Align_LEFT; break;
    case 'o': _keep_zeros_flag = false; break;
    case 'v': _keep_zeros_flag = true; break;
    case 'r': _align = Align_RIGHT; break;
    case 't': _truncate_flag = true; break;
    case 'm':
    case 'p':
    case 's': {
      int v = 0;
      if (!num.read(v)) return false;
      v = not_negative(v);
      if (lc == 'm') _width = v;
      else if (lc == 'p') _precision = v;
      else _group = v;
      break;
    }
    case 'w':
      // The fill is the next character taken as it stands, even a digit; a "w" at the end of the
      // modifiers is an error.
      if (cur >= mod_end) return false;
      _fill = *cur++;
      break;
    default: break;
    }
  }
  return true;
}

}  // namespace nuv::txt::out
