// Test controls of the desktop around top-level windows: the screen size,
// switching to another program and back, a user dragging a window's edge,
// the cursor shown, the clipboard's contents, menu bars and files dropped on
// a window. (Closing a window and filling the clipboard as its user:
// win32/user_input.h.)
//
//   IDataObject* files = win32test::make_file_drop({u"C:\\a.txt", u"C:\\b c.txt"});
//   auto result = win32test::drop(files, 100, 80);   // screen point
//   files->Release();
//
// Everything here runs on the calling thread: call it on the thread of the
// windows concerned (messages it causes are sent, as Windows sends them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/seams.h"
#include "win32_testing_ui.h"

struct HWND__;
struct HMENU__;
struct HICON__;
struct IDataObject;

namespace win32test {

// The primary screen (1920 x 1080 unless set); the taskbar takes 40 pixels
// at the bottom.
using win32::seams::set_screen_size;

// Another program takes the foreground (false): the active window hears
// WM_ACTIVATE (WA_INACTIVE), every top-level window WM_ACTIVATEAPP (FALSE),
// the focused window WM_KILLFOCUS. Back (true): WM_ACTIVATEAPP (TRUE), then
// the window that was active is activated again (WM_ACTIVATE, WM_SETFOCUS).
using win32::seams::switch_application;

// The user drags an edge of a top-level window (WMSZ_*) to the outer
// rectangle given in screen coordinates: the window hears WM_SIZING with it
// and takes the rectangle as its procedure left it. Answers that rectangle.
using win32::seams::ScreenRect;
using win32::seams::drag_window_edge;

// The cursor SetCursor last made current (null at start).
using win32::seams::current_cursor;
// Icons and cursors made by CreateIconIndirect and not yet destroyed.
using win32::seams::icon_count;

// The clipboard as a store of formats and bytes.
using win32::seams::clipboard_formats;
// CF_UNICODETEXT up to its terminating zero; false when the format is absent.
using win32::seams::clipboard_text;
using win32::seams::clipboard_bytes;
using win32::seams::clear_clipboard;
// Global memory blocks alive (GlobalAlloc not yet freed), for leak checks.
using win32::seams::global_memory_count;

// The items of a menu or menu bar, submenus included.
using win32::seams::menu_items;
// DrawMenuBar calls for the window since it was made.
using win32::seams::menu_bar_draw_count;

// Data objects for drops (reference count 1: the test releases them). The
// first offers the paths as CF_HDROP (wide names) on global memory, a fresh
// block each GetData; the second offers no CF_HDROP, only text.
using win32::seams::make_file_drop;
using win32::seams::make_data_without_files;

// Drops data on the window under a screen point, as a user dragging from
// another program would: the pointer moves there; the registered target of
// that window (or of its nearest ancestor with one) gets DragEnter, and when
// it accepts (an effect other than DROPEFFECT_NONE) DragOver and Drop, else
// DragLeave. The offered effects are copy, move and link.
using win32::seams::DropResult;
using win32::seams::drop;

}  // namespace win32test
