// Icons and cursors made from a mask and a colour bitmap. Each keeps its own
// copies of the bitmaps, as Windows does; GetIconInfo hands out new copies.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "stand_in.h"
#include "user_internal.h"
#include "win32/seams.h"

namespace {

struct Icon {
  bool is_icon = false;
  DWORD hot_x = 0;
  DWORD hot_y = 0;
  HBITMAP mask = nullptr;
  HBITMAP color = nullptr;
};

struct IconTable {
  std::mutex mutex;
  std::map<HICON, Icon> icons;
  uintptr_t next = 0x60000;
};

IconTable& icon_table() {
  static IconTable* t = new IconTable;  // lives until exit
  return *t;
}

// The bits of a bitmap (rows top to bottom) and its size.
bool bitmap_rows(HBITMAP bitmap, std::vector<BYTE>* bits, BITMAP* info) {
  if (GetObjectW(bitmap, sizeof *info, info) != static_cast<int>(sizeof *info)) return false;
  bits->resize(static_cast<size_t>(GetBitmapBits(bitmap, 0, nullptr)));
  GetBitmapBits(bitmap, static_cast<LONG>(bits->size()), bits->data());
  return true;
}

// A copy of a bitmap (rows top to bottom), or null.
HBITMAP copy_bitmap(HBITMAP source) {
  if (!source) return nullptr;
  BITMAP info{};
  std::vector<BYTE> bits;
  if (!bitmap_rows(source, &bits, &info)) return nullptr;
  return CreateBitmap(info.bmWidth, info.bmHeight, 1, info.bmBitsPixel, bits.data());
}

void delete_bitmaps(const Icon& icon) {
  if (icon.mask) DeleteObject(icon.mask);
  if (icon.color) DeleteObject(icon.color);
}

// A copy of the icon a handle names, taken off the table when `remove`; false
// with ERROR_INVALID_CURSOR_HANDLE when the handle names none.
bool look_up_icon(HICON handle, Icon& icon, bool remove) {
  auto& t = icon_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.icons.find(handle);
  if (it == t.icons.end()) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return false;
  }
  icon = it->second;
  if (remove) t.icons.erase(it);
  return true;
}

}  // namespace

namespace win32::user {

bool icon_image(HICON handle, IconImage* image) {
  Icon icon;
  if (!look_up_icon(handle, icon, false)) return false;
  std::vector<BYTE> mask, color;
  BITMAP mask_info{}, color_info{};
  if (!bitmap_rows(icon.mask, &mask, &mask_info) || mask_info.bmBitsPixel != 1) return false;
  if (icon.color && (!bitmap_rows(icon.color, &color, &color_info) || color_info.bmBitsPixel != 32)) return false;
  const int width = mask_info.bmWidth;
  // Without a colour bitmap the mask holds the AND rows over the XOR rows.
  const int height = icon.color ? std::min(mask_info.bmHeight, color_info.bmHeight) : mask_info.bmHeight / 2;
  if (width <= 0 || height <= 0 || (icon.color && color_info.bmWidth != width)) return false;
  auto mask_bit = [&](int x, int y) {
    return (mask[static_cast<size_t>(y) * mask_info.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1;
  };
  image->width = width;
  image->height = height;
  image->hot = POINT{static_cast<LONG>(icon.hot_x), static_cast<LONG>(icon.hot_y)};
  image->argb.assign(static_cast<size_t>(width) * height, 0);
  bool any_alpha = false;
  for (size_t i = 0; icon.color && i + 3 < color.size(); i += 4) any_alpha = any_alpha || color[i + 3] != 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      if (icon.color) {
        const BYTE* c = color.data() + (static_cast<size_t>(y) * width + x) * 4;
        const uint32_t alpha = any_alpha ? c[3] : (mask_bit(x, y) ? 0 : 0xFF);
        pixel = (alpha << 24) | (uint32_t{c[2]} << 16) | (uint32_t{c[1]} << 8) | c[0];
      } else {
        const int and_bit = mask_bit(x, y), xor_bit = mask_bit(x, y + height);
        // A pixel that inverts the screen shows black.
        pixel = and_bit && !xor_bit ? 0 : (xor_bit && !and_bit ? 0xFFFFFFFFu : 0xFF000000u);
      }
      image->argb[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  return true;
}

}  // namespace win32::user

extern "C" {

HICON WINAPI CreateIconIndirect(PICONINFO info) {
  if (!info || !info->hbmMask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (win32::injected_failure("CreateIconIndirect")) return nullptr;
  Icon icon;
  icon.is_icon = info->fIcon != FALSE;
  icon.hot_x = info->xHotspot;
  icon.hot_y = info->yHotspot;
  icon.mask = copy_bitmap(info->hbmMask);
  icon.color = copy_bitmap(info->hbmColor);
  if (!icon.mask || (info->hbmColor && !icon.color)) {
    delete_bitmaps(icon);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& t = icon_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  HICON handle = reinterpret_cast<HICON>(t.next);
  t.next += 4;
  t.icons.emplace(handle, icon);
  return handle;
}

BOOL WINAPI GetIconInfo(HICON handle, PICONINFO info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Icon icon;
  if (!look_up_icon(handle, icon, false)) return FALSE;
  info->fIcon = icon.is_icon ? TRUE : FALSE;
  info->xHotspot = icon.hot_x;
  info->yHotspot = icon.hot_y;
  info->hbmMask = copy_bitmap(icon.mask);
  info->hbmColor = copy_bitmap(icon.color);
  return TRUE;
}

BOOL WINAPI DestroyIcon(HICON handle) {
  Icon icon;
  if (!look_up_icon(handle, icon, true)) return FALSE;
  delete_bitmaps(icon);
  return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR handle) { return DestroyIcon(handle); }

}  // extern "C"

namespace win32::seams {

size_t icon_count() {
  auto& t = icon_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.icons.size();
}

}  // namespace win32::seams
