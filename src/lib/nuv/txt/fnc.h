// Text functions of the base library: whole-string conversion between UTF-8
// and UTF-16, bounded copies that keep UTF-8 characters whole, and small
// string helpers. Text is UTF-8 in std::string; UTF-16 (for the wide Windows
// functions) is std::u16string.
//
//   std::u16string wide;
//   if (nuv::txt::conv_utf8_to_utf16(wide, path.c_str()) != 0) { /* logged */ }
#pragma once

#include <string>

namespace nuv::txt {

enum Err { Err_EXCEPTION = -3500 };

// Clear the output, convert character by character and stop at the first
// error (returned and logged). Never throw: a failed allocation answers
// -3500.
int conv_utf8_to_utf16(std::u16string& dest, const char* src_z);
int conv_utf16_to_utf8(std::string& dest, const char16_t* src_z);

// Copy whole UTF-8 characters while the copied bytes plus the next character
// stay below `size`, stopping at the end of the source or at a byte that
// cannot start a character (or a character cut by the end of the source),
// then terminate. A size of 0 writes nothing.
void copy_utf8_bounded(char* dest, const char* src_z, int size);
// The same behind the text already in dest, when that text is shorter than
// `size`.
void append_utf8_bounded(char* dest, const char* src_z, int size);

// When the text with its terminating zero does not fit in max_len bytes, or
// holds a character that cannot be decoded, cuts it after the last whole
// character that ends below max_len and answers true. A max_len of 0 changes
// nothing.
bool truncate_utf8(char* text_z, int max_len);
bool truncate_utf8(std::string& text, int max_len);

bool starts_with(const char* text_z, const char* prefix_z);
bool starts_with(const std::string& text, const std::string& prefix);

// Copies at most max_len characters and a terminating zero (dest holds
// max_len + 1); answers true when the source was cut.
template <class C>
bool copy_bounded(C* dest, const C* src_z, int max_len);

// When the text in dest is not longer than len_max: copies at most len_max
// characters behind it, terminates, takes the appended count from len_max
// and answers true when the source was cut. Otherwise appends nothing and
// answers whether the source has any character.
template <class C>
bool append_bounded(C* dest, const C* src_z, int& len_max);

void make_repeated_char(std::string& str, char c, int count);
// The pattern repeated to exactly len characters, the last copy cut. An
// empty pattern gives an empty string.
void make_repeated_pattern(std::string& str, const std::string& pattern, int len);

// Replaces the occurrences of `search` at or behind `start` (forwards,
// continuing behind each replacement), or at or before it (backwards,
// continuing before each replaced occurrence, so a replacement holding the
// searched text is never searched again). max_count 0: no limit. Answers the
// number of replacements; an empty search text replaces nothing.
int replace_all(std::string& text, const std::string& search, const std::string& replacement, size_t start = 0,
                bool backwards_flag = false, int max_count = 0);

template <class C>
bool copy_bounded(C* dest, const C* src_z, int max_len) {
  int pos = 0;
  for (; pos < max_len && src_z[pos] != 0; ++pos) dest[pos] = src_z[pos];
  dest[pos] = 0;
  return src_z[pos] != 0;
}

template <class C>
bool append_bounded(C* dest, const C* src_z, int& len_max) {
  int len = 0;
  while (dest[len] != 0 && len <= len_max) ++len;
  if (len > len_max) return src_z[0] != 0;
  int pos = 0;
  for (; pos < len_max && src_z[pos] != 0; ++pos) dest[len + pos] = src_z[pos];
  dest[len + pos] = 0;
  len_max -= pos;
  return src_z[pos] != 0;
}

}  // namespace nuv::txt
