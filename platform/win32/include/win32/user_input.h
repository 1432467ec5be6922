// Acting on the program's windows as their user does: the pointer and the
// keyboard, the close box, the clipboard filled by another program; and what
// a window shows, as pixels and as the X window that shows it.
//
//   win32::click(w, 10, 5);              // move, left press, left release
//   pump();                              // PeekMessage/TranslateMessage/DispatchMessage
//   win32::Image shown = win32::window_pixels(w);
//
// Input goes to the window under the pointer (or the capture holder) as
// posted messages; the window's thread takes them from its queue. The
// stand-in's clock decides double clicks and timers. Message boxes need
// nothing here: without a display showing their owner they are the
// terminal's (win32/dialogs.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/image.h"

struct HWND__;

namespace win32 {

enum class Button { kLeft = 0, kRight = 1, kMiddle = 2 };

// Pointer input in screen coordinates.
void move_pointer(int x, int y);
void press(Button button);
void release(Button button);
// Turns the wheel by `delta` (120 a notch, positive away from the user).
void turn_wheel(int delta);
// Shift and Control as held keys (MK_SHIFT, MK_CONTROL in mouse messages).
void hold_key(uint32_t vk, bool down);
// Moves to a point of the window's client area, then presses and releases.
void click(HWND__* window, int x, int y, Button button = Button::kLeft);
void move_to(HWND__* window, int x, int y);

// Typing into the focused window: each character as a key press and release
// ('\r' Enter, '\x1b' Escape, '\b' Backspace, others as character keys); the
// window's thread turns them into WM_CHAR with TranslateMessage.
void type_text(const std::u16string& text);
void press_key(uint32_t vk);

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

// The user clicks the close box: WM_CLOSE is sent (on the calling thread:
// call it on the window's).
void close_window(HWND__* window);

// Puts bytes under a clipboard format, as another program would (the
// clipboard must not be open).
void set_clipboard_bytes(uint32_t format, const std::vector<uint8_t>& bytes);

// A window's client area as its top window's frame buffer holds it (pixels
// hidden by nothing: a child's area includes what its own children drew
// over it).
Image window_pixels(HWND__* window);

// The X window that shows a window of ours (a top-level window's, or the
// subwindow of a child window), 0 when it is headless.
unsigned long x11_window_of(HWND__* window);

}  // namespace win32
