// The plainest rendering buffer: pixels in memory and no window to copy them
// to. Tests draw into it and read it back; benchmarks use it as their tile.
//
//   pengui::RenderingBufferMemory buffer(pengui::Point(128, 128));
//   buffer.fill(0x00202020);
//   picture.draw(pengui::Rect(0, 0, 128, 128), buffer);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pengui/RenderingBufferInterface.h"

namespace pengui {

class RenderingBufferMemory : public RenderingBufferInterface {
 public:
  // A negative width or height counts as 0.
  explicit RenderingBufferMemory(const Point& size);

  uint32_t* use_pixels() override { return _pixels.empty() ? nullptr : _pixels.data(); }
  // No window: nothing to copy to.
  void copy_to_window(const Point&, const Point&) override {}

  void fill(uint32_t pixel);
  uint32_t get_pixel(int32_t x, int32_t y) const { return _pixels[size_t(y) * get_size().get_x() + x]; }
  void set_pixel(int32_t x, int32_t y, uint32_t pixel) { _pixels[size_t(y) * get_size().get_x() + x] = pixel; }

 private:
  std::vector<uint32_t> _pixels;
};

}  // namespace pengui
