// The plug-in's few requests to the system outside its own files: whether a
// file can be read, and the user's browser opened on an address.
#pragma once

#include <string>

namespace sys {

// True when the file can be opened for reading.
bool file_exists(const std::string& path);

// Asks the shell to open the address with the default browser: 0 when it
// did, else -1 with a line on the debugger output.
int open_url(const std::string& url);

}  // namespace sys
