/*
 * Owns a GDI DIB section that set_window makes on the window's device context. copy_to_window
 * blits it into the DC that set_paint_dc stored.
 */
#include "pengui/RenderingBufferWin32.h"

namespace pengui {

RenderingBufferWin32::~RenderingBufferWin32() { delete_bitmap(); }

void RenderingBufferWin32::delete_bitmap() {
  if (_bitmap) DeleteObject(_bitmap);
  _bitmap = nullptr;
  // Clearing the pixel pointer as well keeps use_pixels from returning memory of a freed bitmap.
  _pixels_ptr = nullptr;
}

void RenderingBufferWin32::set_window(HWND window) {
  _window = window;
  // Each window's creation would otherwise leave one bitmap behind.
  delete_bitmap();
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = get_size().get_x();
  // A negative height makes the DIB top-down, so row 0 of the pixels is the top row.
  info.bmiHeader.biHeight = -get_size().get_y();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(window);
  void* bits_ptr = nullptr;
  _bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_ptr, nullptr, 0);
  if (dc) ReleaseDC(window, dc);
  _pixels_ptr = _bitmap ? static_cast<uint32_t*>(bits_ptr) : nullptr;
}

void RenderingBufferWin32::copy_to_window(const Point& dest, const Point& size) {
  if (!_bitmap || !_paint_dc) return;
  HDC memory_dc = CreateCompatibleDC(nullptr);
  if (!memory_dc) return;
  // The bitmap is selected into a temporary memory DC for BitBlt, and the old object is put back
  // before that DC is deleted.
  HGDIOBJ old_obj = SelectObject(memory_dc, _bitmap);
  BitBlt(_paint_dc, dest.get_x(), dest.get_y(), size.get_x(), size.get_y(), memory_dc, 0, 0, SRCCOPY);
  SelectObject(memory_dc, old_obj);
  DeleteDC(memory_dc);
}

}  // namespace pengui
