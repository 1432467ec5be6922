// The Windows back end of a cursor: a cursor handle made from a 32-bit
// bitmap (colour as it is, an all-set mask) and a hot spot.
#pragma once

#include <windows.h>

#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Bitmap;

class CursorImpl {
 public:
  CursorImpl() = default;
  CursorImpl(const CursorImpl&) = delete;
  CursorImpl& operator=(const CursorImpl&) = delete;
  virtual ~CursorImpl();

  // Replaces the handle by one made from the bitmap; an empty bitmap or a
  // mask that cannot be made leaves no handle.
  void create(const Bitmap& bitmap, wexa::Point hotspot);
  void release();
  HCURSOR get_handle() const { return _handle; }

 private:
  HCURSOR _handle = nullptr;
};

}  // namespace nuv::ulix
