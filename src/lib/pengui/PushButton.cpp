/*
 * A momentary button. A press stops any running animation, starts a 0.03 s timer when the
 * animation time is at least 1e-9, and notifies the listeners with event 0. Each timer tick moves
 * the animation position, which picks the frame that redraw shows between the back and front
 * layers; the tick that reaches the animation time puts the button back at rest and clears the
 * timer.
 */
#include "pengui/PushButton.h"

#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"
#include "pengui/layer_draw.h"
#include "sys/fnc_plugin.h"

namespace pengui {

PushButton::PushButton(const Point& relative_position, EventListenerInterface* listener_ptr, double value,
                       const Point& size)
    : ControlInterface(relative_position, listener_ptr, value, size) {
  // Matches the default count of two frames.
  _frames.set_size(2);
}

PushButton::~PushButton() { stop_interaction(); }

void PushButton::set_back_pic(const Picture& pic) {
  _back_pic = pic;
  _layer_mask |= kBack;
}

void PushButton::set_front_pic(const Picture& pic) {
  _front_pic = pic;
  _layer_mask |= kFront;
}

void PushButton::set_lit_pic(const Picture& pic) {
  _lit_pic = pic;
  _layer_mask |= kLit;
}

void PushButton::set_lit(bool flag) {
  _lit = flag;
  refresh();
}

void PushButton::set_nbr_frames(int n) {
  _frames.set_size(n);
  _frame_count = n;
}

// With 4 frames and a position of 0.4167, this is round(1.25) = frame 1.
int PushButton::get_frame_index() const { return round_int((_frame_count - 1) * _position); }

void PushButton::stop_interaction() {
  if (_timer_id == -1) return;
  ClearTimer clear(_timer_id);
  _timer_id = -1;
  handle_message(clear);
}

int32_t PushButton::handle_mouse_click(MouseClick& msg) {
  // Releases and clicks on a disabled button are passed on, not handled.
  if (msg.get_buttons() == 0 || !is_enabled()) return 0;
  stop_interaction();
  if (_anim_time >= 1e-9) {
    int32_t id = -1;
    SetTimer timer(this, 0.03f, id);
    if (handle_message(timer) == 0) {
      _timer_id = id;
      _anim_start = sys::get_time_s();
    }
  }
  // The listeners are told of the press even when the timer was refused.
  notify_listeners(0, &msg);
  return 1;
}

int32_t PushButton::handle_notify(Notify& msg) {
  const double dt = msg.get_time() - _anim_start;
  const double t = _anim_time;
  const int n = _frame_count;
  if (dt >= t) {
    _position = 0;
    stop_interaction();
  } else if (n <= 1) {
    _position = 1;
  } else {
    // Starts half a frame up, so the first tick already shows frame 1.
    const double k = (n - 1.5) / (n - 1);
    // The position peaks at 1 at half time, then falls from k to 0. With 4 frames and t 0.1, k is
    // 0.833; at dt 0.075 the position is 0.417, which shows frame 1.
    _position = dt <= t / 2 ? 2 * dt / t * k + (1 - k) : (1 - dt / t) * 2 * k;
  }
  refresh();
  return 0;
}

int32_t PushButton::handle_redraw(Redraw& msg) {
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  // Picture positions are relative to the control.
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  if (_layer_mask & kBack) _back_pic.draw(r, buffer);
  if (_frame_count > 0) {
    const int index = get_frame_index();
    // Frames are drawn between the back and the front; a disabled button draws them at the
    // disabled opacity.
    if (_frames.is_valid(index))
      draw_layer(_frames.use_pic(index), r, buffer, is_enabled() ? 1.0f : _disabled_opacity);
  }
  if (_layer_mask & kFront) _front_pic.draw(r, buffer);
  if ((_layer_mask & kLit) && _lit) _lit_pic.draw(r, buffer);
  return draw_highlight(msg, 0, 0);
}

}  // namespace pengui
