// Icons and cursors made from a mask and a colour bitmap. Each keeps its own
// copies of the bitmaps, as Windows does; GetIconInfo hands out new copies.
#include <map>
#include <mutex>
#include <vector>

#include "stand_in.h"
#include "user_internal.h"
#include "win32_testing_desktop.h"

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

// A copy of a bitmap (rows top to bottom), or null.
HBITMAP copy_bitmap(HBITMAP source) {
  if (!source) return nullptr;
  BITMAP info{};
  if (GetObjectW(source, sizeof info, &info) != static_cast<int>(sizeof info)) return nullptr;
  std::vector<BYTE> bits(static_cast<size_t>(GetBitmapBits(source, 0, nullptr)));
  GetBitmapBits(source, static_cast<LONG>(bits.size()), bits.data());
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

namespace win32test {

HICON__* current_cursor() { return GetCursor(); }

size_t icon_count() {
  auto& t = icon_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.icons.size();
}

}  // namespace win32test
