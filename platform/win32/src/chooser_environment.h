// The environment a chooser program (zenity) is started with (see
// chooser_environment.cpp).
#pragma once

#include <string>
#include <vector>

namespace win32::dialogs {

// The caller's environment (`environ`'s form) as the chooser gets it, as
// "NAME=value" entries: a character type of UTF-8 that this machine has,
// the caller's language kept.
std::vector<std::string> chooser_environment(const char* const* caller);

}  // namespace win32::dialogs
