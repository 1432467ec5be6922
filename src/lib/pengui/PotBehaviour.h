// The interaction engine of the knob and the fader. A drag turns mouse
// movement into a value in [0, 1]: movement on the primary axis changes it
// coarsely, on the secondary axis finely (the axis follows the direction of
// the movement, with hysteresis); magnets hold the target on preferred values;
// the shown value glides to the target on a 0.03 s timer. A jog moves the
// value at a speed instead. The behaviour owns the mouse capture and the timer
// of one interaction and sends its requests through its owner; the owner calls
// it from its own handlers and applies the values it computes. GUI thread.
//
//   if (pot.start_drag(get_value()) != 0) return 0;             // refused: nothing more
//   pot.drag(-pos.get_y(), pos.get_x(), pixel_range, fine_factor);   // each mouse move
//   double v = get_value();
//   if (pot.smooth_step(v, now)) set_value_by_user(v, 200);    // each move and tick
#pragma once

#include <cstdint>
#include <vector>

#include "pengui/Point.h"

namespace pengui {

class ControlInterface;

class PotBehaviour {
 public:
  // Angles of the low-passed movement from the secondary axis: at or below
  // kFineAngle the drag goes fine, at or above kCoarseAngle back to coarse.
  static constexpr double kFineAngle = 0.39269908169872414;    // pi / 8
  static constexpr double kCoarseAngle = 1.1780972450961724;   // 3 pi / 8
  // Pixels of fine movement after which magnets stop acting.
  static constexpr int kFineTravelFree = 17;
  static constexpr float kTimerPeriod = 0.03f;

  explicit PotBehaviour(ControlInterface* owner_ptr) : _owner_ptr(owner_ptr) {}
  PotBehaviour(const PotBehaviour&) = delete;
  PotBehaviour& operator=(const PotBehaviour&) = delete;
  virtual ~PotBehaviour();

  // 0, or the result of the capture or timer request that the window refused
  // (the behaviour is then stopped).
  int32_t start_drag(double value);
  int32_t start_jog();
  // A jog kept between the ends the two values give (see the source).
  int32_t start_jog_bounded(double from, double to);

  // One mouse event of a drag; the primary axis grows the value.
  void drag(int32_t primary, int32_t secondary, int32_t pixel_range, double fine_factor);
  // Advance the value towards the target, or at the jog's speed; true when it changed.
  bool smooth_step(double& value, double now);
  bool jog_step(double& value, double now, double speed);

  void stop();
  void release_capture();
  // The window took the capture away: no release is to be sent.
  void forget_capture() { _captured = false; }

  // The list stays the caller's.
  void set_magnets(const std::vector<double>* magnets_ptr) { _magnets_ptr = magnets_ptr; }
  void clear_magnets() { _magnets_ptr = nullptr; }
  void set_smoothing_rate(double rate) { _smoothing_rate = rate; }
  void set_steered() { _steered = true; }
  bool is_steered() const { return _steered && _mode == kJog; }
  int get_mode() const { return _mode; }
  // 0 coarse (primary axis), 1 fine.
  int get_axis() const { return _axis; }
  bool has_changed() const { return _changed; }
  int32_t get_timer_id() const { return _timer_id; }
  // Where the cursor comes back at the end of the capture, from the owner's position.
  void set_release_point(const Point& offset);
  double get_target() const;
  bool is_captured() const { return _captured; }

  // The axis after a movement at this angle: 0 coarse, 1 fine.
  static int next_axis(int axis, double angle);

  static constexpr int kIdle = 0;
  static constexpr int kDrag = 1;
  static constexpr int kJog = 2;

 private:
  // Capture (in capture_mode) and timer; 0 or the refused request's result.
  int32_t begin(int mode, int32_t capture_mode);
  double snap_to_magnets(double raw, double previous) const;

  ControlInterface* _owner_ptr;
  double _previous_distance = 0;
  double _raw = 0;
  double _target = 0;
  double _smoothing_rate = 3.0;
  int _axis = 0;
  float _primary_level = 0;
  float _secondary_level = 0;
  int _fine_travel = 0;
  bool _first_event = false;
  int32_t _last_primary = 0;
  int32_t _last_secondary = 0;
  double _velocity = 0;
  bool _steered = false;
  double _last_time = 0;
  const std::vector<double>* _magnets_ptr = nullptr;
  Point _release_point;
  bool _release_point_set = false;
  int32_t _timer_id = -1;
  int _mode = kIdle;
  bool _captured = false;
  bool _changed = false;
  bool _bounded = false;
  double _lower = 0;
  double _upper = 1;
  // The mouse mode the drag's capture was taken in (1: absolute positions).
  int _mouse_mode = 0;
};

}  // namespace pengui
