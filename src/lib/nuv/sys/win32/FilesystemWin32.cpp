#include "nuv/sys/FilesystemSpec.h"

#include <cstring>

#include "nuv/sys/OsInfo.h"
#include "nuv/txt/fnc.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

FilesystemSpec& FilesystemSpec::get_instance() {
  static FilesystemSpec instance;
  return instance;
}

int FilesystemSpec::get_max_path_len() const { return OsInfo::get_instance().is_win9x ? 260 : 0xFFFF; }

int FilesystemSpec::simplify_path(std::string& path) const {
  try {
    const bool has_colon = path.find(':') != std::string::npos;
    for (char& c : path)
      if (c == '\\') c = '/';
    txt::replace_all(path, "/./", "/");
    txt::replace_all(path, "//", "/", 1);
    size_t pos = 0;
    for (;;) {
      const size_t d = path.find("/..", pos);
      if (d == std::string::npos) break;
      // Only a whole ".." element counts: "..b" is a name.
      if (d + 3 < path.size() && path[d + 3] != '/') {
        pos = d + 3;
        continue;
      }
      if (d == 0) {
        pos = d + 3;
        continue;
      }
      // The element a ".." takes back is the last one with a name: the empty
      // ones an earlier ".." left behind it are no elements of their own.
      size_t end = d;
      while (end > 0 && path[end - 1] == '/') --end;
      if (end == 0) {
        pos = d + 3;
        continue;
      }
      const size_t slash = path.rfind('/', end - 1);
      size_t start;
      if (slash == std::string::npos) {
        if (has_colon) {
          pos = d + 3;
          continue;
        }
        start = 0;
      } else {
        start = slash + 1;
      }
      if (path.compare(start, end - start, "..") == 0) {
        pos = d + 3;
        continue;
      }
      path.erase(start, d - start + 3);
      pos = start > 0 ? start - 1 : 0;
    }
  } catch (...) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "simplify_path(): Exception.");
    return -3000;
  }
  return 0;
}

bool has_volume_prefix(const char* path) {
  // A colon in first place does not count, but a later one still does (":a:b").
  return path && path[0] != '\0' && std::strchr(path + 1, ':') != nullptr;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

int find_last_separator(const char* path) {
  int last = -1;
  for (int i = 0; path && path[i]; ++i)
    if (is_separator(path[i])) last = i;
  return last;
}

int find_last_separator(const std::string& path) { return find_last_separator(path.c_str()); }

}  // namespace nuv::sys
