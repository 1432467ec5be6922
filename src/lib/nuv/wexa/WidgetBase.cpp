/*
 * Implements WidgetBase's stored state and the layout requests around it. Each setter stores its
 * value and hands it to the concrete widget through the do_ operations. The visibility,
 * layout-parameter, margin and offset setters skip equal values and then ask for new layout.
 * _bounds keeps the position without the offset, which is added only on the way to do_set_origin.
 */
#include "nuv/wexa/WidgetBase.h"

namespace nuv::wexa {

WidgetBase::WidgetBase() : Bundle(nullptr) {}

// Climbs to the nearest widget above. With no widget above, the request stops here.
void WidgetBase::invalidate_layout() {
  if (WidgetBase* parent = find_parent_widget()) parent->invalidate_layout();
}

// Uses the duration and transition from set_transition, and returns false in every case.
bool WidgetBase::set_size(const Size& size) {
  _bounds.w = size.w;
  _bounds.h = size.h;
  do_set_size(size, _duration, _transition);
  return false;
}

// Leaves _bounds alone. move_to stores the rectangle without the offset before calling this with
// the offset added.
void WidgetBase::set_bounds(const Rect& r, double duration, dravo::TransitionFunction transition) {
  do_set_origin(r.get_origin(), duration, transition);
  do_set_size(r.get_size(), duration, transition);
}

void WidgetBase::set_visible(bool visible) {
  if (visible == _visible) return;
  _visible = visible;
  do_set_visible(visible);
  // The frame is enabled only while the widget is both visible and enabled, so hiding an enabled
  // widget passes false.
  do_set_frame_enabled(visible && _enabled);
  invalidate_layout();
}

void WidgetBase::set_enabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  // Unlike set_visible, this does not ask for new layout.
  do_set_enabled(enabled);
  do_set_frame_enabled(enabled && _visible);
}

void WidgetBase::set_value_a(float v) {
  if (v == _value_a) return;
  _value_a = v;
  invalidate_layout();
}

void WidgetBase::set_value_b(float v) {
  if (v == _value_b) return;
  _value_b = v;
  invalidate_layout();
}

void WidgetBase::set_margin(const Rect& margin) {
  if (margin == _margin) return;
  _margin = margin;
  invalidate_layout();
}

void WidgetBase::get_margin(Rect& out) {
  get_layout_margin(out);
  // The margins add member by member: a layout margin of (2, 2, 2, 2) plus (1, 0, 1, 0) gives (3,
  // 2, 3, 2).
  out += _margin;
}

void WidgetBase::set_offset(float x, float y) {
  // The new offset asks for layout but does not move the widget here; it is applied by the next
  // move_to or set_origin.
  if (x == _offset_x && y == _offset_y) return;
  _offset_x = x;
  _offset_y = y;
  invalidate_layout();
}

void WidgetBase::set_transition(double duration, dravo::TransitionFunction transition) {
  _duration = duration;
  _transition = transition;
}

void WidgetBase::move_to(const Rect& r, double duration, dravo::TransitionFunction transition) {
  _bounds = r;
  // With offset (4, 0), a rectangle at (10, 10) is stored as given and shown at (14, 10).
  set_bounds(r + Point(_offset_x, _offset_y), duration, transition);
}

void WidgetBase::set_origin(const Point& p, double duration, dravo::TransitionFunction transition) {
  _bounds.x = p.x;
  _bounds.y = p.y;
  do_set_origin(Point(p.x + _offset_x, p.y + _offset_y), duration, transition);
}

void WidgetBase::resize(const Size& s, double duration, dravo::TransitionFunction transition) {
  _bounds.w = s.w;
  _bounds.h = s.h;
  do_set_size(s, duration, transition);
}

WidgetBase* WidgetBase::find_parent_widget() const {
  // Bundles that are not widgets are skipped, because dynamic_cast gives null for them.
  for (Bundle* b = get_parent(); b; b = b->get_parent())
    if (auto* widget = dynamic_cast<WidgetBase*>(b)) return widget;
  return nullptr;
}

}  // namespace nuv::wexa
