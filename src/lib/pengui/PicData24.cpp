/*
 * Binds the shared blit templates to 4-byte pixel pictures: each operation wraps the resource
 * pointer in a blit::Rgb24 view and forwards the picture's size and its own arguments. Every
 * drawing call returns whatever the blit returns.
 */
#include "pengui/PicData24.h"

#include "pengui/pic_blit.h"

namespace pengui {

PicData24::PicData24(const Point& size, const uint8_t* pixels_ptr)
    : PicDataInterface(size), _pixels_ptr(pixels_ptr) {}

int32_t PicData24::copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::copy(blit::Rgb24{_pixels_ptr}, get_size(), window, buffer, source);
}

int32_t PicData24::multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::multiply(blit::Rgb24{_pixels_ptr}, get_size(), window, buffer, source);
}

int32_t PicData24::add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::add(blit::Rgb24{_pixels_ptr}, get_size(), window, buffer, source);
}


void PicData24::mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const {
  // Only a picture of the same class with at least as many pixels can be mixed in.
  auto* same_ptr = dynamic_cast<const PicData24*>(&other);
  // A null output returns without writing anything.
  if (!out_ptr || !same_ptr || same_ptr->nbr_pixels() < nbr_pixels()) return;
  // Both views are read for this picture's pixel count, which the size check keeps within the
  // other picture's pixels.
  blit::mix(blit::Rgb24{_pixels_ptr}, blit::Rgb24{same_ptr->_pixels_ptr}, nbr_pixels(), out_ptr, amount);
}

void PicData24::accumulate(uint32_t* sums_ptr) const {
  // A null buffer is skipped; otherwise nbr_pixels(), width times height in size_t, sets how many
  // pixels are processed.
  if (sums_ptr) blit::accumulate(blit::Rgb24{_pixels_ptr}, nbr_pixels(), sums_ptr);
}

void PicData24::unpack(uint8_t* out_ptr) const {
  if (out_ptr) blit::unpack(blit::Rgb24{_pixels_ptr}, nbr_pixels(), out_ptr);
}

}  // namespace pengui
