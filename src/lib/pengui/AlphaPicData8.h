// A picture of 8-bit palette indices, each followed by its alpha (0 transparent .. 255 opaque). Blends d + (c - d)·a/256.
// Reads the resource in place; made by PicDataFactory.
#pragma once

#include "pengui/PicDataInterface.h"

namespace pengui {

class AlphaPicData8 : public PicDataInterface {
 public:
  AlphaPicData8(const Point& size, const uint8_t* pixels_ptr, const uint8_t* palette_ptr);

  int32_t copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) override;
  int32_t multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) override;
  int32_t add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) override;
  int32_t copy_rotated(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer,
                       const Rect& source) override;
  int32_t copy_rotated_opacity(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer,
                               const Rect& source, float opacity) override;
  int32_t copy_at(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source) override;
  int32_t copy_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source,
                          float opacity) override;
  void mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const override;
  void accumulate(uint32_t* sums_ptr) const override;
  void unpack(uint8_t* out_ptr) const override;

 private:
  // Widens each dimension to size_t before multiplying, so 50000 × 50000 = 2.5e9 does not overflow
  // a 32-bit int.
  size_t nbr_pixels() const { return size_t(get_size().get_x()) * size_t(get_size().get_y()); }

  // Index and alpha byte pairs, two bytes per pixel, read in place and not owned.
  const uint8_t* _pixels_ptr;
  // Palette entries, not owned; the index byte of each pixel selects one of them.
  const uint8_t* _palette_ptr;
};

}  // namespace pengui
