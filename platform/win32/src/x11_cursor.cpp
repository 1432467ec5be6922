// Cursors on a display: the system cursors from the cursor font, cursors
// that CreateIconIndirect made as ARGB cursors through the rendering
// extension.
#include <X11/cursorfont.h>

#include <cstdint>
#include <vector>

#include "x11_presenter.h"

namespace win32::user::x11p {
namespace {

using x11::lib;
using x11::render_lib;

struct FontCursor {
  uintptr_t id;
  unsigned shape;
};
// The arrow and the I-beam, and the few others programs ask for.
constexpr FontCursor kFontCursors[] = {
    {32512, XC_left_ptr}, {32513, XC_xterm},  {32514, XC_watch},   {32515, XC_crosshair},
    {32644, XC_sb_h_double_arrow}, {32645, XC_sb_v_double_arrow}, {32646, XC_fleur}, {32649, XC_hand2},
};

Cursor argb_cursor(Display* display, const IconImage& image) {
  const x11::RenderLib* render = render_lib();
  int event_base = 0, error_base = 0;
  if (!render || !render->XRenderQueryExtension(display, &event_base, &error_base)) return 0;
  XRenderPictFormat* format = render->XRenderFindStandardFormat(display, PictStandardARGB32);
  if (!format) return 0;
  // The extension takes premultiplied pixels.
  std::vector<uint32_t> pixels(image.argb.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = image.argb[i], a = p >> 24;
    auto scale = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
    pixels[i] = (a << 24) | scale(16) | scale(8) | scale(0);
  }
  const ::Window root = DefaultRootWindow(display);
  Pixmap pixmap = lib()->XCreatePixmap(display, root, static_cast<unsigned>(image.width),
                                       static_cast<unsigned>(image.height), 32);
  GC gc = lib()->XCreateGC(display, pixmap, 0, nullptr);
  XImage* ximage = lib()->XCreateImage(display, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                       static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 32,
                                       image.width * 4);
  Cursor cursor = 0;
  if (ximage) {
    lib()->XPutImage(display, pixmap, gc, ximage, 0, 0, 0, 0, static_cast<unsigned>(image.width),
                     static_cast<unsigned>(image.height));
    ximage->data = nullptr;  // the pixels are not the image's to free
    XDestroyImage(ximage);
    Picture picture = render->XRenderCreatePicture(display, pixmap, format, 0, nullptr);
    cursor = render->XRenderCreateCursor(display, picture, static_cast<unsigned>(image.hot.x),
                                         static_cast<unsigned>(image.hot.y));
    render->XRenderFreePicture(display, picture);
  }
  lib()->XFreeGC(display, gc);
  lib()->XFreePixmap(display, pixmap);
  return cursor;
}

}  // namespace

Cursor make_x_cursor(Display* display, HCURSOR cursor) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
  for (const FontCursor& f : kFontCursors)
    if (f.id == id) return lib()->XCreateFontCursor(display, f.shape);
  IconImage image;
  if (icon_image(cursor, &image)) {
    if (Cursor made = argb_cursor(display, image)) return made;
  }
  // A cursor of the system's the font lacks, or no rendering extension.
  return id < 0x10000 ? lib()->XCreateFontCursor(display, XC_left_ptr) : 0;
}

}  // namespace win32::user::x11p
