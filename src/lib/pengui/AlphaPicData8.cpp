/*
 * Each drawing and pixel operation wraps the stored pixel and palette pointers in a
 * blit::AlphaPal8 view and hands it to the matching blit function, together with the picture size
 * from the base class, returning that function's result. The variants without opacity call their
 * opacity forms with 1.0. mix, accumulate and unpack work over width·height pixels and do nothing
 * when given a null output pointer. The object only keeps the two pointers, so the memory behind
 * them must outlive it.
 */
#include "pengui/AlphaPicData8.h"

#include "pengui/pic_blit.h"

namespace pengui {

// Stores both pointers as given and checks nothing, so the pixel bytes must already cover
// size.x·size.y pixels and every index must fall inside the palette.
AlphaPicData8::AlphaPicData8(const Point& size, const uint8_t* pixels_ptr, const uint8_t* palette_ptr)
    : PicDataInterface(size), _pixels_ptr(pixels_ptr), _palette_ptr(palette_ptr) {}

int32_t AlphaPicData8::copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::copy(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, get_size(), window, buffer, source);
}

int32_t AlphaPicData8::multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::multiply(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, get_size(), window, buffer, source);
}

int32_t AlphaPicData8::add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::add(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, get_size(), window, buffer, source);
}

int32_t AlphaPicData8::copy_rotated(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer,
                         const Rect& source) {
  return copy_rotated_opacity(x, y, size, angle, buffer, source, 1.0f);
}

// The size argument is unnamed and ignored; the rotated blit always uses the picture's own size
// from get_size().
int32_t AlphaPicData8::copy_rotated_opacity(float x, float y, const Point&, float angle, RenderingBufferInterface& buffer,
                                 const Rect& source, float opacity) {
  return blit::copy_rotated(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, get_size(), x, y, angle, buffer, source, opacity);
}

int32_t AlphaPicData8::copy_at(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source) {
  return copy_at_opacity(x, y, size, buffer, source, 1.0f);
}

int32_t AlphaPicData8::copy_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source,
                            float opacity) {
  // Unlike the rotated form, this passes the requested size on to blit::copy_sub_pixel.
  return blit::copy_sub_pixel(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, get_size(), x, y, size, buffer, source, opacity);
}

void AlphaPicData8::mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const {
  // Only a picture of the same class with at least as many pixels can be mixed in.
  auto* same_ptr = dynamic_cast<const AlphaPicData8*>(&other);
  // Returns without touching out_ptr when other is another class or has fewer pixels. For example,
  // mixing a 4×4 picture with a 2×8 one is allowed (16 ≥ 16), but mixing it with a 3×5 one (15
  // pixels) is not.
  if (!out_ptr || !same_ptr || same_ptr->nbr_pixels() < nbr_pixels()) return;
  blit::mix(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, blit::AlphaPal8{same_ptr->_pixels_ptr, same_ptr->_palette_ptr}, nbr_pixels(), out_ptr, amount);
}

void AlphaPicData8::accumulate(uint32_t* sums_ptr) const {
  if (sums_ptr) blit::accumulate(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, nbr_pixels(), sums_ptr);
}

void AlphaPicData8::unpack(uint8_t* out_ptr) const {
  if (out_ptr) blit::unpack(blit::AlphaPal8{_pixels_ptr, _palette_ptr}, nbr_pixels(), out_ptr);
}

}  // namespace pengui
