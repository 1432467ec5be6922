// Path functions of the plug-in. Paths are 8-bit texts in the ANSI code page;
// backslash and '/' both separate folders.
//
// An escaped path writes every separator as "^/" and every '^' as "^^", so
// that no separator stands alone in it; escape_path and unescape_path convert
// between the two forms (separators come back as '/').
#pragma once

#include <string>

namespace sys {

// File name and extension of the path.
std::string extract_file_name(const std::string& path);
// Drive and directory of the path, without a trailing separator.
std::string extract_directory(const std::string& path);

std::string escape_path(const std::string& path);
std::string unescape_path(const std::string& escaped);

bool is_path_separator(int c);
// True when the text at `text` begins with '^' followed by '/'.
bool is_escaped_separator(const char* text);

// The same path ignoring case and the kind of separator.
bool is_same_path(const std::string& a, const std::string& b);
bool is_same_escaped_path(const std::string& a, const std::string& b);

std::string extract_escaped_file_name(const std::string& escaped);
std::string extract_escaped_directory(const std::string& escaped);

}  // namespace sys
