// The stand-in's ANSI code page is UTF-8 (65001), as a Windows program may
// declare for itself (activeCodePage in its manifest): GetACP and GetOEMCP
// answer it, CP_ACP, CP_OEMCP and CP_THREAD_ACP mean it, and every narrow (A)
// function (files, choosers, menus, boxes, window texts) converts its texts
// with ansi_to_wide and wide_to_ansi below, the one conversion there is.
//
// Why UTF-8 and not Windows-1252. Narrow strings must mean one thing in every
// function, chooser, menu and box, and names on Linux are UTF-8 bytes. Paths
// come into the program from outside (the file chooser, the user's home and
// preset folders) and go back out to the file system. With 1252 every such
// path would have to be converted at each boundary and every name 1252 cannot
// hold (Greek, Cyrillic, most of the world's letters) refused, although the
// file system holds it and the program only passes it on. With UTF-8 a path
// goes from the chooser through _fsopen and MoveFileExA into the Autoload
// caption unchanged, and any name the file system gives can be kept.
//
// What stays 1252: texts whose stored format the program defines in the
// ANSI code page it was made for. Program names in banks are 1252 bytes, drawn
// by a 256-glyph font that takes each byte for its character; where they meet
// an edit field the program converts them with code page 1252 by its number,
// so a bank reads as it was written whatever the ANSI code page is. Settings
// files are 8-bit text that no conversion touches: their bytes pass through.
//
// Invalid input. Bytes that are not UTF-8 can come from outside (an old file
// name, a damaged bank or registry value). Where a narrow text is shown or
// kept (a menu, a box, a window's text) each maximal invalid subpart becomes
// U+FFFD, as Windows does: nothing fails. Where a narrow text names a file,
// U+FFFD would name another file, so the file functions refuse the name
// instead (ERROR_NO_UNICODE_TRANSLATION, errno EILSEQ) and the program reports
// the failure it reports for any file it cannot open. UTF-16 that is not well
// formed (a lone surrogate) becomes U+FFFD too, reported through the
// used-default flag to a caller that asks for it.

#include <cstring>
#include <string>

#include "stand_in.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1
// control of the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int cp1252_from_unicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  return -1;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value from UTF-8. On an invalid sequence answers false
// with `length` the maximal invalid subpart (at least 1 byte).
bool decode_utf8(const unsigned char* s, size_t n, char32_t& out, size_t& length) {
  unsigned char b0 = s[0];
  if (b0 < 0x80) {
    out = b0;
    length = 1;
    return true;
  }
  size_t need;
  char32_t value;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    length = 1;
    return false;
  }
  for (size_t i = 1; i <= need; ++i) {
    if (i >= n) {
      length = i;
      return false;
    }
    unsigned char b = s[i];
    if (b < lo || b > hi) {
      length = i;
      return false;
    }
    lo = 0x80;
    hi = 0xBF;
    value = (value << 6) | (b & 0x3F);
  }
  out = value;
  length = need + 1;
  return true;
}

size_t encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Reads one scalar from UTF-16; a lone surrogate is reported as invalid.
bool decode_utf16(const char16_t* s, size_t n, char32_t& out, size_t& length) {
  char16_t u = s[0];
  length = 1;
  if (u < 0xD800 || u > 0xDFFF) {
    out = u;
    return true;
  }
  if (u <= 0xDBFF && n > 1 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    out = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[1] - 0xDC00);
    length = 2;
    return true;
  }
  return false;
}

constexpr UINT kAnsiCodePage = CP_UTF8;
constexpr UINT kWindows1252 = 1252;

bool is_ansi_alias(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP; }
UINT resolve(UINT cp) { return is_ansi_alias(cp) ? kAnsiCodePage : cp; }
bool supported(UINT cp) { return cp == CP_UTF8 || cp == kWindows1252; }

}  // namespace

namespace win32 {

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c;
    size_t len;
    if (!decode_utf8(s + i, text.size() - i, c, len)) c = kReplacement;
    i += len;
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  char buffer[4];
  while (i < text.size()) {
    char32_t c;
    size_t len;
    if (!decode_utf16(text.data() + i, text.size() - i, c, len)) c = kReplacement;
    i += len;
    out.append(buffer, encode_utf8(c, buffer));
  }
  return out;
}

