// The plug-in's few requests to the system outside its own files: whether a
// file can be read, how its user reads a file's path, and the user's browser
// opened on an address.
#pragma once

#include <string>

namespace sys {

// True when the file can be opened for reading.
bool file_exists(const std::string& path);

// A file's path as the plug-in's user reads it in a caption or a box. On
// Windows the path as the system writes it; built on the stand-in for the
// system, the form its user's own system names the file in
// (win32/user_paths.h). What the plug-in stores keeps the system's form.
std::string path_for_user(const std::string& path);

// Asks the shell to open the address with the default browser: 0 when it
// did, else -1 with a line on the debugger output.
int open_url(const std::string& url);

}  // namespace sys
