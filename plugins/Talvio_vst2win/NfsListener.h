// The note-snap switch of the cutoff knob: on, the cutoff parameter shows
// note names and the knob snaps to the 96 equal-tempered semitones inside
// the cutoff range (MIDI notes 28 to 123); off, frequencies and no snapping.
// Either way the cutoff's number field is rewritten. GUI thread.
#pragma once

#include <vector>

#include "pengui/DefaultEventListener.h"

class ParamCutFreq;

namespace mppi {
class ListenerBase;
}
namespace pengui {
class Knob;
}

class NfsListener : public pengui::DefaultEventListener {
 public:
  NfsListener();

  double filter_value(double value, int code) override;

  void set_param(ParamCutFreq* param_ptr) { _param_ptr = param_ptr; }
  void set_value_listener(mppi::ListenerBase* listener_ptr) { _value_listener_ptr = listener_ptr; }
  // Null when the control is no knob.
  void set_knob(pengui::ControlInterface* control_ptr);
  const std::vector<double>& use_magnets() const { return _magnets; }

 private:
  ParamCutFreq* _param_ptr = nullptr;
  mppi::ListenerBase* _value_listener_ptr = nullptr;
  std::vector<double> _magnets;
  pengui::Knob* _knob_ptr = nullptr;
};
