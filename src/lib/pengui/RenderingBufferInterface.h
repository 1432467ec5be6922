// The off-screen tile every Redraw draws into: 32-bit pixels, bytes blue,
// green, red and one unused, rows top to bottom, `size.x` pixels per row and
// no padding. Back ends own the pixels and copy them to their window.
//
//   uint32_t* row_ptr = buffer.use_pixels() + y * buffer.get_size().get_x();
#pragma once

#include <cstdint>

#include "pengui/Point.h"

namespace pengui {

class RenderingBufferInterface {
 public:
  explicit RenderingBufferInterface(const Point& size) : _size(size) {}
  virtual ~RenderingBufferInterface() = default;
  RenderingBufferInterface(const RenderingBufferInterface&) = delete;
  RenderingBufferInterface& operator=(const RenderingBufferInterface&) = delete;

  virtual uint32_t* use_pixels() = 0;
  // Copies the size's pixels from the buffer's top-left corner to dest.
  virtual void copy_to_window(const Point& dest, const Point& size) = 0;

  const Point& get_size() const { return _size; }

 protected:
  void set_size(const Point& size) { _size = size; }

 private:
  Point _size;
};

}  // namespace pengui
