/*
 * Finds the first special-folder token in a text, asks the shell for that folder's path, converts
 * it from UTF-16 to UTF-8 and splices it over the token through replace_first, which also serves
 * as a plain single substitution.
 */
#include "PathExpander.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "nuv/txt/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::pinst {

int PathExpander::expand_platform(std::string& out, const std::string& in, bool& found) {
  found = false;
  const size_t start = in.find("!WIN@[");
  if (start == std::string::npos) return 0;
  const size_t end = in.find("]!", start);
  if (end == std::string::npos) return 0;
  // For "a!WIN@[26]!b": start is 1, the number starts at 7, end is 9, so the number is "26" and
  // the token covers 10 characters.
  const size_t number_pos = start + 6;
  const std::string number = in.substr(number_pos, end - number_pos);
  const char* first = number.c_str();
  char* stop = nullptr;
  const long csidl = std::strtol(first, &stop, 0);
  // An empty or non-numeric number fails here with found still false and out untouched.
  if (stop == first) return -1;

  WCHAR folder[MAX_PATH + 1] = {};
  // TRUE asks the shell to create the folder when it is missing.
  if (!SHGetSpecialFolderPathW(nullptr, folder, static_cast<int>(csidl), TRUE)) {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "expand_platform(): Cannot retrieve specific directory (CSIDL string %1%, value 0x%2rm8w0X%). "
                  "Returned Windows error code 0x%3rm8w0X%.",
                  number.c_str(), static_cast<unsigned long>(csidl), static_cast<unsigned long>(error));
    return -1;
  }
  std::string folder_utf8;
  if (txt::conv_utf16_to_utf8(folder_utf8, folder) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "expand_platform(): Cannot convert path to UTF-8.");
    return -1;
  }
  // The first occurrence of the token's text is the one at start, since start is the first
  // "!WIN@[".
  replace_first(out, in, in.substr(start, end + 2 - start), folder_utf8);
  found = true;
  return 0;
}

bool PathExpander::replace_first(std::string& out, const std::string& text, const std::string& pattern,
                                 const std::string& replacement) {
  // An empty pattern matches nothing, so the text is copied unchanged.
  const size_t pos = pattern.empty() ? std::string::npos : text.find(pattern);
  if (pos == std::string::npos) {
    out = text;
    return false;
  }
  out = text.substr(0, pos) + replacement + text.substr(pos + pattern.size());
  return true;
}

}  // namespace nuv::pinst
