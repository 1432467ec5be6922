#include "nuv/txt/utf8/Codec8.h"

#include <cstdint>

#include "nuv/util/log_fmt.h"

namespace nuv::txt::utf8 {

namespace {

// The magnitude of a negative value, for the log; safe for INT32_MIN.
uint32_t magnitude(int c) { return 0u - static_cast<uint32_t>(c); }

bool is_surrogate(int c) { return c >= 0xD800 && c <= 0xDFFF; }

// The range of the byte after the lead byte: narrower for the leads whose
// full range would allow overlong forms (E0, F0), surrogates (ED) or values
// above U+10FFFF (F4).
void get_second_byte_range(uint8_t lead, uint8_t& lo, uint8_t& hi) {
  lo = 0x80;
  hi = 0xBF;
  switch (lead) {
    case 0xE0: lo = 0xA0; break;
    case 0xED: hi = 0x9F; break;
    case 0xF0: lo = 0x90; break;
    case 0xF4: hi = 0x8F; break;
    default: break;
  }
}

}  // namespace

int Codec8::get_char_seq_len_ucs(int& len, int c) {
  if (c < 0) {
    len = 0;
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "get_char_seq_len_ucs(): character out of range (negative 0x%1X%)",
                  magnitude(c));
    return Err_OUT_OF_RANGE;
  }
  // Surrogate code points are no characters: writing them would make text
  // that no UTF-8 reader (this one included) accepts.
  if (c > 0x10FFFF || is_surrogate(c)) {
    len = 0;
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "get_char_seq_len_ucs(): character out of range (0x%1X%)",
                  static_cast<uint32_t>(c));
    return Err_OUT_OF_RANGE;
  }
  len = (c < 0x80) ? 1 : (c < 0x800) ? 2 : (c < 0x10000) ? 3 : 4;
  return 0;
}

int Codec8::get_char_seq_len_utf(int& len, char lead) noexcept {
  const auto b = static_cast<uint8_t>(lead);
  if (b < 0x80) {
    len = 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
  } else {
    len = 1;
    return Err_INVALID_LEAD;
  }
  return 0;
}

int Codec8::encode_char(char seq[], int c, int& len) {
  const int ret = get_char_seq_len_ucs(len, c);
  if (ret != 0) return ret;
  const auto u = static_cast<uint32_t>(c);
  switch (len) {
    case 1:
      seq[0] = static_cast<char>(u);
      break;
    case 2:
      seq[0] = static_cast<char>(0xC0 | (u >> 6));
      seq[1] = static_cast<char>(0x80 | (u & 0x3F));
      break;
    case 3:
      seq[0] = static_cast<char>(0xE0 | (u >> 12));
      seq[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      seq[2] = static_cast<char>(0x80 | (u & 0x3F));
      break;
    default:
      seq[0] = static_cast<char>(0xF0 | (u >> 18));
      seq[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      seq[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      seq[3] = static_cast<char>(0x80 | (u & 0x3F));
      break;
  }
  return 0;
}

int Codec8::encode_char_z(char seq_z[], int c) {
  int len = 0;
  const int ret = encode_char(seq_z, c, len);
  seq_z[(ret == 0) ? len : 0] = '\0';
  return ret;
}

int Codec8::decode_char(int& c, const char seq[], int& len) {
  c = 0;
  const int ret = get_char_seq_len_utf(len, seq[0]);
  if (ret != 0) return ret;
  const auto lead = static_cast<uint8_t>(seq[0]);
  if (len == 1) {
    c = lead;
    return 0;
  }
  uint32_t val = lead & (0x7Fu >> len);
  uint8_t lo;
  uint8_t hi;
  get_second_byte_range(lead, lo, hi);
  // One byte at a time: a terminating zero fails the test, so nothing
  // behind it is read.
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(seq[i]);
    if (b < lo || b > hi) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "decode_char(): Byte index %1% of the %2%-byte UTF-8 sequence is invalid (0x%3X%).", i, len,
                    static_cast<unsigned>(b));
      return Err_INVALID_TRAIL;
    }
    val = (val << 6) | (b & 0x3Fu);
    lo = 0x80;
    hi = 0xBF;
  }
  c = static_cast<int>(val);
  return 0;
}

int Codec8::decode_char(int& c, const char seq[]) {
  int len = 0;
  return decode_char(c, seq, len);
}

}  // namespace nuv::txt::utf8
