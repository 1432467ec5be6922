/*
 * Keeps an area string in step with the key-framed text and size, and draws it with its selection
 * and caret. A text change refreshes the area, recomputes the bounds and invalidates them. A size
 * change resizes the area first, then refreshes it and recomputes the bounds.
 */
#include "nuv/dravo/TextField.h"

#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/PrimitiveHelper.h"

namespace nuv::dravo {

TextField::TextField()
    : _text(this, &TextField::text_changed),
      _selection_start(this, &TextField::appearance_changed),
      _selection_end(this, &TextField::appearance_changed),
      _caret_color(this, &TextField::appearance_changed),
      _selection_color(this, &TextField::appearance_changed) {}

void TextField::refresh_area() {
  _area.mark_scripture_changed();
  _area.use_scripture() = _text.get_current();
  _area.use_scripture().rebind_fonts();
  _area.update_scripture();
}

void TextField::update_bounds() {
  wexa::Rect bounds = _area.get_bounding_box();
  // A text box of (0, 0, 150, 18) in a 120×20 field gives bounds of (0, 0, 150, 20).
  bounds |= wexa::Rect(wexa::Point(0, 0), _size.get_current());
  set_bounds(bounds, wexa::Rect());
}

void TextField::text_changed() {
  refresh_area();
  update_bounds();
  invalidate_bounds();
}

void TextField::size_changed() {
  _area.set_size(_size.get_current());
  refresh_area();
  update_bounds();
}

void TextField::display(GraphicContext& gc) {
  AutoOrigin origin(*this, gc);
  const int a = _selection_start.get_current();
  const int b = _selection_end.get_current();
  const ulix::Color caret = _caret_color.get_current();
  const ulix::Color selection = _selection_color.get_current();
  // The area is refreshed again here so that what is drawn matches the current text.
  refresh_area();
  PrimitiveHelper::display_area_text(gc, _area, wexa::Point(0, 0), a, b, caret, selection);
}

}  // namespace nuv::dravo
