// The UTF-8 codec: one character at a time between a code point (a 32-bit
// signed int) and its 1 to 4 bytes. Every operation answers 0 or a negative
// code, and logs its failures (except get_char_seq_len_utf, which callers use
// to probe bytes).
//
// Decoding reads a zero-terminated text: it checks each byte before it reads
// the next, so it never reads past the terminating zero, and it accepts only
// well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). Encoding refuses the same values.
//
//   int c, len;
//   if (Codec8::decode_char(c, text + pos, len) == 0) pos += len;
//   char seq[5];
//   Codec8::encode_char_z(seq, 0x20AC);   // "\xE2\x82\xAC"
#pragma once

namespace nuv::txt::utf8 {

class Codec8 {
 public:
  enum Err {
    Err_INVALID_TRAIL = -3493,  // a byte after the lead byte does not fit
    Err_INVALID_LEAD = -3496,   // a byte that cannot start a character
    Err_OUT_OF_RANGE = -3497    // a value that is not a Unicode scalar value
  };

  static constexpr int MAX_SEQ_LEN = 4;

  static int get_char_seq_len_ucs(int& len, int c);
  static int get_char_seq_len_utf(int& len, char lead) noexcept;
  static int encode_char(char seq[], int c, int& len);
  // As encode_char, then a terminating zero (seq holds MAX_SEQ_LEN + 1).
  static int encode_char_z(char seq_z[], int c);
  static int decode_char(int& c, const char seq[], int& len);
  static int decode_char(int& c, const char seq[]);
};

}  // namespace nuv::txt::utf8
