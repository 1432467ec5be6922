/*
 * Implements the UTF-8 checks and conversions as loops that decode or encode one character per
 * step through Codec8 and return the first nonzero result. Private helpers take a pointer and a
 * length, so the C-string and std::string overloads share one body; the C-string overloads measure
 * the length first. Both case conversions share one loop. It maps each decoded code point through
 * a function pointer and logs which step failed, using the caller's message.
 */
#include "nuv/txt/utf8/fnc.h"

#include <cstring>

#include "nuv/txt/unicode/CharData.h"
#include "nuv/txt/utf8/Codec8.h"
#include "nuv/util/log_fmt.h"

namespace nuv::txt::utf8 {

namespace {

// Decodes the characters of text[0, len); the byte at len is readable (the
// terminating zero of a C string or a std::string).
int check_range(const char* text, size_t len) {
  size_t pos = 0;
  while (pos < len) {
    int c = 0;
    int seq_len = 0;
    // decode_char gets no length, only text + pos, so a sequence starting before len may read
    // bytes at or beyond it; seq_len alone advances pos.
    const int ret = Codec8::decode_char(c, text + pos, seq_len);
    if (ret != 0) return ret;
    pos += static_cast<size_t>(seq_len);
  }
  return 0;
}

// Each 16-bit unit is encoded on its own as one code point. dest is cleared first, so after a
// failure it holds only the units converted before the failing one.
int conv_ucs2_range(std::string& dest, const char16_t* src, size_t len) {
  dest.clear();
  for (size_t pos = 0; pos < len; ++pos) {
    char seq[Codec8::MAX_SEQ_LEN + 1];
    int seq_len = 0;
    const int ret = Codec8::encode_char(seq, src[pos], seq_len);
    if (ret != 0) return ret;
    dest.append(seq, static_cast<size_t>(seq_len));
  }
  return 0;
}

int conv_utf8_range_to_ucs2(std::u16string& dest, const char* src, size_t len) {
  dest.clear();
  size_t pos = 0;
  while (pos < len) {
    int c = 0;
    int seq_len = 0;
    const int ret = Codec8::decode_char(c, src + pos, seq_len);
    if (ret != 0) return ret;
    // UCS-2 has one unit per code point, so anything that would need a surrogate pair is refused.
    // For example, a four-byte sequence decoding to 0x1F600 stops the call here, and dest keeps
    // the earlier units.
    if (c > 0xFFFF) return Codec8::Err_OUT_OF_RANGE;
    dest.push_back(static_cast<char16_t>(c));
    pos += static_cast<size_t>(seq_len);
  }
  return 0;
}

// Stops at the terminating zero or once pos reaches max_len. A character starting before max_len
// is read whole even if it runs past it. msg_decode is formatted with the byte position, and
// msg_encode with the position and the mapped value.
int conv_case(std::string& dest, const char* src_z, int max_len, int32_t (*map)(int32_t) noexcept,
              const char* msg_decode, const char* msg_encode) {
  dest.clear();
  int pos = 0;
  // The limit counts bytes, not characters. With max_len 3 and text "a" then a two-byte character,
  // positions 0 and 1 are read, pos becomes 3 and the loop ends.
  while (src_z[pos] != '\0' && pos < max_len) {
    int c = 0;
    int seq_len = 0;
    int ret = Codec8::decode_char(c, src_z + pos, seq_len);
    if (ret != 0) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, msg_decode, pos);
      return ret;
    }
    const int mapped = map(c);
    char seq[Codec8::MAX_SEQ_LEN + 1];
    int out_len = 0;
    ret = Codec8::encode_char(seq, mapped, out_len);
    if (ret != 0) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, msg_encode, pos, static_cast<uint32_t>(mapped));
      return ret;
    }
    dest.append(seq, static_cast<size_t>(out_len));
    pos += seq_len;
  }
  return 0;
}

}  // namespace

// strlen stops at the terminating zero, which is the readable byte check_range expects at len.
int check_string(const char* text_z) { return check_range(text_z, std::strlen(text_z)); }

int check_string(const std::string& text) { return check_range(text.c_str(), text.size()); }

// Decodes only the first character at seq; the code point is dropped and only the result code is
// answered.
int check_char(const char* seq) {
  int c = 0;
  return Codec8::decode_char(c, seq);
}

int conv_char_to_str(std::string& str, int c) {
  char seq[Codec8::MAX_SEQ_LEN + 1];
  const int ret = Codec8::encode_char_z(seq, c);
  if (ret == 0) str = seq;
  return ret;
}

// dest is not cleared here, unlike in the UCS-2 conversions. On failure it keeps everything
// decoded before the bad sequence.
int conv_utf8_to_ucs4(std::u32string& dest, const char* src_z) {
  int pos = 0;
  while (src_z[pos] != '\0') {
    int c = 0;
    int seq_len = 0;
    const int ret = Codec8::decode_char(c, src_z + pos, seq_len);
    if (ret != 0) return ret;
    dest.push_back(static_cast<char32_t>(c));
    pos += seq_len;
  }
  return 0;
}

int conv_ucs4_to_utf8(std::string& dest, const char32_t* src_z) {
  // Stops at the first zero element, so an embedded U+0000 ends the conversion there.
  for (int pos = 0; src_z[pos] != 0; ++pos) {
    char seq[Codec8::MAX_SEQ_LEN + 1];
    int seq_len = 0;
    const int ret = Codec8::encode_char(seq, static_cast<int>(src_z[pos]), seq_len);
    if (ret != 0) return ret;
    dest.append(seq, static_cast<size_t>(seq_len));
  }
  return 0;
}

// Counts units by hand because strlen works only on char strings.
int conv_ucs2_to_utf8(std::string& dest, const char16_t* src_z) {
  size_t len = 0;
  while (src_z[len] != 0) ++len;
  return conv_ucs2_range(dest, src_z, len);
}

int conv_ucs2_to_utf8(std::string& dest, const std::u16string& src) {
  return conv_ucs2_range(dest, src.c_str(), src.size());
}

int conv_utf8_to_ucs2(std::u16string& dest, const char* src_z) {
  size_t len = 0;
  while (src_z[len] != '\0') ++len;
  return conv_utf8_range_to_ucs2(dest, src_z, len);
}

int conv_utf8_to_ucs2(std::u16string& dest, const std::string& src) {
  return conv_utf8_range_to_ucs2(dest, src.c_str(), src.size());
}

// %1% receives the source byte index and %2X% the mapped value in hex, matching the arguments
// conv_case passes to log_fmt.
int conv_to_lower_case(std::string& dest, const char* src_z, int max_len) {
  return conv_case(dest, src_z, max_len, &unicode::CharData::to_lower,
                   "conv_to_lower_case(): Cannot decode UTF-8 character at source index %1%.",
                   "conv_to_lower_case(): Cannot encode character at source index %1% to UTF-8 (val: 0x%2X%).");
}

int conv_to_upper_case(std::string& dest, const char* src_z, int max_len) {
  return conv_case(dest, src_z, max_len, &unicode::CharData::to_upper,
                   "conv_to_upper_case(): Cannot decode UTF-8 character at source index %1%.",
                   "conv_to_upper_case(): Cannot encode character at source index %1% to UTF-8 (val: 0x%2X%).");
}

}  // namespace nuv::txt::utf8
