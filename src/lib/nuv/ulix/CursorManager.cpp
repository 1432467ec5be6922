/*
 * Caches cursors in a map keyed by image name and hot spot. The first request builds a cursor from
 * the loaded image, and every later request answers the same pointer. The map owns the raw
 * pointers and the destructor deletes them, so callers must not delete them or use them after the
 * manager is gone.
 */
#include "nuv/ulix/CursorManager.h"

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Cursor.h"
#include "nuv/ulix/ImageLoader.h"

namespace nuv::ulix {

bool CursorManager::KeyLess::operator()(const std::pair<std::string, wexa::Point>& a,
                                        const std::pair<std::string, wexa::Point>& b) const {
  // Ordered by name, then hot spot x, then y, so one image with two hot spots gives two entries.
  if (a.first != b.first) return a.first < b.first;
  if (a.second.x != b.second.x) return a.second.x < b.second.x;
  return a.second.y < b.second.y;
}

CursorManager::~CursorManager() {
  for (auto& entry : _cursors) delete entry.second;
  _cursors.clear();
}

Cursor* CursorManager::get_cursor(const std::string& image_name, wexa::Point hotspot) {
  const auto key = std::make_pair(image_name, hotspot);
  auto it = _cursors.find(key);
  if (it != _cursors.end()) return it->second;
  Bitmap bitmap;
  if (!ImageLoader::use_instance().load(bitmap, image_name, true)) return nullptr;
  Cursor* cursor = new Cursor(bitmap, hotspot);
  _cursors.emplace(key, cursor);
  return cursor;
}

}  // namespace nuv::ulix
