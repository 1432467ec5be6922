/*
 * Implements AreaString's lazy layout over a Typesetter built for the owned Scripture. The setters
 * and rebuild only set _layout_dirty. Every query and drawing call runs layout() first, which
 * refills the typesetter's lines from scratch when the layout is dirty. draw and draw_selection
 * repeat layout's vertical stepping from line to line, so all three must advance y the same way.
 */
#include "nuv/ulix/AreaString.h"

#include <algorithm>

#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::ulix {

AreaString::AreaString() { rebuild(); }

AreaString::AreaString(const Scripture& scripture) : _scripture(scripture) {
  // The copied scripture is closed with end_edit before the typesetter is built on it, the same
  // order update_scripture uses.
  _scripture.end_edit();
  rebuild();
}

void AreaString::rebuild() {
  // The typesetter gets the address of the member scripture. Copying is deleted, so that address
  // stays the scripture's for the typesetter's life.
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
  // An unchanged size keeps the current layout and its lines.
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
    // The line that makes the total reach the height is dropped. With _height 40 and lines of 15,
    // the totals 15 and 30 fit, and 45 stops with two lines and overflow set. Two lines of 20 also
    // overflow, because 40 <= 40.
    if (!_grow && _height <= total) {
      _overflow = true;
      break;
    }
    const Typesetter::Line& line = ts.add_line(start, end);
    // A line's top is y; its baseline sits top_space + ascent below it, and the next line starts
    // after descent, line_gap and bottom_space.
    const float baseline = y + line.top_space + line.ascent;
    _bounds.x = std::min(_bounds.x, line.ink_left);
    _bounds.y = std::min(_bounds.y, baseline + line.ink_top);
    _bounds.w = std::max(_bounds.w, line.ink_right_overhang + line.width - line.ink_left);
    _bounds.h = std::max(_bounds.h, baseline + line.ink_bottom - _bounds.y);
    y = baseline + line.descent + line.line_gap + line.bottom_space;
    // Advances at least one index even if find_line_break answers end == start, so the loop always
    // ends.
    start = std::max(end, start + 1);
  }
  // When growing, the height becomes the sum of all line heights, because the overflow test above
  // never stops the loop.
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

bool AreaString::draw(GraphicContextInterface& gc) {
  layout();
  float y = 0;
  for (const Typesetter::Line& line : _typesetter->get_lines()) {
    const float baseline = y + line.top_space + line.ascent;
    _typesetter->draw_line(gc, wexa::Point(0, baseline), line);
    y = baseline + line.descent + line.line_gap + line.bottom_space;
  }
  return _overflow;
}

void AreaString::draw_selection(GraphicContextInterface& gc, int first, int last, const Color& color) {
  // save and restore bracket the fill colour change, even when first equals last and nothing is
  // filled.
  gc.save();
  gc.set_fill_color(color);
  if (first != last) {
    if (first > last) std::swap(first, last);
    layout();
    float y = 0;
    for (const Typesetter::Line& line : _typesetter->get_lines()) {
      const float baseline = y + line.top_space + line.ascent;
      const float top = baseline - line.ascent;
      const int end = std::min(last, line.char_end);
      // Steps by grapheme cluster so each cluster gets one rectangle. If get_next_cluster does not
      // move forward, d + 1 keeps the loop finite.
      for (int d = std::max(first, line.char_start); d < end;) {
        float advance = 0;
        const wexa::Point p = _typesetter->get_char_geometry(d, 0, 0, advance);
        // Each rectangle spans the line's height: it starts at baseline - ascent and extends by
        // ascent + descent + line_gap.
        gc.fill_rect(wexa::Rect(p.x, top, advance, line.ascent + line.descent + line.line_gap));
        const int next = _scripture.get_next_cluster(d);
        d = next > d ? next : d + 1;
      }
      y = baseline + line.descent + line.line_gap + line.bottom_space;
    }
  }
  gc.restore();
}

void AreaString::draw_caret(GraphicContextInterface& gc, int caret, int anchor, const Color& color) {
  layout();
  if (caret == anchor) _typesetter->draw_caret(gc, caret, 0, 0, color);
}

}  // namespace nuv::ulix
