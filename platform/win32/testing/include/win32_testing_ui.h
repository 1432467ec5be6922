// Test controls of the window system's visible side: the pointer's state,
// menus and the browser answered, what is alive, and the X11 presenter's
// settings. Input acting as a user and a window's pixels are the stand-in's
// own interface (win32/user_input.h):
//
//   HWND w = CreateWindowExW(0, u"Mine", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 30, ...);
//   win32::click(w, 10, 5);
//   pump();                              // PeekMessage/TranslateMessage/DispatchMessage
//   win32test::set_menu_responder(...);  // answers the next TrackPopupMenu
//
// The stand-in's clock (win32test::advance_clock_ms) decides double clicks
// and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HWND__;
struct HMENU__;
struct _XDisplay;  // Xlib's Display

#include "win32/menu_entries.h"
#include "win32/seams.h"

namespace win32test {

// The pointer's position in screen coordinates.
using win32::seams::pointer_position;
// The ShowCursor count (the cursor shows while it is 0 or more).
using win32::seams::cursor_count;

// Another program takes the mouse capture: the holder gets WM_CAPTURECHANGED.
using win32::seams::steal_capture;

// Popup menus: the tree handed to TrackPopupMenu(Ex), answered by a responder
// with a command id, or 0 for a dismissed menu. Without a responder (and with
// no display showing the owner) menus are dismissed.
using win32::MenuEntry;
using win32::MenuRequest;
using win32::MenuResponder;
using win32::seams::set_menu_responder;
using win32::seams::menu_requests;
using win32::seams::clear_menu_requests;

// Layout of a popup menu that the X11 presenter shows: items one under
// another from the top padding, submenus listed indented under their title.
using win32::kX11MenuItemHeight;
using win32::kX11MenuPadding;
using win32::kX11MenuSeparatorHeight;

// The browser: ShellExecuteA hands the argument vector of "xdg-open" here
// instead of starting it; the opener answers whether it started.
using win32::UrlOpener;
using win32::seams::set_url_opener;  // empty: start xdg-open again

// What is alive, for leak checks.
using win32::seams::timer_count;
using win32::seams::gdi_object_count;
using win32::seams::device_context_count;
using win32::seams::menu_count;
// X resources of the X11 presenter: its windows and open display connections.
using win32::seams::x11_resource_count;

// Whether frames may be shown through shared memory when the server offers
// it (true at start); false: always through the connection.
using win32::seams::set_x11_shared_memory;
// Requests the program made for another X client's clipboard text.
using win32::seams::x11_selection_reads;
// Stops the clipboard bridge as an unload does (its thread joined); false
// when none was running.
using win32::seams::stop_x11_clipboard_bridge;
// Runs `calls` in the stand-in's X error trap on `display` (any client's
// connection); false when one of their requests failed.
using win32::seams::x11_trapped;

}  // namespace win32test
