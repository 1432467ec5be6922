// What the knob and the fader share: the embedded PotBehaviour that runs
// their drags and jogs, the press, release and capture bookkeeping around it,
// the timer tick that moves the value, and the back, front, selected and
// arrow layers with their opacity. Each control keeps its own layer bits and
// tells them at construction. GUI thread.
//
// One press is one gesture towards the listeners, with code 200 throughout:
// it begins with the press and ends when the interaction stops, so the glide
// (or jog) the release leaves running belongs to it. Ended at the release, the
// parameter would be free between the release and the glide's next step, and
// whoever watches for free parameters would see two gestures in one drag.
//
//   class Dial : public PotControl {
//    public:
//     Dial(const Point& p, EventListenerInterface* l, double v, const Point& size)
//         : PotControl(p, l, v, size, {kBack, kFront, kSelected, kArrow}) {}
//     int32_t handle_mouse_click(MouseClick& msg) override {
//       if (begin_press(msg)) _pot.start_drag(get_value());
//       return 0;
//     }
//   };
#pragma once

#include <cstdint>
#include <vector>

#include "pengui/HighlightMixin.h"
#include "pengui/PotBehaviour.h"
#include "pengui/PotInterface.h"

namespace pengui {

class PotControl : public PotInterface, public HighlightMixin {
 public:
  // The bits the control's layer mask gives the shared layers.
  struct LayerBits {
    int back;
    int front;
    int selected;
    int arrow;
  };

  PotControl(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size,
             const LayerBits& bits);
  ~PotControl() override;

  void stop_interaction() override;
  void set_selected(bool) override { invalidate_self(); }
  void refresh_look() override { invalidate_self(); }
  int32_t handle_mouse_capture_lost(MouseCaptureLost& msg) override;
  int32_t handle_notify(Notify& msg) override;

  void set_back_pic(const Picture& pic) override;
  void clear_back_pic() override { _layer_mask &= ~_bits.back; }
  void set_front_pic(const Picture& pic) override;
  void clear_front_pic() override { _layer_mask &= ~_bits.front; }
  void set_selected_pic(const Picture& pic) override;
  void clear_selected_pic() override { _layer_mask &= ~_bits.selected; }
  void set_magnets(const std::vector<double>* magnets_ptr) override { _pot.set_magnets(magnets_ptr); }
  void clear_magnets() override { _pot.clear_magnets(); }
  void set_smoothing_rate(double rate) override { _pot.set_smoothing_rate(rate); }
  void set_opacity(float opacity) override;

  // Does not redraw.
  void set_arrow_pic(const Picture& pic);
  void clear_arrow_pic() { _layer_mask &= ~_bits.arrow; }

  const PotBehaviour& use_behaviour() const { return _pot; }
  float get_jog_speed() const { return _jog_speed; }

 protected:
  // The part of a click every pot handles alike: a release ends the gesture
  // and gives the capture back, a double click resets the value, a press
  // during an interaction or on a disabled control does nothing. True when
  // the click is a press that starts a new interaction (the old one is then
  // stopped).
  bool begin_press(MouseClick& msg);
  // Called at a release, just before the capture is given back.
  virtual void before_release() {}
  // One mouse move of a drag: the target follows the axes and the shown
  // value takes a smoothing step towards it.
  void drag_step(int32_t primary, int32_t secondary, int32_t pixel_range, double fine_factor);
  // A jog steered by the distance of the mouse from the press, squared and
  // signed, at the given acceleration.
  void steer_jog(int32_t distance, float acceleration);
  bool has_layer(int bit) const { return (_layer_mask & bit) != 0; }
  // The button went up (or the capture was lost) and no new press came yet.
  bool is_released() const { return _released; }
  // The arrow shows while a drag is held.
  bool shows_arrow() const { return has_layer(_bits.arrow) && _pot.get_mode() == PotBehaviour::kDrag && !_released; }

  Picture _back_pic;
  Picture _front_pic;
  Picture _selected_pic;
  Picture _arrow_pic;
  float _opacity = 1.0f;
  int _layer_mask = 0;
  PotBehaviour _pot{this};
  Point _jog_click;
  float _jog_speed = 0;

 private:
  // The button went up or the capture was taken away: the gesture ends now
  // when nothing runs on, else when the interaction stops.
  void let_go();

  const LayerBits _bits;
  bool _released = false;
  bool _held = false;
  // Released while the interaction runs on: stop_interaction ends the gesture.
  bool _tail_held = false;
};

}  // namespace pengui
