// The rendering buffer of the Win32 window: a top-down 32-bit DIB section
// (bytes blue, green, red, unused; no row padding) made on the window's
// device context, copied to the paint in progress tile by tile. GUI thread.
//
//   pengui::RenderingBufferWin32 buffer(pengui::Point(128, 128));
//   buffer.set_window(hwnd);        // the bitmap is made here
//   buffer.set_paint_dc(ps.hdc);    // at every WM_PAINT
//   buffer.copy_to_window(pengui::Point(x, y), pengui::Point(w, h));
#pragma once

#include <windows.h>

#include "pengui/RenderingBufferInterface.h"

namespace pengui {

class RenderingBufferWin32 : public RenderingBufferInterface {
 public:
  explicit RenderingBufferWin32(const Point& size) : RenderingBufferInterface(size) {}
  ~RenderingBufferWin32() override;

  // Stores the window and makes the bitmap on its device context (a bitmap
  // made for an earlier window goes first).
  void set_window(HWND window);
  void recreate() { set_window(_window); }
  void set_paint_dc(HDC dc) { _paint_dc = dc; }

  // Null while there is no bitmap.
  uint32_t* use_pixels() override { return _pixels_ptr; }
  void copy_to_window(const Point& dest, const Point& size) override;

 private:
  void delete_bitmap();

  uint32_t* _pixels_ptr = nullptr;
  HWND _window = nullptr;
  HBITMAP _bitmap = nullptr;
  HDC _paint_dc = nullptr;
};

}  // namespace pengui