std::u16string ansi_to_wide(std::string_view text) { return utf8_to_utf16(text); }
std::string wide_to_ansi(std::u16string_view text) { return utf16_to_utf8(text); }
std::string ansi_to_utf8(std::string_view text) { return utf16_to_utf8(utf8_to_utf16(text)); }

bool is_valid_ansi(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    size_t len;
    if (!decode_utf8(s + i, text.size() - i, c, len)) return false;
    i += len;
  }
  return true;
}

std::u16string_view wide_view(LPCWSTR text) {
  if (!text) return {};
  size_t n = 0;
  while (text[n]) ++n;
  return {text, n};
}

}  // namespace win32

extern "C" {

UINT WINAPI GetACP(void) { return kAnsiCodePage; }
UINT WINAPI GetOEMCP(void) { return kAnsiCodePage; }

int WINAPI MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR src, int src_len, LPWSTR dst, int dst_len) {
  if (!src || src_len == 0 || dst_len < 0 || (dst_len > 0 && !dst) ||
      (dst && reinterpret_cast<const void*>(src) == reinterpret_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  cp = resolve(cp);
  if (!supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8 && (flags & ~MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = src_len < 0 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  int written = 0;
  auto put = [&](char16_t u) -> bool {
    if (dst_len > 0) {
      if (written >= dst_len) return false;
      dst[written] = u;
    }
    ++written;
    return true;
  };
  size_t i = 0;
  while (i < n) {
    char32_t c;
    size_t len = 1;
    if (cp == kWindows1252) {
      c = (s[i] >= 0x80 && s[i] < 0xA0) ? kCp1252High[s[i] - 0x80] : s[i];
    } else if (!decode_utf8(s + i, n - i, c, len)) {
      if (flags & MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      c = kReplacement;
    }
    i += len;
    bool ok = c >= 0x10000 ? put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10))) &&
                                 put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)))
                           : put(static_cast<char16_t>(c));
    if (!ok) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
  }
  return written;
}

int WINAPI WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR src, int src_len, LPSTR dst, int dst_len,
                               LPCSTR default_char, LPBOOL used_default) {
  if (!src || src_len == 0 || dst_len < 0 || (dst_len > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The ANSI code page takes the default-character arguments, which the
  // program uses to learn whether a text fit: in UTF-8 every character does,
  // and only a lone surrogate is replaced (by U+FFFD, not the default
  // character, as every other conversion to the ANSI code page does). Asked
  // for by its number, UTF-8 refuses them as Windows does.
  const bool ansi_alias = is_ansi_alias(cp);
  cp = resolve(cp);
  if (!supported(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8 && !ansi_alias && (default_char || used_default)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8 && (flags & ~WC_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = src_len < 0 ? win32::wide_view(src).size() + 1 : static_cast<size_t>(src_len);
  if (used_default) *used_default = FALSE;
  const char fallback = default_char ? default_char[0] : '?';
  int written = 0;
  auto put = [&](const char* bytes, size_t count) -> bool {
    if (dst_len > 0) {
      if (written + static_cast<int>(count) > dst_len) return false;
      std::memcpy(dst + written, bytes, count);
    }
    written += static_cast<int>(count);
    return true;
  };
  size_t i = 0;
  while (i < n) {
    char32_t c;
    size_t len;
    bool valid = decode_utf16(src + i, n - i, c, len);
    i += len;
    char bytes[4];
    size_t count;
    if (cp == CP_UTF8) {
      if (!valid) {
        if (flags & WC_ERR_INVALID_CHARS) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return 0;
        }
        c = kReplacement;
        if (used_default) *used_default = TRUE;
      }
      count = encode_utf8(c, bytes);
    } else {
      int b = valid ? cp1252_from_unicode(c) : -1;
      if (b < 0) {
        bytes[0] = fallback;
        if (used_default) *used_default = TRUE;
      } else {
        bytes[0] = static_cast<char>(b);
      }
      count = 1;
    }
    if (!put(bytes, count)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
  }
  return written;
}

}  // extern "C"
