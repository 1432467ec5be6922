#include "pengui/Knob.h"

#include <cmath>
#include <cstdlib>

#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"
#include "pengui/layer_draw.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

Knob::Knob(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size)
    : PotInterface(relative_position, listener_ptr, value, size) {
  _faces.set_size(1);
}

Knob::Knob(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Rect& box)
    : Knob(relative_position, listener_ptr, value, Point()) {
  set_bounding_box(box);
}

// The behaviour's own destructor would send its last requests through a
// half-destroyed knob.
Knob::~Knob() { _pot.stop(); }

void Knob::set_back_pic(const Picture& pic) {
  _back_pic = pic;
  _layer_mask |= kBack;
}

void Knob::set_front_pic(const Picture& pic) {
  _front_pic = pic;
  _layer_mask |= kFront;
}

void Knob::set_selected_pic(const Picture& pic) {
  _selected_pic = pic;
  _layer_mask |= kSelected;
}

void Knob::set_pointer_pic(const Picture& pic) {
  _pointer_pic = pic;
  _layer_mask |= kPointer;
}

void Knob::set_pointer_back_pic(const Picture& pic) {
  _pointer_back_pic = pic;
  _layer_mask |= kPointerBack;
}

void Knob::set_arrow_pic(const Picture& pic) {
  _arrow_pic = pic;
  _layer_mask |= kArrow;
}

void Knob::set_opacity(float opacity) {
  if (std::fabs(opacity - _opacity) > 1e-9 * opacity) {
    _opacity = opacity;
    invalidate_self();
  }
}

void Knob::set_nbr_face_pics(int n) {
  _faces.set_size(n);
  _face_count = n;
}

void Knob::stop_interaction() {
  _pot.stop();
  _released = false;
}

int32_t Knob::handle_redraw(Redraw& msg) {
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  const Point size = r.get_size();
  const float x1 = float(r.get_x1()), y1 = float(r.get_y1());

  if (_layer_mask & kBack) draw_layer(_back_pic, r, buffer, _opacity);

  const double a = (double(_angle_start) + double(_angle_sweep) * get_value()) * kTwoPi;
  const float tip_x = float(std::cos(a) * _pointer_radius);
  const float tip_y = float(-std::sin(a) * _pointer_radius);

  // Frame i covers step / count turns centred on offset + i x step / count.
  double t = (a / kTwoPi - _face_angle_offset) / _face_angle_step + 0.5 / _face_count;
  t -= std::floor(t);
  t *= _face_count;
  const int index = floor_int(t);
  if (_faces.is_valid(index)) {
    if (_face_rotation) {
      const double rest = (t - index - 0.5) * (double(_face_angle_step) / _face_count) * kTwoPi;
      draw_layer_rotated(_faces.use_pic(index), x1, y1, size, float(rest), buffer, _opacity);
    } else {
      draw_layer(_faces.use_pic(index), r, buffer, _opacity);
    }
  }

  const float pointer_angle = _pointer_rotation ? float(a) : 0.0f;
  if (_layer_mask & kPointerBack) {
    draw_layer_rotated(_pointer_back_pic, x1 - tip_x - _pointer_back_dx, y1 - tip_y - _pointer_back_dy, size,
                       pointer_angle, buffer, _opacity);
  }
  if (_layer_mask & kPointer) {
    draw_layer_rotated(_pointer_pic, x1 - tip_x, y1 - tip_y, size, pointer_angle, buffer, _opacity);
  }
  if (_layer_mask & kFront) draw_layer(_front_pic, r, buffer, _opacity);
  for (int i = 0; i < kNbrStates; ++i)
    if (get_highlight_state(i) && has_pic(i)) draw_layer(use_pic(i), r, buffer, _opacity);
  if ((_layer_mask & kSelected) && is_selected()) draw_layer(_selected_pic, r, buffer, _opacity);
  if ((_layer_mask & kArrow) && _pot.get_mode() == PotBehaviour::kDrag && !_released)
    draw_layer(_arrow_pic, r, buffer, _opacity);
  return draw_highlight(msg, 0, 0);
}

