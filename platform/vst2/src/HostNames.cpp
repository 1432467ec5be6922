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

// Bytes of the UTF-8 sequence a lead byte begins (1 for anything else).
size_t sequence_length(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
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
  size_t length = strnlen(text, kNameScratch);
  // A text cut by the limit keeps whole characters.
  if (length == kNameScratch) {
    size_t start = length;
    while (start > 0 && is_continuation(text[start - 1])) --start;
    if (start > 0 && start - 1 + sequence_length(text[start - 1]) > length) length = start - 1;
  }
  const std::u16string wide = wide_of(text, length, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (length > 0 && wide.empty()) return std::string(text, length);
  return narrow_of(wide, kNameCodePage);
}

}  // namespace vst2
