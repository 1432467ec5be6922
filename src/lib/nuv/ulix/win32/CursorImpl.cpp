/*
 * Turns a Bitmap with four bytes per pixel, rows top-down, plus a hotspot into a Win32 cursor
 * handle that this object owns. create releases any handle it held, copies the pixels into a
 * 32-bit DIB section, pairs it with an all-ones monochrome mask and builds the cursor from both.
 * release and the destructor destroy the handle.
 */
#include "nuv/ulix/win32/CursorImpl.h"

#include <cstring>
#include <vector>

#include "nuv/ulix/Bitmap.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

CursorImpl::~CursorImpl() { release(); }

void CursorImpl::release() {
  // Nulled afterwards, so release and create can be called any number of times.
  if (_handle) DestroyIcon(_handle);
  _handle = nullptr;
}

void CursorImpl::create(const Bitmap& bitmap, wexa::Point hotspot) {
  // Released first, so a failed create leaves no cursor at all rather than the old one.
  release();
  const int width = bitmap.get_width();
  const int height = bitmap.get_height();
  if (width <= 0 || height <= 0 || !bitmap.get_data()) return;

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the bitmap's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Copies width × height × 4 bytes, 1024 for a 16×16 bitmap, so the bitmap's rows must have no
  // padding.
  if (color && bits) std::memcpy(bits, bitmap.get_data(), static_cast<size_t>(width) * height * 4);

  // Every mask bit set; monochrome rows are padded to 16 bits.
  const size_t row_bytes = static_cast<size_t>((width + 15) / 16) * 2;
  // For a width of 20: (20 + 15) / 16 = 2 words, which is 4 bytes per row.
  std::vector<BYTE> ones(row_bytes * static_cast<size_t>(height), 0xFF);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, ones.data());
  if (!mask) {
    // Without a mask no cursor is made and _handle stays null.
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "create(): Cannot create bitmap mask. Returned Windows error code 0x%1rm8w0X%.",
                  static_cast<unsigned int>(GetLastError()));
  } else {
    ICONINFO icon{};
    icon.fIcon = FALSE;
    icon.xHotspot = static_cast<DWORD>(static_cast<int>(hotspot.x));
    icon.yHotspot = static_cast<DWORD>(static_cast<int>(hotspot.y));
    icon.hbmMask = mask;
    icon.hbmColor = color;
    _handle = CreateIconIndirect(&icon);
    // The bitmaps are deleted at once, since CreateIconIndirect keeps its own copies.
    DeleteObject(mask);
  }
  if (color) DeleteObject(color);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace nuv::ulix
