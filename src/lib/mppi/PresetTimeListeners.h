// The fade time: a fader whose position maps to 0 .. 99 seconds on a curve
// of two decades (time = 100^v - 1), and the number field that shows it and
// takes a typed time. GUI thread.
//
//   fader.set_value(mppi::PresetTimeFaderListener::time_to_nrm(1.0), 255);   // 1 s; the field shows "1"
//   // the user types "150" into the field: the fader goes to 99 s
#pragma once

#include "mppi/GenericPresetListener.h"

namespace mppi {

class PresetTimeFaderListener : public GenericPresetListener {
 public:
  static constexpr double kMaxTime = 99.0;

  // Takes the fader's value as the fade time and shows it.
  double filter_value(double value, int code) override;
  double get_time() const { return _time; }

  static double time_to_nrm(double time);
  static double nrm_to_time(double nrm);
  // The curves with k decades: (10^(k v) - 1) / (10^k - 1) and its inverse.
  static double conv_nrm_to_lin(double nrm, double decades);
  static double conv_lin_to_nrm(double lin, double decades);

 private:
  double _time = 0.0;
};

class PresetTimeDisplayInterface {
 public:
  virtual ~PresetTimeDisplayInterface() = default;
  virtual void show_time(double seconds) = 0;
};

class PresetTimeDisplayListener : public PresetTimeDisplayInterface, public GenericPresetListener {
 public:
  // The field's text: whole seconds unless decimals are asked for.
  void show_time(double seconds) override;
  // Event 2, a typed time: clamped to 0 .. 99 s, 0 when it is no number.
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;

  void set_width(int width) { _width = width; }
  void set_left_align(bool flag) { _left_align = flag; }
  void set_decimals(int decimals) { _decimals = decimals; }

 private:
  int _decimals = 0;
  int _width = 0;
  bool _left_align = false;
};

}  // namespace mppi
