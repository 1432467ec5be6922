// Turns any byte string into printable ASCII and back, for values stored
// where only plain text is safe (registry values).
//
// Bytes in LOW..HIGH stand for themselves unless they are in the extra set
// or are the escape character; the escape character is doubled; newline,
// tab and carriage return become escape + "n", "t", "r"; any other byte
// becomes escape + "x" + two upper-case hexadecimal digits.
//
//   nuv::txt::StringEscaper<char, 32, 126> esc;   // escape character '\'
//   std::string stored;
//   esc.escape(stored, "line 1\nline 2");        // "line 1\nline 2" with a literal \n
//   std::string back;
//   int ret = esc.unescape(back, stored);         // 0, back == the original
#pragma once

#include <string>

namespace nuv::txt {

template <class C, int LOW, int HIGH>
class StringEscaper {
  static_assert(sizeof(C) == 1, "escapes bytes");

 public:
  enum Err {
    Err_UNEXPECTED_END = -3483,  // the text ends inside an escape sequence
    Err_INVALID_SEQ = -3484      // an escape sequence is invalid
  };

  using String = std::basic_string<C>;

  explicit StringEscaper(const String& extra_set = String(), C escape_char = C(92))
      : _extra_set(extra_set), _escape_char(escape_char) {}
  virtual ~StringEscaper() = default;

  void set_extra_set(const String& extra_set) { _extra_set = extra_set; }
  const String& get_extra_set() const { return _extra_set; }
  void set_escape_char(C escape_char) { _escape_char = escape_char; }
  C get_escape_char() const { return _escape_char; }

  void escape(String& dest, const String& src) const;
  // The output holds what was decoded before a failure.
  int unescape(String& dest, const String& src) const;

 private:
  static int hex_digit_value(C c);

  String _extra_set;
  C _escape_char;
};

template <class C, int LOW, int HIGH>
void StringEscaper<C, LOW, HIGH>::escape(String& dest, const String& src) const {
  static const char hex_digits[] = "0123456789ABCDEF";
  dest.clear();
  for (const C c : src) {
    const int b = static_cast<unsigned char>(c);
    if (c == _escape_char) {
      dest += _escape_char;
      dest += _escape_char;
    } else if (b == 10) {
      dest += _escape_char;
      dest += C('n');
    } else if (b == 9) {
      dest += _escape_char;
      dest += C('t');
    } else if (b == 13) {
      dest += _escape_char;
      dest += C('r');
    } else if (b >= LOW && b <= HIGH && _extra_set.find(c) == String::npos) {
      dest += c;
    } else {
      dest += _escape_char;
      dest += C('x');
      dest += C(hex_digits[b >> 4]);
      dest += C(hex_digits[b & 15]);
    }
  }
}

template <class C, int LOW, int HIGH>
int StringEscaper<C, LOW, HIGH>::unescape(String& dest, const String& src) const {
  dest.clear();
  const size_t len = src.size();
  size_t pos = 0;
  while (pos < len) {
    const C c = src[pos++];
    if (c != _escape_char) {
      dest += c;
      continue;
    }
    if (pos >= len) return Err_UNEXPECTED_END;
    const C code = src[pos++];
    if (code == _escape_char) {
      dest += _escape_char;
    } else if (code == C('n')) {
      dest += C(10);
    } else if (code == C('t')) {
      dest += C(9);
    } else if (code == C('r')) {
      dest += C(13);
    } else if (code == C('x')) {
      int val = 0;
      for (int i = 0; i < 2; ++i) {
        if (pos >= len) return Err_UNEXPECTED_END;
        const int digit = hex_digit_value(src[pos++]);
        if (digit < 0) return Err_INVALID_SEQ;
        val = val * 16 + digit;
      }
      dest += static_cast<C>(val);
    } else {
      return Err_INVALID_SEQ;
    }
  }
  return 0;
}

template <class C, int LOW, int HIGH>
int StringEscaper<C, LOW, HIGH>::hex_digit_value(C c) {
  if (c >= C('0') && c <= C('9')) return c - C('0');
  if (c >= C('A') && c <= C('F')) return c - C('A') + 10;
  if (c >= C('a') && c <= C('f')) return c - C('a') + 10;
  return -1;
}

}  // namespace nuv::txt
