#include "FrameScrollBar.h"

#include "BundleScrollBar.h"

namespace nuv::pinst {

bool FrameScrollBar::TrackerValue::do_start(ulix::Event& event) {
  const float a = _bar.along(event.use_mouse().use_location().get());
  _bar._drag_start = _bar._position;
  return _bar._thumb_top <= a && a <= _bar._thumb_top + _bar._thumb_length;
}

void FrameScrollBar::TrackerValue::do_track(ulix::Event& event) {
  ulix::Mouse& mouse = event.use_mouse();
  const float d = _bar.along(mouse.use_location().get()) - _bar.along(mouse.use_press_location().get());
  const float travel = _bar.get_length() - _bar._thumb_length;
  if (travel <= 0) return;
  _bar._bundle.scroll_to(_bar._drag_start + d * (_bar._content_size - _bar._view_size) / travel);
}

FrameScrollBar::FrameScrollBar(BundleScrollBar& bundle)
    : Frame("FrameScrollBar"), _bundle(bundle), _dispatcher(*this), _tracker(*this) {
  auto& mouse = _dispatcher.use_mouse();
  // A double or triple press grabs the thumb like a single one.
  mouse.set_click_period(1, 1);
  mouse.set_press_handler(1, 1, &FrameScrollBar::on_press);
  mouse.set_drag_handler(1, 1, &FrameScrollBar::on_drag);
  mouse.set_release_handler(1, 1, &FrameScrollBar::on_release);
  _dispatcher.use_user_input().set_handler(&FrameScrollBar::on_input_lost);
  add_event_dispatcher(_dispatcher);
}

FrameScrollBar::~FrameScrollBar() { remove_event_dispatcher(_dispatcher); }

void FrameScrollBar::set_content_size(float size) {
  _content_size = size;
  update_thumb();
}

void FrameScrollBar::set_position(float position) {
  _position = position;
  update_thumb();
}

void FrameScrollBar::set_view_size(float size) {
  _view_size = size;
  update_thumb();
}

void FrameScrollBar::mouse_capture_lost(ulix::Event&) { _tracker.cancel(); }

float FrameScrollBar::along(const wexa::Point& p) const { return _bundle.is_horizontal() ? p.x : p.y; }

float FrameScrollBar::get_length() const {
  const wexa::Size& size = get_size();
  return _bundle.is_horizontal() ? size.w : size.h;
}

void FrameScrollBar::update_thumb() {
  const float c = _content_size;
  const float v = _view_size;
  // No content, an empty view, or a content that fits: only the coordinate
  // 0 is left as hit area.
  _thumb_top = 0;
  _thumb_length = 0;
  if (!(c > v && c > 0 && v > 0)) return;
  const float length = get_length();
  float t = length * v / c;
  if (t < MIN_THUMB) t = MIN_THUMB;
  // Two pixels short of the drawn thumb's travel: near the end the area
  // that takes a drag may lie up to 2 pixels above the drawn thumb.
  const float f = length - t - 2;
  if (!(f > 1)) return;
  float y = _position * f / (c - v) + 1;
  if (y < 1) {
    y = 1;
  } else if (y > f) {
    y = f;
  }
  _thumb_top = y;
  _thumb_length = t;
}

void FrameScrollBar::on_drag(ulix::Event& event) {
  if (_tracker.is_tracking()) _tracker.track(event);
}

void FrameScrollBar::on_input_lost(ulix::Event& event) {
  if (_tracker.is_tracking()) _tracker.stop(event);
}

}  // namespace nuv::pinst
