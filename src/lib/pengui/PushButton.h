// A momentary button: a press tells the listeners (event 0, with the click)
// and plays a short press animation of frames that rise to the last frame in
// the first half of the animation time and fall back to frame 0 in the
// second. It holds no value of its own and takes no capture. GUI thread.
//
// Layer bits: 1 back, 2 front, 4 lit (drawn only while lit).
//
//   pengui::PushButton button(pengui::Point(10, 4), &listener, 0.0, pengui::Point(24, 14));
//   button.set_nbr_frames(2);
//   button.set_frame_pic(0, up);
//   button.set_frame_pic(1, down);
//   // listener.on_event(0, click) at each press
#pragma once

#include "pengui/ControlInterface.h"
#include "pengui/FrameList.h"

namespace pengui {

class PushButton : public ControlInterface {
 public:
  PushButton(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size);
  ~PushButton() override;

  void stop_interaction() override;
  void set_selected(bool) override { invalidate_self(); }
  int32_t handle_redraw(Redraw& msg) override;
  int32_t handle_mouse_click(MouseClick& msg) override;
  int32_t handle_notify(Notify& msg) override;

  void set_back_pic(const Picture& pic);
  void clear_back_pic() { _layer_mask &= ~kBack; }
  void set_front_pic(const Picture& pic);
  void clear_front_pic() { _layer_mask &= ~kFront; }
  void set_lit_pic(const Picture& pic);
  void clear_lit_pic() { _layer_mask &= ~kLit; }
  // Redraws.
  void set_lit(bool flag);
  bool is_lit() const { return _lit; }
  // Seconds; below 1e-9 a press plays no animation.
  void set_anim_time(double s) { _anim_time = s; }
  void set_disabled_opacity(float opacity) { _disabled_opacity = opacity; }
  void set_nbr_frames(int n);
  void set_frame_pic(int index, const Picture& pic) { _frames.set_pic(index, pic); }
  void clear_frame_pic(int index) { _frames.clear_pic(index); }

  // 0 rest to 1 fully pressed.
  double get_anim_position() const { return _position; }
  // The frame the position shows.
  int get_frame_index() const;
  bool is_animating() const { return _timer_id != -1; }

 private:
  enum Layer { kBack = 1, kFront = 2, kLit = 4 };

  Picture _back_pic;
  Picture _front_pic;
  Picture _lit_pic;
  FrameList _frames;
  int _frame_count = 2;
  double _anim_time = 0.1;
  bool _lit = false;
  double _anim_start = 0;
  double _position = 0;
  int _layer_mask = 0;
  int32_t _timer_id = -1;
  float _disabled_opacity = 0.7f;
};

}  // namespace pengui
