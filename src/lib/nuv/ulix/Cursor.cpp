/*
 * Owns a platform cursor implementation: each constructor makes one and builds it from a bitmap
 * and hot spot, set_image rebuilds it, and apply hands its handle to SetCursor.
 */
#include "nuv/ulix/Cursor.h"

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/win32/CursorImpl.h"

namespace nuv::ulix {

Cursor::Cursor(const Bitmap& bitmap, wexa::Point hotspot) : _impl(std::make_unique<CursorImpl>()) {
  _impl->create(bitmap, hotspot);
}

Cursor::Cursor(const std::string& image_name, wexa::Point hotspot) : _impl(std::make_unique<CursorImpl>()) {
  Bitmap bitmap;
  // Whatever a failed load left in the bitmap is replaced by an empty one before the cursor is
  // built from it.
  if (!ImageLoader::use_instance().load(bitmap, image_name, false)) Bitmap().swap(bitmap);
  _impl->create(bitmap, hotspot);
}

Cursor::~Cursor() = default;

void Cursor::set_image(const Bitmap& bitmap, wexa::Point hotspot) { _impl->create(bitmap, hotspot); }

void Cursor::apply() {
  // A null handle leaves the current system cursor unchanged.
  if (HCURSOR handle = _impl->get_handle()) SetCursor(handle);
}

}  // namespace nuv::ulix
