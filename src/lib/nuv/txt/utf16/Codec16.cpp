/*
 * Converts between a code point and UTF-16 one character at a time. get_char_seq_len_ucs validates
 * a code point and gives its unit count, which encode_char_z relies on before writing; decode_char
 * lets get_char_seq_len_utf judge the first unit, and that decides whether a second is read.
 * Failures are logged and returned as negative codes.
 */
#include "nuv/txt/utf16/Codec16.h"

#include <cstdint>

#include "nuv/util/log_fmt.h"

namespace nuv::txt::utf16 {

namespace {

bool is_lead_surrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_trail_surrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

int Codec16::get_char_seq_len_ucs(int& len, int c) {
  if (c < 0) {
    len = 0;
    // Negating as unsigned gives the magnitude even for the most negative int.
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "get_char_seq_len_ucs(): character out of range (negative 0x%1X%)",
                  0u - static_cast<uint32_t>(c));
    return Err_OUT_OF_RANGE;
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    len = 0;
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "get_char_seq_len_ucs(): character out of range (0x%1X%)",
                  static_cast<uint32_t>(c));
    return Err_OUT_OF_RANGE;
  }
  len = (c <= 0xFFFF) ? 1 : 2;
  return 0;
}

int Codec16::get_char_seq_len_utf(int& len, char16_t lead) {
  if (is_trail_surrogate(lead)) {
    // One unit is reported so a caller can step over the stray trail surrogate.
    len = 1;
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "get_char_seq_len_utf(): Invalid lead word (0x%1X%)",
                  static_cast<unsigned>(lead));
    return Err_INVALID_LEAD;
  }
  len = is_lead_surrogate(lead) ? 2 : 1;
  return 0;
}

int Codec16::encode_char_z(char16_t seq_z[], int c) {
  int len = 0;
  const int ret = get_char_seq_len_ucs(len, c);
  if (ret != 0) {
    seq_z[0] = 0;
    return ret;
  }
  if (len == 1) {
    seq_z[0] = static_cast<char16_t>(c);
  } else {
    // For 0x1F600: v = 0xF600, v >> 10 = 0x3D gives 0xD83D, v & 0x3FF = 0x200 gives 0xDE00.
    const auto v = static_cast<uint32_t>(c) - 0x10000u;
    seq_z[0] = static_cast<char16_t>(0xD800u | (v >> 10));
    seq_z[1] = static_cast<char16_t>(0xDC00u | (v & 0x3FFu));
  }
  seq_z[len] = 0;
  return 0;
}

int Codec16::decode_char(int& c, const char16_t seq[], int& len) {
  c = 0;
  const int ret = get_char_seq_len_utf(len, seq[0]);
  if (ret != 0) return ret;
  const uint32_t lead = seq[0];
  if (len == 1) {
    c = static_cast<int>(lead);
    return 0;
  }
  const uint32_t trail = seq[1];
  // A terminating zero here fails the test, so nothing past it is read.
  if (!is_trail_surrogate(trail)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "decode_char(): Invalid end word (0x%1X%)", trail);
    return Err_INVALID_TRAIL;
  }
  // Reverses the split in encode_char_z: 0xD83D, 0xDE00 give 0x1F600.
  c = static_cast<int>(0x10000u + ((lead - 0xD800u) << 10) + (trail - 0xDC00u));
  return 0;
}

int Codec16::decode_char(int& c, const char16_t seq[]) {
  int len = 0;
  return decode_char(c, seq, len);
}

}  // namespace nuv::txt::utf16
