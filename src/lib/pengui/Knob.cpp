/*
 * Maps the value to a dial angle to draw the knob in layers, and turns mouse input into drag or
 * jog changes through PotControl's state. A redraw picks a face frame from the angle, then draws
 * the pointer layers, front, highlights, selection and arrow over it, in that order. A press
 * starts a jog in the two lower corners and a drag elsewhere, and later moves feed whichever mode
 * the press started.
 */
#include "pengui/Knob.h"

#include <cmath>
#include <cstdlib>

#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"
#include "pengui/layer_draw.h"

namespace pengui {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

Knob::Knob(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size)
    : PotControl(relative_position, listener_ptr, value, size, {kBack, kFront, kSelected, kArrow}) {
  _faces.set_size(1);
}

Knob::Knob(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Rect& box)
    : Knob(relative_position, listener_ptr, value, Point()) {
  set_bounding_box(box);
}

void Knob::set_pointer_pic(const Picture& pic) {
  _pointer_pic = pic;
  _layer_mask |= kPointer;
}

void Knob::set_pointer_back_pic(const Picture& pic) {
  _pointer_back_pic = pic;
  _layer_mask |= kPointerBack;
}

void Knob::set_nbr_face_pics(int n) {
  _faces.set_size(n);
  // The count is kept as given, while the frame list clamps a negative n to 0.
  _face_count = n;
}

int32_t Knob::handle_redraw(Redraw& msg) {
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  const Point size = r.get_size();
  const float x1 = float(r.get_x1()), y1 = float(r.get_y1());

  if (has_layer(kBack)) draw_layer(_back_pic, r, buffer, _opacity);

  // The angle is in radians. With the default start 0.625 and sweep -0.75, value 0 gives 0.625
  // turns, 0.5 gives 0.25 (straight up, since tip_y is negated for a downward screen y) and 1
  // gives -0.125.
  const double a = (double(_angle_start) + double(_angle_sweep) * get_value()) * kTwoPi;
  const float tip_x = float(std::cos(a) * _pointer_radius);
  const float tip_y = float(-std::sin(a) * _pointer_radius);

  // Frame i covers step / count turns centred on offset + i x step / count.
  double t = (a / kTwoPi - _face_angle_offset) / _face_angle_step + 0.5 / _face_count;
  // Worked example: 64 frames, offset 0, step 1 and an angle of 0.25 turns give t = 0.25 +
  // 0.0078125. Wrapped into [0, 1) and multiplied by 64, that is 16.5, so frame 16 is chosen.
  t -= std::floor(t);
  t *= _face_count;
  const int index = floor_int(t);
  if (_faces.is_valid(index)) {
    if (_face_rotation) {
      // The part of the angle the frame does not show, as the distance from the frame's centre in
      // radians; at t = 16.5 it is 0.
      const double rest = (t - index - 0.5) * (double(_face_angle_step) / _face_count) * kTwoPi;
      draw_layer_rotated(_faces.use_pic(index), x1, y1, size, float(rest), buffer, _opacity);
    } else {
      draw_layer(_faces.use_pic(index), r, buffer, _opacity);
    }
  }

  const float pointer_angle = _pointer_rotation ? float(a) : 0.0f;
  if (has_layer(kPointerBack)) {
    draw_layer_rotated(_pointer_back_pic, x1 - tip_x - _pointer_back_dx, y1 - tip_y - _pointer_back_dy, size,
                       pointer_angle, buffer, _opacity);
  }
  if (has_layer(kPointer)) {
    draw_layer_rotated(_pointer_pic, x1 - tip_x, y1 - tip_y, size, pointer_angle, buffer, _opacity);
  }
  if (has_layer(kFront)) draw_layer(_front_pic, r, buffer, _opacity);
  for (int i = 0; i < kNbrStates; ++i)
    if (get_highlight_state(i) && has_pic(i)) draw_layer(use_pic(i), r, buffer, _opacity);
  if (has_layer(kSelected) && is_selected()) draw_layer(_selected_pic, r, buffer, _opacity);
  if (shows_arrow()) draw_layer(_arrow_pic, r, buffer, _opacity);
  return draw_highlight(msg, 0, 0);
}

int32_t Knob::handle_mouse_click(MouseClick& msg) {
  // A press that begin_press refuses starts neither mode.
  if (!begin_press(msg)) return 0;

  // The lower corners of the dial jog: below the lines from (0, 2h/3) to
  // (w/3, h) and from (2w/3, h) to (w, 2h/3) of the reference box.
  const Point c = msg.get_pos() - get_position();
  const Rect box = _faces.is_valid(0) ? _faces.use_pic(0).get_bounding_box() : get_bounding_box();
  const int64_t x = int64_t(c.get_x()) - box.get_x1(), y = int64_t(c.get_y()) - box.get_y1();
  const int64_t w = box.get_width(), h = box.get_height();
  int direction = 0;
  // Left corner: y/h > x/w + 2/3. With w = h = 30, a press at (3, 29) gives 2610 > 2070, so the
  // direction is 1.
  if (3 * y * w > (3 * x + 2 * w) * h) {
    direction = 1;
  } else if (3 * y * w > (5 * w - 3 * x) * h) {
    direction = -1;
  }
  // The direction follows the value, not the screen, so a negative sweep flips it; a zero sweep
  // cannot move the pointer and so never jogs.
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
  if (is_released()) return 0;
  const Point& pos = msg.get_pos();
  if (_pot.get_mode() == PotBehaviour::kDrag) {
    // The y coordinate is negated so that moving up counts as a positive step.
    drag_step(-pos.get_y(), pos.get_x(), _pixel_range, _fine_factor);
  } else if (_pot.get_mode() == PotBehaviour::kJog) {
    const int32_t d = pos.get_x() - _jog_click.get_x();
    // Jog speed is steered only once the pointer is more than 4 pixels left or right of the press.
    if (std::abs(d) > 4) steer_jog(d, _acceleration);
  }
  return 0;
}

}  // namespace pengui
