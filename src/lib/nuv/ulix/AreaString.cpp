#include "nuv/ulix/AreaString.h"

#include <algorithm>

namespace nuv::ulix {

AreaString::AreaString() { rebuild(); }

AreaString::AreaString(const Scripture& scripture) : _scripture(scripture) {
  _scripture.end_edit();
  rebuild();
}

void AreaString::rebuild() {
  _typesetter = std::make_unique<Typesetter>(&_scripture);
  _scripture_changed = false;
  _layout_dirty = true;
}

void AreaString::update_scripture() {
  _scripture.end_edit();
  rebuild();
}

void AreaString::set_size(const wexa::Size& size) {
  // Also turns NaN into 0: a size that compares false with 0 is no size.
  const float w = size.w > 0 ? size.w : 0;
  const float h = size.h > 0 ? size.h : 0;
  if (w == _width && h == _height) return;
  _width = w;
  _height = h;
  _layout_dirty = true;
}

void AreaString::set_grow(bool grow) {
  if (grow == _grow) return;
  _grow = grow;
  _layout_dirty = true;
}

void AreaString::layout() {
  if (!_layout_dirty) return;
  Typesetter& ts = *_typesetter;
  ts.clear_lines();
  _overflow = false;
  float total = 0;
  float y = 0;
  const int n = _scripture.get_length();
  for (int start = 0; start < n;) {
    int end = start;
    float h = 0;
    ts.find_line_break(start, _width, end, h);
    total += h;
    if (!_grow && _height <= total) {
      _overflow = true;
      break;
    }
    const Typesetter::Line& line = ts.add_line(start, end);
    const float baseline = y + line.top_space + line.ascent;
    _bounds.x = std::min(_bounds.x, line.ink_left);
    _bounds.y = std::min(_bounds.y, baseline + line.ink_top);
    _bounds.w = std::max(_bounds.w, line.ink_right_overhang + line.width - line.ink_left);
    _bounds.h = std::max(_bounds.h, baseline + line.ink_bottom - _bounds.y);
    y = baseline + line.descent + line.line_gap + line.bottom_space;
    start = std::max(end, start + 1);
  }
  if (_grow) _height = total;
  _layout_dirty = false;
}

float AreaString::get_height() {
  layout();
  return _height;
}

const wexa::Rect& AreaString::get_bounding_box() {
  layout();
  return _bounds;
}

bool AreaString::is_overflowing() {
  layout();
  return _overflow;
}

}  // namespace nuv::ulix
