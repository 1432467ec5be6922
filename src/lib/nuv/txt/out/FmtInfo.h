#pragma once

namespace nuv::txt::out {

// The modifiers of one placeholder ("m8Xrw0" in "%2m8Xrw0%"), parsed into a
// fresh object per placeholder.
class FmtInfo {
public:
  static constexpr int NO_WIDTH = 2147483647;

  enum Align { Align_LEFT = 0, Align_RIGHT, Align_CENTER, Align_LEFT_PADDED };
  enum Notation { Notation_GENERAL = 0, Notation_FIXED, Notation_EXP };
  enum Case { Case_DEFAULT = 0, Case_UPPER, Case_LOWER };
  enum Sign { Sign_MINUS = 0, Sign_SPACE, Sign_PLUS };

  virtual ~FmtInfo() = default;

  // Parses [mod_beg, mod_end); extra_arr holds the argument's four extra ints
  // for "!" and "$k". Returns false when the modifiers are broken: the
  // placeholder then prints nothing.
  bool parse(const char* mod_beg, const char* mod_end, const int extra_arr[4]);

  bool has_width() const { return _width != NO_WIDTH; }

  int _width = NO_WIDTH;
  int _radix = 10;
  int _precision = 6;
  int _group = 0;
  int _exp_digits = 0;
  int _align = Align_LEFT;
  int _notation = Notation_GENERAL;
  int _case = Case_DEFAULT;
  int _sign = Sign_MINUS;
  char _fill = ' ';
  bool _keep_zeros_flag = false;
  bool _truncate_flag = false;
};

}  // namespace nuv::txt::out
