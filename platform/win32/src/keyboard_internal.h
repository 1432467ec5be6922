// The keyboard group's side of the message queue: the key states that
// retrieved key messages move, and the translation of key presses into the
// characters that TranslateMessage posts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "windows.h"

namespace win32::user {

// WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) of a key press on the US layout
// with the current key states; false when the key gives no character.
bool translate_key_message(const MSG& key, MSG* character);

// A key message taken from the thread's queue moves the key-state table
// that GetKeyState reads, as on Windows; other messages are ignored.
void note_key_message(const MSG& msg);

// A key of the keyboard: its virtual key and its place, the scan code and
// extended bit its key messages carry. A virtual key may lie at two places
// (Home on the keypad, not extended, and in the block beside it, extended;
// Enter in the main block, not extended, and on the keypad, extended).
struct KeyPlace {
  UINT vk = 0;
  BYTE scan = 0;
  bool extended = false;
};

// Queues a key press or release for the window as the keyboard sends it
// (scan code, extended bit, previous state: a press of a key that is down is
// an auto-repeat): the key at its place, or the virtual key at the place the
// US layout gives it (Home and Enter outside the keypad). A press may carry
// the text a display's input method made of it: TranslateMessage then gives
// that text instead of the US layout's character, none for an empty text.
// False when the window does not exist.
bool send_key(HWND hwnd, const KeyPlace& key, bool down, const std::u16string* typed = nullptr);
bool send_key(HWND hwnd, UINT vk, bool down, const std::u16string* typed = nullptr);

// The display tells which keys are held (its own key state, which sees the
// releases other programs took, a window manager's shortcut among them):
// the key state follows it, in order with the input queued for the window's
// thread, without a message. Shift, Ctrl and Alt as an event's modifiers say;
// or each key of the list, virtual key and held.
void follow_modifiers(HWND hwnd, bool shift, bool control, bool alt);
void follow_keyboard(HWND hwnd, const std::vector<std::pair<UINT, bool>>& keys);

}  // namespace win32::user
