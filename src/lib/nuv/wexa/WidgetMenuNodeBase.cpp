/*
 * Measures and places a menu node's items. get_layout_bounds keeps its result until
 * invalidate_layout marks it dirty. set_size first takes the widest item as the column width, then
 * flows the visible items downward and wraps them into new columns.
 */
#include "nuv/wexa/WidgetMenuNodeBase.h"

#include <algorithm>

namespace nuv::wexa {

void WidgetMenuNodeBase::invalidate_layout() {
  _layout_dirty = true;
  WidgetBase::invalidate_layout();
}

void WidgetMenuNodeBase::get_layout_bounds(Rect& out) {
  if (_layout_dirty) {
    // Brings the bundle tree in step with the list before the items are measured.
    sync();
    Rect cache;
    for (iterator it = begin(); it != end(); ++it) {
      Rect item;
      it.get()->get_layout_bounds(item);
      cache.h += item.h;
      cache.w = std::max(cache.w, item.w);
    }
    _layout_cache = cache;
    _layout_dirty = false;
  }
  out = _layout_cache;
}

bool WidgetMenuNodeBase::set_size(const Size& size) {
  bool answer = WidgetBase::set_size(size);
  sync();
  float column_width = 0;
  for (iterator it = begin(); it != end(); ++it) {
    Rect item;
    it.get()->get_layout_bounds(item);
    column_width = std::max(column_width, item.w);
  }
  float x = 0;
  float y = 0;
  float bottom = 0;
  for (iterator it = begin(); it != end(); ++it) {
    WidgetBase& item = *it.get();
    if (!item.is_visible()) continue;
    Rect bounds;
    item.get_layout_bounds(bounds);
    const float h = bounds.h;
    // An item taller than the column still starts at the top of the first
    // one: a column is never left empty.
    if (y > 0 && size.h < y + h) {
      y = 0;
      x += column_width;
    }
    // Every item gets the column width; the answer is true if any item's set_size answered true.
    answer = item.set_size(Size(column_width, h)) || answer;
    item.set_origin(Point(x, y), 0, dravo::transition_step_end);
    Rect margin;
    item.get_margin(margin);
    // The step down is this item's height plus the larger of its own top margin and the previous
    // item's bottom margin.
    y += h + std::max(margin.y, bottom);
    bottom = margin.h;
  }
  return answer;
}

}  // namespace nuv::wexa
