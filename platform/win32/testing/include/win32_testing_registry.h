// Test controls of the registry stand-in.
#pragma once

#include <string>

#include "win32/seams.h"

namespace win32test {

// The folder holding the hive files ("HKEY_CURRENT_USER.hive", ...).
using win32::seams::registry_folder;

// Registry key handles currently open in this module (the predefined root
// keys are not counted).
using win32::seams::open_registry_key_count;

}  // namespace win32test
