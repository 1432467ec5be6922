// A placement of shared picture data (not owned): an anchor, kept as the hit
// box {-anchor.x, -anchor.y, width - anchor.x, height - anchor.y}, and the
// source rectangle of the data that is drawn. Controls and background items
// draw through it. Copies share the data.
//
// Drawing positions are relative to the anchor: the caller subtracts its own
// position from the buffer window's window coordinates.
//
//   pengui::Picture pic;
//   pic.set_data(data_ptr);                 // anchor (0, 0), the whole data
//   pic.set_anchor(pengui::Point(15, 15));  // centre of a 31 x 31 knob
//   pic.draw(pengui::Rect::offset_back(tile_area, knob_pos), buffer);
#pragma once

#include <cstdint>

#include "pengui/BoundingBoxDefaultChecker.h"
#include "pengui/Point.h"
#include "pengui/Rect.h"

namespace pengui {

class PicDataInterface;
class RenderingBufferInterface;

class Picture : public BoundingBoxDefaultChecker {
 public:
  Picture() = default;
  Picture(const Picture&) = default;
  Picture& operator=(const Picture&) = default;

  // Anchor (0, 0) and the whole data as source; null clears.
  void set_data(PicDataInterface* data_ptr);
  void clear_data();
  bool has_data() const { return _data_ptr != nullptr; }
  PicDataInterface* get_data() const { return _data_ptr; }
  Point get_size() const;

  void set_anchor(const Point& p);
  Point get_anchor() const;
  // Clipped to the data; {0, 0, 0, 0} when nothing remains.
  void set_source_rect(const Rect& r);
  const Rect& get_source_rect() const { return _source; }

  // p relative to the anchor: inside the box, and on a pixel of the source.
  bool is_inside(const Point& p) override;

  int32_t draw(const Rect& r, RenderingBufferInterface& buffer);
  int32_t draw_multiply(const Rect& r, RenderingBufferInterface& buffer);
  int32_t draw_add(const Rect& r, RenderingBufferInterface& buffer);
  int32_t draw_opacity(const Rect& r, RenderingBufferInterface& buffer, float opacity);
  int32_t draw_at(float x, float y, const Point& size, RenderingBufferInterface& buffer);
  int32_t multiply_at(float x, float y, const Point& size, RenderingBufferInterface& buffer);
  int32_t add_at(float x, float y, const Point& size, RenderingBufferInterface& buffer);
  int32_t draw_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer, float opacity);
  // angle in radians, turning the picture about its anchor.
  int32_t draw_rotated(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer);
  int32_t draw_rotated_opacity(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer,
                               float opacity);

 private:
  PicDataInterface* _data_ptr = nullptr;
  Rect _source;
};

}  // namespace pengui
