// The clipboard store's side of the display's CLIPBOARD selection.
#pragma once

#include <string>

namespace win32::user {

// The store's CF_UNICODETEXT up to its terminating zero; false without it.
bool stored_clipboard_text(std::u16string* text);

namespace x11p {

enum class ReadResult {
  kNotBridged,  // no display: the store is the clipboard
  kOwnedHere,   // the program owns the selection: the store holds its text
  kNoOwner,     // nobody owns it
  kText,        // another client's text
  kNoText,      // another client has no text, or did not answer in time
};

// Starts the bridge on the display of the program's top-level windows.
void start_clipboard_bridge();
// Starts it on the display of a host's window that a window of ours is
// embedded in, whether top-level windows show on a display or not. Once
// either has been tried, whether the bridge started or its display did not
// open, neither tries again until the bridge is stopped.
void start_clipboard_bridge_on_host_display();
// The program emptied its clipboard: it takes the selection.
void clipboard_owned_by_program();
// What the selection holds now.
ReadResult read_display_clipboard(std::u16string* text);

}  // namespace x11p
}  // namespace win32::user
