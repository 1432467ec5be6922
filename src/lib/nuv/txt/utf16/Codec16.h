// The UTF-16 codec: one character at a time between a code point (a 32-bit
// signed int) and one 16-bit unit or a surrogate pair. Every operation
// answers 0 or a negative code and logs its failures.
//
// Decoding reads a zero-terminated text and looks at the second unit only
// after a lead surrogate, so it never reads past the terminating zero.
//
//   char16_t units[3];
//   Codec16::encode_char_z(units, 0x1F600);   // 0xD83D 0xDE00 0
#pragma once

namespace nuv::txt::utf16 {

class Codec16 {
 public:
  enum Err {
    Err_INVALID_TRAIL = -3491,  // a lead surrogate without its trail surrogate
    Err_INVALID_LEAD = -3492,   // a text that starts with a trail surrogate
    Err_OUT_OF_RANGE = -3497    // a surrogate or a value beyond U+10FFFF
  };

  static constexpr int MAX_SEQ_LEN = 2;

  static int get_char_seq_len_ucs(int& len, int c);
  static int get_char_seq_len_utf(int& len, char16_t lead);
  // Writes the unit or the pair, then a terminating zero (seq holds
  // MAX_SEQ_LEN + 1 units); an empty string on error.
  static int encode_char_z(char16_t seq_z[], int c);
  static int decode_char(int& c, const char16_t seq[], int& len);
  static int decode_char(int& c, const char16_t seq[]);
};

}  // namespace nuv::txt::utf16
