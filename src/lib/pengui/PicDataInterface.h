// Picture data read in place from an APIC resource: the size, and pixel
// operations onto a rendering buffer. Objects never copy, own or free their
// pixels; the resource stays mapped for the library's life.
//
// `window` is the buffer's region in the picture's pixel coordinates: picture
// pixel (px, py) lands on buffer pixel (px - window.x1, py - window.y1). Only
// pixels inside the window, the source rectangle and the buffer are touched.
// In the *_at and rotated operations (x, y) is the buffer's origin in picture
// coordinates (fractions allowed) and size the window's width and height.
//
//   std::unique_ptr<pengui::PicDataInterface> data(pengui::PicDataFactory::use_instance().create("KNOB"));
//   data->copy(pengui::Rect(0, 0, 128, 128), buffer, pengui::Rect(0, 0, 31, 31));
#pragma once

#include <cstdint>

#include "pengui/Point.h"
#include "pengui/Rect.h"

namespace pengui {

class RenderingBufferInterface;

class PicDataInterface {
 public:
  PicDataInterface() = default;
  explicit PicDataInterface(const Point& size) : _size(size) {}
  PicDataInterface(const PicDataInterface&) = delete;
  PicDataInterface& operator=(const PicDataInterface&) = delete;
  virtual ~PicDataInterface() = default;

  virtual int32_t copy(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) = 0;
  // d = c * d / 256
  virtual int32_t multiply(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) = 0;
  // d = min(d + c, 255)
  virtual int32_t add(const Rect& window, RenderingBufferInterface& buffer, const Rect& source) = 0;
  // Opaque pictures have no rotated drawing: these draw nothing.
  virtual int32_t copy_rotated(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer,
                               const Rect& source);
  virtual int32_t copy_rotated_opacity(float x, float y, const Point& size, float angle,
                                       RenderingBufferInterface& buffer, const Rect& source, float opacity);
  // Cross-fade towards other (same class and size, else nothing happens):
  // 4 bytes per pixel into out.
  virtual void mix(uint8_t* out_ptr, const PicDataInterface& other, float amount) const = 0;
  // 4 counters per pixel: alpha, red, green, blue.
  virtual void accumulate(uint32_t* sums_ptr) const = 0;
  // 4 bytes per pixel: blue, green, red, and alpha for the alpha classes.
  virtual void unpack(uint8_t* out_ptr) const = 0;
  // Floor of the position, then copy / add / multiply.
  virtual int32_t copy_at(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source);
  virtual int32_t add_at(float x, float y, const Point& size, RenderingBufferInterface& buffer, const Rect& source);
  virtual int32_t multiply_at(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                              const Rect& source);
  // The exact-position rule; the opaque classes ignore the opacity.
  virtual int32_t copy_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                  const Rect& source, float opacity);

  // At a whole position (within a relative 1e-9) the plain operation at that
  // position; otherwise the *_at operation at the given floats.
  int32_t copy_at_position(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                           const Rect& source);
  int32_t multiply_at_position(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                               const Rect& source);
  int32_t add_at_position(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                          const Rect& source);

  const Point& get_size() const { return _size; }
  void set_size(const Point& size) { _size = size; }

 private:
  Point _size;
};

}  // namespace pengui
