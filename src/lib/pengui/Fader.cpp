/*
 * Turns the value into a pixel offset along the track and draws the layers around that offset in a
 * fixed stacking order. A press on the handle picture starts a drag, and a press anywhere else
 * starts a jog towards the press; later moves feed the pot behaviour in whichever mode the press
 * chose. The axis vectors start vertical, so a horizontal fader needs set_orientation(0) before
 * use.
 */
#include "pengui/Fader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"
#include "pengui/layer_draw.h"

namespace pengui {

Fader::Fader(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size)
    : PotControl(relative_position, listener_ptr, value, size, {kBack, kFront, kSelected, kArrow}) {}

// Delegates with an empty size, then takes its hit box from the rectangle.
Fader::Fader(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Rect& box)
    : Fader(relative_position, listener_ptr, value, Point()) {
  set_bounding_box(box);
}

// Along points the way the value grows in pixels, where y grows downward; across is the axis for
// fine dragging.
void Fader::set_orientation(int orientation) {
  _orientation = orientation;
  if (orientation == 0) {
    _along = Point(1, 0);
    _across = Point(0, -1);
  } else {
    _along = Point(0, -1);
    _across = Point(1, 0);
  }
}

// A negative count leaves no frames.
void Fader::set_nbr_textures(int n) { _textures.resize(size_t(std::max(n, 0))); }

void Fader::set_texture_pic(int index, const Picture& pic) {
  if (index >= 0 && index < int(_textures.size())) _textures[size_t(index)] = pic;
}

// A vertical fader counts from the bottom: with a range of 100 and a value of 0.25, y is 75, while
// a horizontal one gives x 25.
void Fader::get_handle_offset(double value, float& x, float& y) const {
  const float v = float(value), range = float(_pixel_range);
  if (_orientation == 0) {
    x = v * range;
    y = 0;
  } else {
    x = 0;
    y = range - v * range;
  }
}

Point Fader::get_handle_offset_int(double value) const {
  float x = 0, y = 0;
  get_handle_offset(value, x, y);
  return Point(round_int(x), round_int(y));
}

void Fader::before_release() { _pot.set_release_point(get_handle_offset_int(get_value())); }

void Fader::draw_selected(const Rect& r, float hx, float hy, RenderingBufferInterface& buffer) {
  if (_selected_follows_handle) {
    draw_layer_at(_selected_pic, float(r.get_x1()) - hx, float(r.get_y1()) - hy, r.get_size(), buffer, _opacity);
  } else {
    draw_layer(_selected_pic, r, buffer, _opacity);
  }
}

void Fader::draw_texture(const Rect& r, RenderingBufferInterface& buffer) {
  const int n = int(_textures.size());
  if (n == 0) return;
  double cycle = std::fmod((get_value() - _texture_origin) / _texture_period, 1.0);
  // Below the origin the remainder is negative: the cycle goes on backwards.
  if (cycle < 0) cycle += 1.0;
  // A remainder such as -1e-17 plus 1 rounds to exactly 1.0, which would index past the last
  // frame.
  if (!(cycle < 1.0)) cycle = 0;  // also a NaN from a zero period
  // Example: 4 frames, period 1, travel 40, origin 0 and value 0.3 give cycle 0.3 and u 1.2. Frame
  // 1 is drawn at offset 2 with alpha 0.8, and frame 2 at offset -8 with alpha 0.2.
  const double u = cycle * n;
  int i = floor_int(u);
  // Guards against u rounding up to n.
  if (i >= n) i = n - 1;
  const double f = u - i;
  const double s = _texture_travel / n;
  const double o = s * f;
  auto place = [&](double offset, float& x, float& y) {
    x = float(r.get_x1());
    y = float(r.get_y1());
    if (_orientation == 0) {
      x -= float(offset);
    } else {
      y += float(offset);
    }
  };
  float x = 0, y = 0;
  place(o, x, y);
  draw_layer_at(_textures[size_t(i)], x, y, r.get_size(), buffer, float(1 - f));
  place(o - s, x, y);
  draw_layer_at(_textures[size_t((i + 1) % n)], x, y, r.get_size(), buffer, float(f));
}

int32_t Fader::handle_redraw(Redraw& msg) {
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  // The redraw area in the fader's own coordinates; at_x and at_y are where a layer must start so
  // that its origin sits on the handle.
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  float hx = 0, hy = 0;
  get_handle_offset(get_value(), hx, hy);
  const float at_x = float(r.get_x1()) - hx, at_y = float(r.get_y1()) - hy;
  const bool selected = is_selected() && has_layer(kSelected);

  // Stacking from the bottom: back, selected unless it is on top, texture, handle, front, arrow,
  // highlight pictures, and selected when it is on top.
  if (has_layer(kBack)) draw_layer(_back_pic, r, buffer, _opacity);
  if (selected && !_selected_on_top) draw_selected(r, hx, hy, buffer);
  draw_texture(r, buffer);
  draw_layer_at(_handle_pic, at_x, at_y, r.get_size(), buffer, _opacity);
  if (has_layer(kFront)) draw_layer(_front_pic, r, buffer, _opacity);
  if (shows_arrow()) draw_layer_at(_arrow_pic, at_x, at_y, r.get_size(), buffer, _opacity);
  for (int i = 0; i < kNbrStates; ++i) {
    if (!get_highlight_state(i) || !has_pic(i)) continue;
    if (_highlights_follow_handle) {
      draw_layer_at(use_pic(i), at_x, at_y, r.get_size(), buffer, _opacity);
    } else {
      draw_layer(use_pic(i), r, buffer, _opacity);
    }
  }
  if (selected && _selected_on_top) draw_selected(r, hx, hy, buffer);
  // The highlight is shifted by the handle's rounded offset.
  return draw_highlight(msg, round_int(-hx), round_int(-hy));
}

int32_t Fader::handle_mouse_click(MouseClick& msg) {
  if (!begin_press(msg)) return 0;

  // c is the press relative to the fader, and p is the press relative to the handle's anchor.
  const Point c = msg.get_pos() - get_position();
  const Point p = c - get_handle_offset_int(get_value());
  if (!_handle_hit_anywhere && !_handle_pic.is_inside(p)) {
    // Faster the farther from the handle, towards the press.
    _jog_click = msg.get_pos();
    // Example: vertical, range 100, press 30 px above the anchor. Along (0,-1) gives 30, so the
    // speed is 30.5 × acceleration / 100, positive on the side of value 1.
    _jog_speed = float((double(dot(_along, p)) + 0.5) * _acceleration / _pixel_range);
    _pot.start_jog();
  } else {
    _pot.start_drag(get_value());
  }
  // Always 0, so the dispatch goes on to the controls below.
  return 0;
}

int32_t Fader::handle_mouse_move(MouseMove& msg) {
  if (is_released()) return 0;
  const Point& pos = msg.get_pos();
  if (_pot.get_mode() == PotBehaviour::kDrag) {
    // Coarse steps come from the along component and fine ones from the across component, scaled
    // by the drag range.
    drag_step(dot(_along, pos), dot(_across, pos), drag_range(), _fine_factor);
    // The hidden cursor comes back on the handle.
    _pot.set_release_point(get_handle_offset_int(get_value()));
  } else if (_pot.get_mode() == PotBehaviour::kJog) {
    // The pointer must move 5 pixels along the track from the press before the jog is steered.
    const int32_t d = dot(_along, pos - _jog_click) * sign(int32_t(_pixel_range));
    if (std::abs(d) >= 5) steer_jog(d, _acceleration);
  }
  return 0;
}

}  // namespace pengui
