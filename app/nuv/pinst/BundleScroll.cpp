/*
 * Builds a clipping layer holding one content layer, and a scroll frame holding one content frame,
 * and wires them as the bundle's single slot. The content is scrolled only vertically, by changing
 * its offset. Every change of content, bar, bounds or offset ends in update_scroll_bar, which
 * reads the frame's size and the content's size and offset. The scroll calls do nothing until
 * set_content has been called.
 */
#include "BundleScroll.h"

#include "BundleScrollBar.h"
#include "BundleScrollable.h"

namespace nuv::pinst {

BundleScroll::BundleScroll() : Bundle("BundleScroll") {
  _frame_aptr.reset(new FrameScroll(*this));
  _clip_aptr.reset(new dravo::LayerClip);
  _clip_aptr->set_name("BundleScroll::container");
  set_frame(*_frame_aptr);
  set_primitive(*_clip_aptr);
  _content_frame_aptr.reset(new ulix::Frame("BundleScroll::content"));
  _frame_aptr->push_back(*_content_frame_aptr);
  _content_layer_aptr.reset(new dravo::Layer);
  _content_layer_aptr->set_name("BundleScroll::content");
  _clip_aptr->push_back(*_content_layer_aptr);
  // Slot 0 pairs the content frame with the content layer, so insert(content, 0) in set_content
  // puts the content's frame and primitive inside the clipped area.
  set_nbr_slots(1);
  set_slot_frame(0, *_content_frame_aptr);
  set_slot_layer(0, *_content_layer_aptr);
}

BundleScroll::~BundleScroll() {
  try {
    _frame_aptr.reset();
  } catch (...) {
    // The frame's removal may throw while its tree is being walked; the
    // rest must still go.
  }
  _content_layer_aptr.reset();
  _content_frame_aptr.reset();
  _clip_aptr.reset();
}

void BundleScroll::set_content(BundleScrollable& content) {
  _content = &content;
  insert(content, 0);
  update_scroll_bar();
}

void BundleScroll::set_scroll_bar(BundleScrollBar& bar) {
  _scroll_bar = &bar;
  update_scroll_bar();
}

void BundleScroll::set_bounds(const wexa::Rect& bounds) {
  _frame_aptr->set_origin(bounds.get_origin());
  _frame_aptr->set_size(bounds.get_size());
  // The clip layer sits at the view's origin and clips to the view's size, so the content's offset
  // is measured from the view's top-left corner.
  static_cast<dravo::Primitive&>(*_clip_aptr)._position = bounds.get_origin();
  _clip_aptr->_clip_size = bounds.get_size();
  update_scroll_bar();
}

wexa::Point BundleScroll::get_scroll() const {
  if (!_content) return wexa::Point(0, 0);
  const wexa::Point offset = _content->get_offset();
  return wexa::Point(-offset.x, -offset.y);
}

void BundleScroll::set_scroll(const wexa::Point& scroll) {
  if (!_content) return;
  // Scroll S becomes offset -S. For example, S = 100 asks for offset -100, which clamp then keeps
  // within its bounds.
  move_content(clamp(-scroll.y));
}

void BundleScroll::scroll_by_wheel(const wexa::Point& delta) {
  if (!_content) return;
  // One notch adds 28 to the offset. With offset -100 and delta.y = 1, the request is -72, which
  // moves the content down towards the top of its scroll range.
  move_content(clamp(_content->get_offset().y + WHEEL_STEP * delta.y));
}

float BundleScroll::clamp(float offset_y) const {
  // Tested first, the lower bound wins for a content shorter than the view:
  // it is pushed down until its bottom meets the view's.
  const float lo = _frame_aptr->get_size().h - _content->get_size().h;
  // With a view 217 high and content 600 high, lo = -383. An offset of -400 becomes -383 and an
  // offset of 10 becomes 0. With content 100 high, lo = 117 and every offset becomes 117.
  if (lo > offset_y) return lo;
  if (offset_y > 0) return 0;
  return offset_y;
}

void BundleScroll::move_content(float offset_y) {
  // Only the vertical offset changes; the horizontal one is kept as it is.
  _content->set_offset(wexa::Point(_content->get_offset().x, offset_y));
  update_scroll_bar();
}

void BundleScroll::update_scroll_bar() {
  if (!_scroll_bar || !_content) return;
  const wexa::Size view = _frame_aptr->get_size();
  const wexa::Size size = _content->get_size();
  const wexa::Point offset = _content->get_offset();
  if (_scroll_bar->is_horizontal()) {
    // The bar's position is minus the offset. For example, offset -120 with content 600 and view
    // 217 places the thumb at 120.
    _scroll_bar->set_position(-offset.x);
    _scroll_bar->set_view_size(view.w);
    _scroll_bar->set_content_size(size.w);
  } else {
    _scroll_bar->set_position(-offset.y);
    _scroll_bar->set_view_size(view.h);
    _scroll_bar->set_content_size(size.h);
  }
}

}  // namespace nuv::pinst
