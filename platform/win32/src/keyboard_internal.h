// The keyboard group's side of the message queue: the key states that
// retrieved key messages move, and the translation of key presses into the
// characters that TranslateMessage posts.
#pragma once

#include "windows.h"

namespace win32::user {

// WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) of a key press on the US layout
// with the current key states; false when the key gives no character.
bool translate_key_message(const MSG& key, MSG* character);

// A key message taken from the thread's queue moves the key-state table
// that GetKeyState reads, as on Windows; other messages are ignored.
void note_key_message(const MSG& msg);

}  // namespace win32::user
