// A stepping control: an up and a down button that change the value by a step
// per press and repeat while held (slowly after a delay, fast after a longer
// one), and a handle dragged vertically. The value can be confined to a list
// of allowed values, through which the steps then move. GUI thread.
//
// Layer bits: 1 back, 2 front, 4 up, 8 up pressed, 16 down, 32 down pressed,
// 64 handle, 128 handle pressed. A button or handle is drawn only when both
// of its pictures are set.
//
//   pengui::Spin spin(pengui::Point(300, 40), &listener, 0.0, pengui::Point(16, 24));
//   spin.set_up_pic(up);  spin.set_up_pressed_pic(up_pressed);
//   spin.set_down_pic(down);  spin.set_down_pressed_pic(down_pressed);
//   spin.set_step(1.0 / 15);  spin.set_fast_step(1.0 / 15);
#pragma once

#include <vector>

#include "pengui/ControlInterface.h"
#include "pengui/HighlightMixin.h"

namespace pengui {

class Spin : public ControlInterface, public HighlightMixin {
 public:
  using ControlInterface::ControlInterface;
  ~Spin() override;

  void stop_interaction() override;
  void set_selected(bool) override { invalidate_self(); }
  void refresh_look() override { invalidate_self(); }
  int32_t handle_redraw(Redraw& msg) override;
  int32_t handle_mouse_capture_lost(MouseCaptureLost& msg) override;
  int32_t handle_mouse_move(MouseMove& msg) override;
  int32_t handle_mouse_click(MouseClick& msg) override;
  int32_t handle_notify(Notify& msg) override;

  // None of these redraws.
  void set_back_pic(const Picture& pic) { set_layer(kBack, _back_pic, pic); }
  void clear_back_pic() { _layer_mask &= ~kBack; }
  void set_front_pic(const Picture& pic) { set_layer(kFront, _front_pic, pic); }
  void clear_front_pic() { _layer_mask &= ~kFront; }
  void set_up_pic(const Picture& pic) { set_layer(kUp, _up_pic, pic); }
  void clear_up_pic() { _layer_mask &= ~kUp; }
  void set_up_pressed_pic(const Picture& pic) { set_layer(kUpPressed, _up_pressed_pic, pic); }
  void clear_up_pressed_pic() { _layer_mask &= ~kUpPressed; }
  void set_down_pic(const Picture& pic) { set_layer(kDown, _down_pic, pic); }
  void clear_down_pic() { _layer_mask &= ~kDown; }
  void set_down_pressed_pic(const Picture& pic) { set_layer(kDownPressed, _down_pressed_pic, pic); }
  void clear_down_pressed_pic() { _layer_mask &= ~kDownPressed; }
  void set_handle_pic(const Picture& pic) { set_layer(kHandle, _handle_pic, pic); }
  void clear_handle_pic() { _layer_mask &= ~kHandle; }
  void set_handle_pressed_pic(const Picture& pic) { set_layer(kHandlePressed, _handle_pressed_pic, pic); }
  void clear_handle_pressed_pic() { _layer_mask &= ~kHandlePressed; }
  // The handle is drawn over the buttons and wins their hit test.
  void set_handle_on_top(bool flag) { _handle_on_top = flag; }
  void set_repeat_delay(double s) { _repeat_delay = s; }
  void set_fast_delay(double s) { _fast_delay = s; }
  void set_repeat_period(float s) { _repeat_period = s; }
  void set_fast_period(float s) { _fast_period = s; }
  void set_step(double step) { _step = step; }
  void set_fast_step(double step) { _fast_step = step; }
  void set_drag_step(double step) { _drag_step = step; }
  // Allowed values in ascending order; the list stays the caller's.
  void set_value_list(const std::vector<double>* list_ptr) { _value_list_ptr = list_ptr; }
  void clear_value_list() { _value_list_ptr = nullptr; }
  void clear_pressed_state() { _state = kNothing; }

  // The first list entry not below the value (the list's length when all are).
  int find_value_index(double value) const;
  // value + delta, or with a list the entry n x delta entries further (n the
  // list's length), kept inside the list. Not clamped to [0, 1].
  double step_value(double value, double delta) const;

  // 0 nothing held, 1 up, 2 down, 4 handle.
  int get_state() const { return _state; }

 private:
  enum Layer {
    kBack = 1,
    kFront = 2,
    kUp = 4,
    kUpPressed = 8,
    kDown = 16,
    kDownPressed = 32,
    kHandle = 64,
    kHandlePressed = 128
  };
  enum State { kNothing = 0, kUpHeld = 1, kDownHeld = 2, kHandleHeld = 4 };

  void set_layer(int bit, Picture& slot, const Picture& pic) {
    slot = pic;
    _layer_mask |= bit;
  }
  bool has_list() const { return _value_list_ptr && !_value_list_ptr->empty(); }
  void start_handle_drag();
  void draw_handle(const Rect& r, RenderingBufferInterface& buffer);
  void apply(double v);

  int _layer_mask = 0;
  int _state = kNothing;
  int _phase = 0;
  Picture _back_pic;
  Picture _front_pic;
  Picture _up_pic;
  Picture _up_pressed_pic;
  Picture _down_pic;
  Picture _down_pressed_pic;
  Picture _handle_pic;
  Picture _handle_pressed_pic;
  bool _handle_on_top = true;
  double _repeat_delay = 0.5;
  double _fast_delay = 2.0;
  float _repeat_period = 0.1f;
  float _fast_period = 0.03f;
  double _drag_step = 1.0 / 180;
  double _step = 0.001;
  double _fast_step = 0.005;
  double _press_time = 0;
  int32_t _timer_id = -1;
  bool _captured = false;
  const std::vector<double>* _value_list_ptr = nullptr;
  bool _first_move = false;
  int32_t _last_y = 0;
  // The mouse mode of the handle's capture (1: absolute positions).
  int _mouse_mode = 0;
  // A new timer's first tick comes at the window's next pass, not a period
  // later; the fast repeat only counts its period from that tick.
  bool _skip_tick = false;
};

}  // namespace pengui
