/*
 * Splits, escapes and compares paths as plain byte strings. split_path cuts a path into drive,
 * directory, name and extension. The extract functions return empty text when a part is too long.
 * The escaped variants unescape, extract and escape again. Comparisons ignore case byte by byte
 * through basic::to_lower_char.
 */
#include "sys/fnc.h"

#include "basic/fnc.h"

namespace sys {

namespace {

// The parts of a path as the C runtime's path splitter cuts them. A part of
// 256 characters or more does not fit the runtime's buffers: every part that
// was asked for then comes back empty.
struct PathParts {
  std::string drive;
  std::string dir;
  std::string fname;
  std::string ext;
};

constexpr size_t kMaxPart = 256;

PathParts split_path(const std::string& path) {
  PathParts parts;
  size_t start = 0;
  // Only a colon in the second byte marks a drive: "C:x.txt" gives the drive "C:" and an empty
  // directory.
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    start = 2;
  }
  size_t name_start = start;
  // The name starts after the last separator of either kind, so "a/b\c.txt" gives the directory
  // "a/b\" and the name "c.txt".
  for (size_t i = start; i < path.size(); ++i) {
    if (is_path_separator(static_cast<unsigned char>(path[i]))) name_start = i + 1;
  }
  parts.dir = path.substr(start, name_start - start);
  const std::string name = path.substr(name_start);
  // The extension starts at the last dot and keeps it: "arc.tar.gz" gives "arc.tar" and ".gz",
  // while ".cfg" gives an empty name.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    parts.fname = name;
  } else {
    parts.fname = name.substr(0, dot);
    parts.ext = name.substr(dot);
  }
  return parts;
}

}  // namespace

std::string extract_file_name(const std::string& path) {
  const PathParts parts = split_path(path);
  if (parts.fname.size() >= kMaxPart || parts.ext.size() >= kMaxPart) return std::string();
  return parts.fname + parts.ext;
}

std::string extract_directory(const std::string& path) {
  const PathParts parts = split_path(path);
  if (parts.dir.size() >= kMaxPart) return std::string();
  std::string result = parts.drive + parts.dir;
  // Drops one trailing separator, so "C:\dir\f.txt" gives "C:\dir" and "C:\f.txt" gives "C:".
  if (!result.empty() && is_path_separator(static_cast<unsigned char>(result.back()))) result.pop_back();
  return result;
}

std::string escape_path(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (is_path_separator(static_cast<unsigned char>(c))) {
      out += "^/";
    } else if (c == '^') {
      out += "^^";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescape_path(const std::string& escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '^') {
      out += escaped[i];
      continue;
    }
    ++i;
    // A trailing lone '^' is dropped, and a '^' before any other character drops both characters:
    // "a^xb" gives "ab".
    if (i >= escaped.size()) break;
    if (escaped[i] == '/' || escaped[i] == '^') out += escaped[i];
  }
  return out;
}

bool is_path_separator(int c) { return c == '\\' || c == '/'; }

// The check stops at the first byte when that byte is not '^', so any NUL-terminated text, even an
// empty one, can be passed.
bool is_escaped_separator(const char* text) { return text[0] == '^' && text[1] == '/'; }

bool is_same_path(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (basic::to_lower_char(a[i]) == basic::to_lower_char(b[i])) continue;
    // Case is compared first, so a '/' against a backslash still matches at this point.
    if (is_path_separator(static_cast<unsigned char>(a[i])) && is_path_separator(static_cast<unsigned char>(b[i]))) {
      continue;
    }
    return false;
  }
  return true;
}

bool is_same_escaped_path(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // No separator rule is needed, because every separator is already written as "^/" on both
    // sides.
    if (basic::to_lower_char(a[i]) != basic::to_lower_char(b[i])) return false;
  }
  return true;
}

std::string extract_escaped_file_name(const std::string& escaped) {
  return escape_path(extract_file_name(unescape_path(escaped)));
}

std::string extract_escaped_directory(const std::string& escaped) {
  return escape_path(extract_directory(unescape_path(escaped)));
}

}  // namespace sys
