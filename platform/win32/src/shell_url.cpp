// File URLs to paths.
#include <cctype>
#include <string>

#include "shlwapi.h"
#include "stand_in.h"

namespace {

// The value 0 to 15 of one hexadecimal digit in either case, or -1 for any other character;
// percent_decoded relies on that -1 to leave a malformed escape as it stands.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Decodes %XX escapes (bytes of UTF-8); a malformed escape stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must be inside the text, so "a%2F" decodes to "a/", while a trailing "%4" or
    // "%zz" is copied byte for byte.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A drive is a letter, then ':' or '|', either alone or followed by a separator: "C|/x" counts as
// one, but "C:x" does not.
bool is_drive(std::string_view s) {
  return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|') &&
         (s.size() == 2 || s[2] == '/' || s[2] == '\\');
}

// The Windows path of a file URL, or empty when it is none.
std::string path_of_url(std::string url) {
  if (url.size() < 5) return {};
  // Only the scheme is lower-cased, so "FILE:" matches and the rest keeps its case.
  for (int i = 0; i < 5; ++i) url[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (url.compare(0, 5, "file:") != 0) return {};
  std::string_view rest = std::string_view(url).substr(5);
  std::string host;
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    host = std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    std::string lower = host;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost") host.clear();
    if (is_drive(host)) {
      rest = std::string_view(url).substr(url.size() - rest.size() - host.size());
      host.clear();
    }
  }
  std::string path = percent_decoded(rest);
  // A decoded %00 would put a NUL inside the path, so the URL is refused.
  if (path.find('\0') != std::string::npos) return {};
  std::string out;
  if (!host.empty()) {
    out = "\\\\" + host;
  } else if (path.size() >= 3 && path[0] == '/' && is_drive(std::string_view(path).substr(1))) {
    path.erase(0, 1);
  } else if (is_drive(path)) {
    // already a drive path
  } else if (!path.empty() && path[0] == '/') {
    // Any other absolute path is a host path, which to_windows_path converts.
    return win32::to_windows_path(path);  // a host path
  } else {
    return {};
  }
  if (is_drive(path)) {
    // The drive letter is upper-cased and '|' becomes ':', so "c|/a" ends as "C:\a".
    path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path[1] = ':';
  }
  for (char c : path) out += c == '/' ? '\\' : c;
  return out;
}

}  // namespace

extern "C" HRESULT WINAPI PathCreateFromUrlW(LPCWSTR url, LPWSTR path, LPDWORD size, DWORD) {
  if (win32::injected_failure("PathCreateFromUrlW")) return E_FAIL;
  if (!url || !path || !size) return E_INVALIDARG;
  std::string result = path_of_url(win32::utf16_to_utf8(win32::wide_view(url)));
  if (result.empty()) return E_INVALIDARG;
  std::u16string wide = win32::utf8_to_utf16(result);
  // The size counts characters including the terminator. Too small a buffer gets back the size it
  // needs together with E_POINTER; on success the size excludes the terminator.
  if (*size <= wide.size()) {
    *size = static_cast<DWORD>(wide.size() + 1);
    return E_POINTER;
  }
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  *size = static_cast<DWORD>(wide.size());
  return S_OK;
}

namespace {

// A "file:" URL of a Windows path: drive paths as file:///C:/..., shares as
// file://server/share/...; characters a URL cannot carry as they are
// (controls, space, '#', '%', '?', quotes, angle brackets) percent-encoded as
// UTF-8; other characters, non-ASCII ones included, stay.
std::u16string url_of_path(std::u16string_view path) {
  std::u16string url;
  std::u16string_view rest = path;
  if (rest.size() >= 2 && (rest[0] == u'\\' || rest[0] == u'/') && (rest[1] == u'\\' || rest[1] == u'/')) {
    url = u"file://";
    rest.remove_prefix(2);
  } else {
    url = u"file:///";
  }
  static const char16_t kHex[] = u"0123456789ABCDEF";
  for (size_t i = 0; i < rest.size(); ++i) {
    const char16_t c = rest[i];
    if (c == u'\\') {
      url += u'/';
    } else if (c < 0x20 || c == 0x7F || c == u' ' || c == u'#' || c == u'%' || c == u'?' || c == u'"' ||
               c == u'<' || c == u'>') {
      url += u'%';
      // Every escaped character is below 0x80, so each one becomes a single %XX; for example, a
      // space becomes %20.
      url += kHex[(c >> 4) & 0xF];
      url += kHex[c & 0xF];
    } else {
      url += c;
    }
  }
  return url;
}

}  // namespace

extern "C" HRESULT WINAPI UrlCreateFromPathW(LPCWSTR path, LPWSTR url, LPDWORD size, DWORD) {
  if (win32::injected_failure("UrlCreateFromPathW")) return E_FAIL;
  if (!path || !url || !size) return E_INVALIDARG;
  std::u16string_view text = win32::wide_view(path);
  std::u16string result;
  HRESULT answer = S_OK;
  // The scheme is compared case-insensitively by OR-ing in 0x20; text that is already a URL is
  // returned unchanged with S_FALSE.
  if (text.size() >= 5 && (text[0] | 0x20) == u'f' && (text[1] | 0x20) == u'i' && (text[2] | 0x20) == u'l' &&
      (text[3] | 0x20) == u'e' && text[4] == u':') {
    result = std::u16string(text);  // already a URL
    answer = S_FALSE;
  } else {
    result = url_of_path(text);
  }
  if (*size <= result.size()) {
    *size = static_cast<DWORD>(result.size() + 1);
    return E_POINTER;
  }
  std::copy(result.begin(), result.end(), url);
  url[result.size()] = 0;
  *size = static_cast<DWORD>(result.size());
  return answer;
}
