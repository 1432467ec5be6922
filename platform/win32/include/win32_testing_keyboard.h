// Test controls of the keyboard: key states set without messages, and key
// names of other layouts. (Keys pressed and released as the window system
// receives them: win32/user_input.h.)
#pragma once

#include <cstdint>

namespace win32test {

// Sets a key's state at once, without any message.
void set_key_down(unsigned vk, bool down);
// Every key up and no toggle on.
void reset_keyboard();

// A key name as another layout gives it (the French layout names its 1 key
// "&"); a null name restores the US layout's.
void set_key_name(unsigned scan_code, bool extended, const char* name);

}  // namespace win32test
