// A two-state switch: each press toggles the value between 0 and 1. The look
// is a list of state frames (frame 0 state 0, the last state 1) stepped through
// during a timed transition; with auto transition a value set from outside is
// animated too. The value flips at the press; only the look takes its time.
// Takes no capture. GUI thread.
//
// Layer bits: 1 back, 2 overlay (drawn with opacity x overlay opacity), 4 front.
//
//   pengui::FlipFlop sw(pengui::Point(200, 40), &listener, 0.0, pengui::Point(20, 12));
//   sw.set_nbr_states(5);
//   for (int i = 0; i < 5; ++i) sw.set_state_pic(i, frame[i]);
//   sw.set_transition_time(0.2);
#pragma once

#include "pengui/ControlInterface.h"
#include "pengui/FrameList.h"
#include "pengui/HighlightMixin.h"

namespace pengui {

class FlipFlop : public ControlInterface, public HighlightMixin {
 public:
  FlipFlop(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size);
  ~FlipFlop() override;

  void stop_interaction() override;
  void set_selected(bool) override { invalidate_self(); }
  void refresh_look() override { invalidate_self(); }
  int32_t handle_redraw(Redraw& msg) override;
  int32_t handle_mouse_click(MouseClick& msg) override;
  int32_t handle_notify(Notify& msg) override;

  // None of these redraws, apart from set_opacity.
  void set_back_pic(const Picture& pic);
  void clear_back_pic() { _layer_mask &= ~kBack; }
  void set_overlay_pic(const Picture& pic);
  void clear_overlay_pic();
  void set_front_pic(const Picture& pic);
  void clear_front_pic() { _layer_mask &= ~kFront; }
  void set_overlay_opacity(float opacity) { _overlay_opacity = opacity; }
  // Seconds; below 1e-9 a press changes the look at once.
  void set_transition_time(double s) { _transition_time = s; }
  void set_auto_transition(bool flag) { _auto_transition = flag; }
  void set_nbr_states(int n);
  void set_state_pic(int index, const Picture& pic) { _frames.set_pic(index, pic); }
  void clear_state_pic(int index) { _frames.clear_pic(index); }
  // Redraws only for a change of more than 1e-9 times the new value.
  void set_opacity(float opacity);

  // The 0.03 s transition timer, from now.
  void start_transition();
  double get_transition_position() const { return _position; }
  bool is_in_transition() const { return _timer_id != -1; }

 private:
  enum Layer { kBack = 1, kOverlay = 2, kFront = 4 };

  Picture _back_pic;
  Picture _overlay_pic;
  Picture _front_pic;
  FrameList _frames;
  int _frame_count = 2;
  double _transition_time = 0;
  float _overlay_opacity = 0;
  float _opacity = 1.0f;
  double _transition_start = 0;
  double _position = 0;
  int _layer_mask = 0;
  int32_t _timer_id = -1;
  float _last_drawn_value = 0;
  bool _auto_transition = false;
};

}  // namespace pengui
