// A custom mouse cursor made from an image and a hot spot.
//
//   nuv::ulix::Cursor* c = nuv::ulix::CursorManager::use_instance().get_cursor("hand.png", {4, 1});
//   if (c) c->apply();
#pragma once

#include <memory>
#include <string>

#include "nuv/wexa/Point.h"

namespace nuv::ulix {

class Bitmap;
class CursorImpl;

class Cursor {
 public:
  Cursor(const Bitmap& bitmap, wexa::Point hotspot);
  // Loads the image by name (not premultiplied); an image that cannot be
  // loaded makes a cursor without a handle, which apply leaves alone.
  Cursor(const std::string& image_name, wexa::Point hotspot);
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  virtual ~Cursor();

  void set_image(const Bitmap& bitmap, wexa::Point hotspot);
  // Makes this cursor the system cursor.
  void apply();
  CursorImpl& use_impl() { return *_impl; }

 private:
  std::unique_ptr<CursorImpl> _impl;
};

}  // namespace nuv::ulix
