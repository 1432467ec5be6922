// UTF-8 text functions: byte tests, checks, conversions to and from strings
// of code points and of 16-bit units, case conversion and case-insensitive
// search. They answer 0 or the first error met and stop there, leaving what
// was converted before it in the output; only the case conversions log.
#pragma once

#include <cstdint>
#include <string>

namespace nuv::txt::utf8 {

// A byte that can occur somewhere in UTF-8 text.
constexpr bool is_byte_valid(char b) noexcept {
  const auto u = static_cast<uint8_t>(b);
  return u <= 0xBF || (u >= 0xC2 && u <= 0xF4);
}
// A byte that can start a character.
constexpr bool is_byte_lead(char b) noexcept {
  const auto u = static_cast<uint8_t>(b);
  return u < 0x80 || (u >= 0xC2 && u <= 0xF4);
}
constexpr bool is_byte_trail(char b) noexcept {
  const auto u = static_cast<uint8_t>(b);
  return u >= 0x80 && u <= 0xBF;
}
constexpr bool is_byte_ascii(char b) noexcept { return static_cast<uint8_t>(b) < 0x80; }

int check_string(const char* text_z);
int check_string(const std::string& text);
int check_char(const char* seq);

// On error the string is left as it was.
int conv_char_to_str(std::string& str, int c);

// Append to the output.
int conv_utf8_to_ucs4(std::u32string& dest, const char* src_z);
int conv_ucs4_to_utf8(std::string& dest, const char32_t* src_z);

// One 16-bit unit per code point, both ways (the output is cleared first).
// UCS-2 has no room for characters beyond U+FFFF, so a code point above it
// and a surrogate unit both fail with -3497 instead of being cut or split.
int conv_ucs2_to_utf8(std::string& dest, const char16_t* src_z);
int conv_ucs2_to_utf8(std::string& dest, const std::u16string& src);
int conv_utf8_to_ucs2(std::u16string& dest, const char* src_z);
int conv_utf8_to_ucs2(std::u16string& dest, const std::string& src);

// Maps each code point alone (U+00DF stays one character) while fewer than
// max_len bytes of the source were read. Failures are logged.
int conv_to_lower_case(std::string& dest, const char* src_z, int max_len);
int conv_to_upper_case(std::string& dest, const char* src_z, int max_len);

// Case-insensitive search by upper-case mapping. pos gets the byte position
// of the first match; -1 and -3498 when there is none. An empty pattern
// answers 0 and leaves pos alone.
int find_ci(const char* text_z, const char* pattern_z, int& pos);

enum Err { Err_NOT_FOUND = -3498 };

}  // namespace nuv::txt::utf8
