/*
 * Implements the UTF-8/UTF-16 converters, the bounded UTF-8 copy, append and truncation, and the
 * small string helpers declared in fnc.h. The converters and the truncations decode one character
 * at a time through Codec8 or Codec16 and stop at the first error code these answer. The bounded
 * copy checks only lead-byte lengths and trail bytes. append_utf8_bounded finds the end of dest
 * and hands the remaining room to copy_utf8_bounded.
 */
#include "nuv/txt/fnc.h"

#include <cstring>

#include "nuv/txt/utf16/Codec16.h"
#include "nuv/txt/utf8/Codec8.h"
#include "nuv/txt/utf8/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::txt {

using utf16::Codec16;
using utf8::Codec8;

int conv_utf8_to_utf16(std::u16string& dest, const char* src_z) {
  try {
    dest.clear();
    // Each UTF-8 byte yields at most one UTF-16 unit, so the byte count bounds the result.
    dest.reserve(std::strlen(src_z));
    int pos = 0;
    while (src_z[pos] != '\0') {
      int c = 0;
      int len = 0;
      int ret = Codec8::decode_char(c, src_z + pos, len);
      // The extra unit holds the terminating zero that encode_char_z writes.
      char16_t seq[Codec16::MAX_SEQ_LEN + 1];
      if (ret == 0) ret = Codec16::encode_char_z(seq, c);
      if (ret != 0) return ret;
      // Code points above 0xFFFF take a surrogate pair: U+1F600 appends two units, U+00E9 one.
      dest.append(seq, (c > 0xFFFF) ? 2 : 1);
      pos += len;
    }
    return 0;
  } catch (...) {
    // A failed allocation from reserve or append is caught here and turned into Err_EXCEPTION.
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "conv_utf8_to_utf16(): Exception");
    return Err_EXCEPTION;
  }
}

int conv_utf16_to_utf8(std::string& dest, const char16_t* src_z) {
  try {
    dest.clear();
    int pos = 0;
    while (src_z[pos] != 0) {
      int c = 0;
      int len = 0;
      int ret = Codec16::decode_char(c, src_z + pos, len);
      char seq[Codec8::MAX_SEQ_LEN + 1];
      if (ret == 0) ret = Codec8::encode_char_z(seq, c);
      if (ret != 0) return ret;
      // encode_char_z terminates seq, so this appends exactly the encoded bytes.
      dest += seq;
      pos += len;
    }
    return 0;
  } catch (...) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "conv_utf16_to_utf8(): Exception");
    return Err_EXCEPTION;
  }
}

void copy_utf8_bounded(char* dest, const char* src_z, int size) {
  if (size <= 0) return;
  int pos = 0;
  while (src_z[pos] != '\0') {
    int len = 0;
    // pos + len >= size keeps a byte for the terminating zero: with size 4 and "añ", 'a' (0 + 1 <
    // 4) and 'ñ' (1 + 2 < 4) are copied, and dest[3] gets the zero.
    if (Codec8::get_char_seq_len_utf(len, src_z[pos]) != 0 || pos + len >= size) break;
    // The whole sequence must be there: a zero (the end) or another lead
    // byte inside it stops the copy before it.
    int i = 1;
    while (i < len && utf8::is_byte_trail(src_z[pos + i])) ++i;
    if (i < len) break;
    std::memcpy(dest + pos, src_z + pos, static_cast<size_t>(len));
    pos += len;
  }
  dest[pos] = '\0';
}

void append_utf8_bounded(char* dest, const char* src_z, int size) {
  int len = 0;
  while (len < size && dest[len] != '\0') ++len;
  // When dest holds no zero within size bytes, nothing is appended.
  if (len < size) copy_utf8_bounded(dest + len, src_z, size - len);
}

bool truncate_utf8(char* text_z, int max_len) {
  if (max_len <= 0) return false;
  int pos = 0;
  while (text_z[pos] != '\0') {
    int c = 0;
    int len = 0;
    // With max_len 3 and "añb": 'a' ends at 1, below 3; 'ñ' would end at 3, so the text is cut at
    // 1 to "a" and true is answered.
    if (Codec8::decode_char(c, text_z + pos, len) != 0 || pos + len >= max_len) {
      text_z[pos] = '\0';
      return true;
    }
    pos += len;
  }
  return false;
}

bool truncate_utf8(std::string& text, int max_len) {
  if (max_len <= 0) return false;
  const size_t max = static_cast<size_t>(max_len);
  size_t pos = 0;
  while (pos < text.size()) {
    int c = 0;
    int len = 0;
    if (Codec8::decode_char(c, text.c_str() + pos, len) != 0 || pos + static_cast<size_t>(len) >= max) {
      text.resize(pos);
      return true;
    }
    pos += static_cast<size_t>(len);
  }
  return false;
}

bool starts_with(const char* text_z, const char* prefix_z) {
  return std::strncmp(text_z, prefix_z, std::strlen(prefix_z)) == 0;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void make_repeated_char(std::string& str, char c, int count) {
  str.assign(static_cast<size_t>(count > 0 ? count : 0), c);
}

void make_repeated_pattern(std::string& str, const std::string& pattern, int len) {
  str.clear();
  if (pattern.empty() || len <= 0) return;
  const size_t total = static_cast<size_t>(len);
  str.reserve(total);
  while (str.size() < total) str.append(pattern, 0, total - str.size());
}

int replace_all(std::string& text, const std::string& search, const std::string& replacement, size_t start,
                bool backwards_flag, int max_count) {
  if (search.empty()) return 0;
  int count = 0;
  auto may_go_on = [&] { return max_count <= 0 || count < max_count; };
  if (!backwards_flag) {
    size_t pos = start;
    while (may_go_on() && (pos = text.find(search, pos)) != std::string::npos) {
      text.replace(pos, search.size(), replacement);
      // Searching continues behind the inserted text, so replacing "a" by "aa" does not loop.
      pos += replacement.size();
      ++count;
    }
  } else {
    size_t pos = start;
    while (may_go_on() && (pos = text.rfind(search, pos)) != std::string::npos) {
      text.replace(pos, search.size(), replacement);
      ++count;
      // Stops before pos - search.size() would wrap below zero.
      if (pos < search.size()) break;
      // The next occurrence must start at least search.size() earlier, so it cannot overlap the
      // span just replaced.
      pos -= search.size();
    }
  }
  return count;
}

}  // namespace nuv::txt
