/*
 * Precomputes one magnet value per note in the cutoff range from the log of its frequency. When
 * the switch changes, it puts the cutoff parameter into or out of note mode and gives the knob
 * those magnets or clears them. Then it has the cutoff's value listener rewrite its field.
 */
#include "NfsListener.h"

#include <cmath>

#include "dsp/ParamCutFreq.h"
#include "mppi/ListenerBase.h"
#include "pengui/Knob.h"

NfsListener::NfsListener() {
  // MIDI note k is 69 + semitones from A 440 Hz.
  const int lo = ParamCutFreq::conv_hz_to_note(ParamCutFreq::MIN_NAT) + 70;
  const int hi = ParamCutFreq::conv_hz_to_note(ParamCutFreq::MAX_NAT) + 70;
  // hi is exclusive, so hi - lo magnets are stored, one per note from lo upward, in rising note
  // order.
  for (int k = lo; k < hi; ++k) {
    const double hz = ParamCutFreq::conv_note_to_hz(k);
    _magnets.push_back(std::log(hz * 0.025) * 0.18033688011112042);
  }
}

void NfsListener::set_knob(pengui::ControlInterface* control_ptr) { _knob_ptr = dynamic_cast<pengui::Knob*>(control_ptr); }

// Values under 0.5 count as off; without a parameter nothing happens, not even to the knob's
// magnets, and the switch's value always passes through unchanged.
double NfsListener::filter_value(double value, int) {
  if (!_param_ptr) return value;
  if (value < 0.5) {
    _param_ptr->set_note_mode(false);
    if (_knob_ptr) _knob_ptr->clear_magnets();
  } else {
    _param_ptr->set_note_mode(true);
    if (_knob_ptr) _knob_ptr->set_magnets(&_magnets);
  }
  // Code 2 with the parameter's current normalized value makes the field show that value again in
  // the display mode just chosen.
  if (_value_listener_ptr) _value_listener_ptr->filter_value(static_cast<double>(_param_ptr->get_nrm_val()), 2);
  return value;
}
