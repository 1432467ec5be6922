#include "HostNames.h"

#include <windows.h>

#include <cstring>

namespace vst2 {

namespace {

constexpr UINT kNameCodePage = 1252;

std::u16string wide_of(const char* text, size_t length, UINT code_page, DWORD flags) {
  if (length == 0) return {};
  const int n = MultiByteToWideChar(code_page, flags, text, int(length), nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(code_page, flags, text, int(length), reinterpret_cast<LPWSTR>(wide.data()), n);
  return wide;
}

std::string narrow_of(const std::u16string& wide, UINT code_page) {
  if (wide.empty()) return {};
  const auto* src = reinterpret_cast<LPCWSTR>(wide.data());
  const char* fallback = code_page == CP_UTF8 ? nullptr : "?";
  const int n = WideCharToMultiByte(code_page, 0, src, int(wide.size()), nullptr, 0, fallback, nullptr);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(code_page, 0, src, int(wide.size()), out.data(), n, fallback, nullptr);
  return out;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of an incomplete UTF-8 sequence at the end of the text: a lead byte
// and fewer continuation bytes than it announces, each one a byte that could
// follow it in a well-formed character; 0 when the text ends otherwise.
size_t cut_character(const char* text, size_t length) {
  size_t start = length;
  while (start > 0 && length - start < 3 && is_continuation(text[start - 1])) --start;
  if (start == 0) return 0;
  const auto lead = static_cast<unsigned char>(text[start - 1]);
  const size_t need = lead >= 0xC2 && lead <= 0xDF   ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
  const size_t held = length - start + 1;
  if (need == 0 || held >= need) return 0;
  if (held >= 2) {
    // The second byte's range narrows after these leads (no overlong form,
    // no surrogate, nothing above U+10FFFF).
    const auto second = static_cast<unsigned char>(text[start]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
      return 0;
  }
  return held;
}

}  // namespace

void name_to_host(const char* name, char* out, size_t room) {
  if (room == 0) return;
  std::string utf8 = narrow_of(wide_of(name, std::strlen(name), kNameCodePage, 0), CP_UTF8);
  if (utf8.size() > room - 1) {
    size_t cut = room - 1;
    while (cut > 0 && is_continuation(utf8[cut])) --cut;
    utf8.resize(cut);
  }
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
}

std::string name_from_host(const char* text) {
  const size_t length = strnlen(text, kNameScratch);
  // A host that cut the name by bytes, or the scratch's limit, may have left
  // the last character incomplete: a text that is UTF-8 but for that is read
  // without it; only a text that is not UTF-8 elsewhere is 8-bit.
  const size_t whole = length - cut_character(text, length);
  const std::u16string wide = wide_of(text, whole, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (whole > 0 && wide.empty()) return std::string(text, length);
  return narrow_of(wide, kNameCodePage);
}

}  // namespace vst2
