// Text in the X11 presenter's own windows (menus, message boxes, the
// one-line dialog): drawn as written, in a real font (DejaVu Sans through
// FreeType), smoothed over what lies below. A character that face lacks (CJK,
// emoji, other scripts) is drawn by a face of the system's font set that has
// it, found through fontconfig. Where the font cannot be had the stand-in's
// fixed face draws instead. Any thread; glyphs are made under a lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "gdi_internal.h"

namespace win32::user::x11p {

// Advance of the text at a pixel height (the line's height, ascent to descent).
int display_text_width(std::u16string_view text, int height);
// Draws the text with its line's top-left corner at (x, y) of the surface.
void draw_display_text(const gdi::Surface& surface, int x, int y, std::u16string_view text, int height,
                       uint32_t pixel);

}  // namespace win32::user::x11p
