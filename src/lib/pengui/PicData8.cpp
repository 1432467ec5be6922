/*
 * Binds the shared blit templates to 8-bit palette pictures: every operation wraps the index bytes
 * and the palette in a blit::Pal8 view and forwards the size and arguments, so the class holds no
 * pixel logic of its own. Drawing calls return the blit's result unchanged.
 */
#include "pengui/PicData8.h"

#include "pengui/pic_blit.h"

namespace pengui {

// Both pointers are kept as given; they point into the resource, which must stay valid for the
// object's life.
PicData8::PicData8(const Point& size, const uint8_t* pixels_ptr, const uint8_t* palette_ptr)
    : PicDataInterface(size), _pixels_ptr(pixels_ptr), _palette_ptr(palette_ptr) {}

int32_t PicData8::copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::copy(blit::Pal8{_pixels_ptr, _palette_ptr}, get_size(), window, buffer, source);
}

int32_t PicData8::multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::multiply(blit::Pal8{_pixels_ptr, _palette_ptr}, get_size(), window, buffer, source);
}

int32_t PicData8::add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::add(blit::Pal8{_pixels_ptr, _palette_ptr}, get_size(), window, buffer, source);
}


void PicData8::mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const {
  // Only a picture of the same class with at least as many pixels can be mixed in.
  auto* same_ptr = dynamic_cast<const PicData8*>(&other);
  if (!out_ptr || !same_ptr || same_ptr->nbr_pixels() < nbr_pixels()) return;
  // Each side is paired with its own palette, so the other picture's indexes are never read
  // through this picture's palette.
  blit::mix(blit::Pal8{_pixels_ptr, _palette_ptr}, blit::Pal8{same_ptr->_pixels_ptr, same_ptr->_palette_ptr}, nbr_pixels(), out_ptr, amount);
}

void PicData8::accumulate(uint32_t* sums_ptr) const {
  // A null pointer skips the work; nbr_pixels() bounds the count of pixels read.
  if (sums_ptr) blit::accumulate(blit::Pal8{_pixels_ptr, _palette_ptr}, nbr_pixels(), sums_ptr);
}

void PicData8::unpack(uint8_t* out_ptr) const {
  if (out_ptr) blit::unpack(blit::Pal8{_pixels_ptr, _palette_ptr}, nbr_pixels(), out_ptr);
}

}  // namespace pengui
