/*
 * Draws and converts a picture from pixel bytes it does not own. Each operation wraps the pointer
 * in a blit::AlphaRgb24 reader and passes it, with the picture size, to the matching generic blit
 * routine, then returns that routine's result. copy_rotated and copy_at forward to their opacity
 * versions with opacity 1, and mix, accumulate and unpack work over all nbr_pixels() pixels at
 * once.
 */
#include "pengui/AlphaPicData24.h"

#include "pengui/pic_blit.h"

namespace pengui {

AlphaPicData24::AlphaPicData24(const Point& size, const uint8_t* pixels_ptr)
    : PicDataInterface(size), _pixels_ptr(pixels_ptr) {}

int32_t AlphaPicData24::copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::copy(blit::AlphaRgb24{_pixels_ptr}, get_size(), window, buffer, source);
}

int32_t AlphaPicData24::multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::multiply(blit::AlphaRgb24{_pixels_ptr}, get_size(), window, buffer, source);
}

int32_t AlphaPicData24::add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) {
  return blit::add(blit::AlphaRgb24{_pixels_ptr}, get_size(), window, buffer, source);
}

int32_t AlphaPicData24::copy_rotated(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer,
                         const Rect& source) {
  return copy_rotated_opacity(x, y, size, angle, buffer, source, 1.0f);
}

// The size argument is unused: the rotated copy takes the picture's own size.
int32_t AlphaPicData24::copy_rotated_opacity(float x, float y, const Point&, float angle, RenderingBufferInterface& buffer,
                                 const Rect& source, float opacity) {
  return blit::copy_rotated(blit::AlphaRgb24{_pixels_ptr}, get_size(), x, y, angle, buffer, source, opacity);
}

int32_t AlphaPicData24::copy_at(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source) {
  return copy_at_opacity(x, y, size, buffer, source, 1.0f);
}

int32_t AlphaPicData24::copy_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source,
                            float opacity) {
  return blit::copy_sub_pixel(blit::AlphaRgb24{_pixels_ptr}, get_size(), x, y, size, buffer, source, opacity);
}

void AlphaPicData24::mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const {
  // Only a picture of the same class with at least as many pixels can be mixed in.
  auto* same_ptr = dynamic_cast<const AlphaPicData24*>(&other);
  // Returns without writing on a null output, on another class, or on a smaller picture. A larger
  // picture contributes only its first nbr_pixels() pixels.
  if (!out_ptr || !same_ptr || same_ptr->nbr_pixels() < nbr_pixels()) return;
  blit::mix(blit::AlphaRgb24{_pixels_ptr}, blit::AlphaRgb24{same_ptr->_pixels_ptr}, nbr_pixels(), out_ptr, amount);
}

void AlphaPicData24::accumulate(uint32_t* sums_ptr) const {
  // A null buffer is ignored; otherwise it receives what blit::accumulate writes for nbr_pixels()
  // pixels.
  if (sums_ptr) blit::accumulate(blit::AlphaRgb24{_pixels_ptr}, nbr_pixels(), sums_ptr);
}

void AlphaPicData24::unpack(uint8_t* out_ptr) const {
  // Same rule as accumulate: a null buffer is skipped.
  if (out_ptr) blit::unpack(blit::AlphaRgb24{_pixels_ptr}, nbr_pixels(), out_ptr);
}

}  // namespace pengui
