// Test controls of the keyboard: keys pressed and released as the window
// system receives them, and key names of other layouts.
#pragma once

#include <cstdint>

struct HWND__;

namespace win32test {

// Queues WM_KEYDOWN or WM_KEYUP for the virtual key to the window's thread
// (WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is held, and for Alt and F10) as
// input, after the posted messages, so that a character TranslateMessage
// posts comes before the key's release; with the US layout's scan code, extended bit, repeat count 1 and
// previous-state and transition bits in lParam; Shift and Ctrl also show as
// MK_SHIFT and MK_CONTROL in mouse messages. A left or right modifier is
// sent as its generic key with its side's scan code. As on Windows,
// GetKeyState follows once the thread takes the message from its queue; a
// key pressed while it is down is an auto-repeat. False when the window does
// not exist.
bool inject_key(HWND__* hwnd, unsigned vk, bool down);

// Sets a key's state at once, without any message.
void set_key_down(unsigned vk, bool down);
// Every key up and no toggle on.
void reset_keyboard();

// A key name as another layout gives it (the French layout names its 1 key
// "&"); a null name restores the US layout's.
void set_key_name(unsigned scan_code, bool extended, const char* name);

}  // namespace win32test
