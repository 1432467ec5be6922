// Test controls of the keyboard: key states set without messages, and key
// names of other layouts. (Keys pressed and released as the window system
// receives them: win32/user_input.h.)
#pragma once

#include <cstdint>

#include "win32/seams.h"

namespace win32test {

// Sets a key's state at once, without any message.
using win32::seams::set_key_down;
// Every key up and no toggle on.
using win32::seams::reset_keyboard;

// A key name as another layout gives it (the French layout names its 1 key
// "&"); a null name restores the US layout's.
using win32::seams::set_key_name;

}  // namespace win32test
