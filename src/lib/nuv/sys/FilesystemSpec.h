// The platform's path syntax: the separator (the backslash; '/' is accepted
// wherever a path is split or scanned), path and name limits, and the
// simplification of path texts.
//
//   std::string path = "C:\\a\\.\\b\\..\\c";
//   nuv::sys::FilesystemSpec::get_instance().simplify_path(path);   // "C:/a//c"
#pragma once

#include <string>

namespace nuv::sys {

class FilesystemSpec {
 public:
  static FilesystemSpec& get_instance();
  virtual ~FilesystemSpec() = default;

  char get_dir_separator() const { return '\\'; }
  bool is_dir_separator(char16_t c) const { return c == u'/' || c == u'\\'; }
  int get_max_path_len() const;
  int get_max_name_len() const { return 260; }
  bool is_case_sensitive() const { return false; }

  // Turns backslashes into '/', drops "/./", doubled separators (a leading
  // "//" stays) and each element followed by "/.." (the '/' before the
  // element stays). 0, or -3000 (logged) when an exception was caught.
  int simplify_path(std::string& path) const;

 private:
  FilesystemSpec() = default;
};

// The path holds a ':' somewhere other than at its first character.
bool has_volume_prefix(const char* path);
bool is_separator(char c);
// The index of the last backslash or '/', -1 when there is none.
int find_last_separator(const char* path);
int find_last_separator(const std::string& path);

}  // namespace nuv::sys
