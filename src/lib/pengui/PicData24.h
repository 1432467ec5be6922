// An opaque picture of 4-byte pixels: blue, green, red, unused.
// Reads the resource in place; made by PicDataFactory.
#pragma once

#include "pengui/PicDataInterface.h"

namespace pengui {

class PicData24 : public PicDataInterface {
 public:
  PicData24(const Point& size, const uint8_t* pixels_ptr);

  int32_t copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) override;
  int32_t multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) override;
  int32_t add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) override;

  void mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const override;
  void accumulate(uint32_t* sums_ptr) const override;
  void unpack(uint8_t* out_ptr) const override;

 private:
  size_t nbr_pixels() const { return size_t(get_size().get_x()) * size_t(get_size().get_y()); }

  const uint8_t* _pixels_ptr;

};

}  // namespace pengui
