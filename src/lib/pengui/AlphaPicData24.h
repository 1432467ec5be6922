// A picture of 4-byte pixels: blue, green, red, alpha. Blends ((255 - a)·d + a·c)/256.
// Reads the resource in place; made by PicDataFactory.
#pragma once

#include "pengui/PicDataInterface.h"

namespace pengui {

// Overrides the drawing and conversion operations of PicDataInterface with the blit routines for
// this pixel layout.
class AlphaPicData24 : public PicDataInterface {
 public:
  // size is the width and height in pixels; pixels_ptr must point to width by height pixels.
  AlphaPicData24(const Point& size, const uint8_t* pixels_ptr);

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
  // Width times height, each widened to size_t before the product, so that large pictures do not
  // overflow int: 640 by 480 gives 307200.
  size_t nbr_pixels() const { return size_t(get_size().get_x()) * size_t(get_size().get_y()); }

  // Not owned and never written through.
  const uint8_t* _pixels_ptr;

};

}  // namespace pengui