int32_t Knob::handle_mouse_click(MouseClick& msg) {
  _held = msg.get_buttons() != 0;
  if (msg.get_buttons() == 0) {
    end_gesture(200);
    const int mode = _pot.get_mode();
    _pot.release_capture();
    _released = true;
    if (mode == PotBehaviour::kDrag) invalidate_self();
    return 0;
  }
  if (msg.get_dbl() != 0) {
    reset_value(1);
    return 0;
  }
  if (_pot.get_mode() != PotBehaviour::kIdle && !_released) return 0;
  if (!is_enabled()) return 0;
  stop_interaction();

  // The lower corners of the dial jog: below the lines from (0, 2h/3) to
  // (w/3, h) and from (2w/3, h) to (w, 2h/3) of the reference box.
  const Point c = msg.get_pos() - get_position();
  const Rect box = _faces.is_valid(0) ? _faces.use_pic(0).get_bounding_box() : get_bounding_box();
  const int64_t x = int64_t(c.get_x()) - box.get_x1(), y = int64_t(c.get_y()) - box.get_y1();
  const int64_t w = box.get_width(), h = box.get_height();
  int direction = 0;
  if (3 * y * w > (3 * x + 2 * w) * h) {
    direction = 1;
  } else if (3 * y * w > (5 * w - 3 * x) * h) {
    direction = -1;
  }
  if (_angle_sweep < 0) direction = -direction;
  if (_angle_sweep == 0) direction = 0;

  if (direction != 0) {
    _jog_click = msg.get_pos();
    _jog_speed = float(direction) * _acceleration;
    _pot.start_jog();
  } else {
    _pot.start_drag(get_value());
  }
  return 0;
}

int32_t Knob::handle_mouse_move(MouseMove& msg) {
  if (_released) return 0;
  const Point& pos = msg.get_pos();
  if (_pot.get_mode() == PotBehaviour::kDrag) {
    _pot.drag(-pos.get_y(), pos.get_x(), _pixel_range, _fine_factor);
    double v = get_value();
    _pot.smooth_step(v, sys::get_time_s());
    if (v != get_value() && !set_value_by_user(v, 200)) stop_interaction();
  } else if (_pot.get_mode() == PotBehaviour::kJog) {
    const int32_t d = pos.get_x() - _jog_click.get_x();
    if (std::abs(d) > 4) {
      _jog_speed = float(std::abs(d) * double(_acceleration) * d * 1.5258789e-5);
      _pot.set_steered();
    }
  }
  return 0;
}

int32_t Knob::handle_notify(Notify& msg) {
  const double now = msg.get_time();
  double v = get_value();
  if (_held) begin_gesture(200);
  bool changed = false;
  if (_pot.get_mode() == PotBehaviour::kDrag) {
    changed = _pot.smooth_step(v, now);
  } else if (_pot.get_mode() == PotBehaviour::kJog) {
    changed = _pot.jog_step(v, now, _released ? 0.0 : double(_jog_speed));
  }
  if (v == get_value()) {
    if (_released && !changed) stop_interaction();
    return 0;
  }
  const int32_t code = (_held || _pot.is_steered()) ? 200 : 50;
  if (!set_value_by_user(v, code)) stop_interaction();
  return 0;
}

int32_t Knob::handle_mouse_capture_lost(MouseCaptureLost&) {
  _pot.forget_capture();
  // Taken away with the button still down: the gesture ends here as at a
  // release, so the value settles, the next press starts afresh and the
  // listeners' claim on the value is given back.
  if (_held) {
    _held = false;
    end_gesture(200);
  }
  if (_pot.get_mode() != PotBehaviour::kIdle && !_released) {
    const int mode = _pot.get_mode();
    _released = true;
    if (mode == PotBehaviour::kDrag) invalidate_self();
  }
  return 0;
}

}  // namespace pengui
