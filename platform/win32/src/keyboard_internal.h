// The keyboard group's side of the message queue: the key states that
// retrieved key messages move, and the translation of key presses into the
// characters that TranslateMessage posts.
#pragma once

#include <string>

#include "windows.h"

namespace win32::user {

// WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) of a key press on the US layout
// with the current key states; false when the key gives no character.
bool translate_key_message(const MSG& key, MSG* character);

// A key message taken from the thread's queue moves the key-state table
// that GetKeyState reads, as on Windows; other messages are ignored.
void note_key_message(const MSG& msg);

// Queues a key press or release for the window as the keyboard sends it
// (scan code, extended bit, previous state: a press of a key that is down is
// an auto-repeat). A press may carry the text a display's input method made
// of it: TranslateMessage then gives that text instead of the US layout's
// character, none for an empty text. False when the window does not exist.
bool send_key(HWND hwnd, UINT vk, bool down, const std::u16string* typed = nullptr);

}  // namespace win32::user
