// Test controls of the registry stand-in.
#pragma once

#include <string>

namespace win32test {

// The folder holding the hive files ("HKEY_CURRENT_USER.hive", ...).
std::string registry_folder();

// Registry key handles currently open in this module (the predefined root
// keys are not counted).
int open_registry_key_count();

}  // namespace win32test
