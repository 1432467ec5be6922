/*
 * Places picture data in node space: the bounding box is the data's size shifted by the anchor,
 * and _source limits which picture pixels are drawn and hit. Each draw call turns its node
 * rectangle or position into picture coordinates by subtracting the box's top-left, then passes it
 * with _source to the data's matching operation. set_data resets anchor and source, so set_anchor
 * and set_source_rect must come after it. Without data every draw returns 0.
 */
#include "pengui/Picture.h"

#include <algorithm>
#include <cmath>

#include "pengui/PicDataInterface.h"

namespace pengui {

void Picture::set_data(PicDataInterface* data_ptr) {
  _data_ptr = data_ptr;
  if (!data_ptr) {
    // Null data clears the source but keeps the previous bounding box.
    clear_data();
    return;
  }
  const Point size = data_ptr->get_size();
  // New data puts the anchor at 0,0 and the source over the whole picture.
  set_bounding_box(Rect(0, 0, size.get_x(), size.get_y()));
  _source = Rect(0, 0, size.get_x(), size.get_y());
}

void Picture::clear_data() {
  _data_ptr = nullptr;
  _source = Rect();
}

Point Picture::get_size() const { return _data_ptr ? _data_ptr->get_size() : Point(); }

void Picture::set_anchor(const Point& p) {
  const Point size = get_size();
  // The anchor becomes the node origin: a 40x20 picture with anchor (10, 5) gets box (-10, -5, 30,
  // 15).
  set_bounding_box(Rect(-p.get_x(), -p.get_y(), size.get_x() - p.get_x(), size.get_y() - p.get_y()));
}

Point Picture::get_anchor() const {
  const Rect& box = get_bounding_box();
  // The anchor is read back as the negated top-left of the box.
  return Point(-box.get_x1(), -box.get_y1());
}

void Picture::set_source_rect(const Rect& r) {
  const Point size = get_size();
  // Clips r to the picture: r = (-5, 2, 50, 8) on a 40x20 picture gives (0, 2, 40, 8).
  Rect s(std::max(r.get_x1(), 0), std::max(r.get_y1(), 0), std::min(size.get_x(), r.get_x2()),
         std::min(size.get_y(), r.get_y2()));
  s.normalize();
  _source = s;
}

bool Picture::is_inside(const Point& p) {
  if (!BoundingBoxDefaultChecker::is_inside(p)) return false;
  // A point inside the box counts only if its picture pixel, the point minus the box's top-left,
  // lies in the source.
  return _source.contains(p - get_bounding_box().top_left());
}

int32_t Picture::draw(const Rect& r, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  // offset_back with the box's top-left gives the window in picture coordinates that the data
  // expects.
  return _data_ptr->copy(Rect::offset_back(r, get_bounding_box().top_left()), buffer, _source);
}

int32_t Picture::draw_multiply(const Rect& r, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  return _data_ptr->multiply(Rect::offset_back(r, get_bounding_box().top_left()), buffer, _source);
}

int32_t Picture::draw_add(const Rect& r, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  return _data_ptr->add(Rect::offset_back(r, get_bounding_box().top_left()), buffer, _source);
}

int32_t Picture::draw_opacity(const Rect& r, RenderingBufferInterface& buffer, float opacity) {
  if (!_data_ptr) return 0;
  const Rect& box = get_bounding_box();
  // Passes r's top-left in picture coordinates and r's size; the data class decides how the
  // opacity applies.
  return _data_ptr->copy_at_opacity(float(r.get_x1() - box.get_x1()), float(r.get_y1() - box.get_y1()), r.get_size(),
                                    buffer, _source, opacity);
}

int32_t Picture::draw_at(float x, float y, const Point& size, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  const Rect& box = get_bounding_box();
  // Float positions shift the same way; a whole result draws at that position, a fraction is
  // floored.
  return _data_ptr->copy_at_position(x - box.get_x1(), y - box.get_y1(), size, buffer, _source);
}

int32_t Picture::multiply_at(float x, float y, const Point& size, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  const Rect& box = get_bounding_box();
  return _data_ptr->multiply_at_position(x - box.get_x1(), y - box.get_y1(), size, buffer, _source);
}

int32_t Picture::add_at(float x, float y, const Point& size, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  const Rect& box = get_bounding_box();
  return _data_ptr->add_at_position(x - box.get_x1(), y - box.get_y1(), size, buffer, _source);
}

int32_t Picture::draw_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                 float opacity) {
  if (!_data_ptr) return 0;
  const Rect& box = get_bounding_box();
  return _data_ptr->copy_at_opacity(x - box.get_x1(), y - box.get_y1(), size, buffer, _source, opacity);
}

int32_t Picture::draw_rotated(float x, float y, const Point& size, float angle, RenderingBufferInterface& buffer) {
  if (!_data_ptr) return 0;
  // A near-zero angle skips the trigonometry and draws at (x, y) unrotated.
  if (std::fabs(angle) < 1e-9) return draw_at(x, y, size, buffer);
  const float c = std::cos(angle), s = std::sin(angle);
  const Rect& box = get_bounding_box();
  // The position is rotated before the box offset: at angle π/2, (x, y) = (3, 0) becomes about (0,
  // 3).
  return _data_ptr->copy_rotated(x * c - y * s - box.get_x1(), x * s + y * c - box.get_y1(), size, angle, buffer,
                                 _source);
}

int32_t Picture::draw_rotated_opacity(float x, float y, const Point& size, float angle,
                                      RenderingBufferInterface& buffer, float opacity) {
  if (!_data_ptr) return 0;
  // Near zero the opacity still reaches the data through draw_at_opacity.
  if (std::fabs(angle) < 1e-9) return draw_at_opacity(x, y, size, buffer, opacity);
  const float c = std::cos(angle), s = std::sin(angle);
  const Rect& box = get_bounding_box();
  return _data_ptr->copy_rotated_opacity(x * c - y * s - box.get_x1(), x * s + y * c - box.get_y1(), size, angle,
                                         buffer, _source, opacity);
}

}  // namespace pengui
