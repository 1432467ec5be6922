/*
 * Maps the fader's 0 to 1 position onto a fade time and keeps the field and fader in step: the
 * fader's value is stored as the time and printed through the display listener found in the list,
 * while a time typed into the field sets the fader's position.
 */
#include "mppi/PresetTimeListeners.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "mppi/PresetListenerRefList.h"
#include "nuv/math/fnc.h"
#include "pengui/ControlInterface.h"
#include "pengui/TextBox.h"

namespace mppi {

namespace {

// The fader's curve spans two decades scaled to 0 .. 99 s.
constexpr double kDecades = 2.0;

}  // namespace

double PresetTimeFaderListener::conv_nrm_to_lin(double nrm, double decades) {
  const double top = std::pow(10.0, decades);
  // Position 0.5 with two decades gives (10 - 1) / 99, so nrm_to_time(0.5) is 9 s; 0 gives 0 and 1
  // gives 99 s.
  return (std::exp(nrm * decades * std::log(10.0)) - 1.0) / (top - 1.0);
}

double PresetTimeFaderListener::conv_lin_to_nrm(double lin, double decades) {
  const double top = std::pow(10.0, decades);
  // Inverse: 1 s is lin 1/99, giving log10(2) / 2, about 0.15.
  return std::log((top - 1.0) * lin + 1.0) / (decades * std::log(10.0));
}

double PresetTimeFaderListener::nrm_to_time(double nrm) { return conv_nrm_to_lin(nrm, kDecades) * kMaxTime; }

double PresetTimeFaderListener::time_to_nrm(double time) { return conv_lin_to_nrm(time / kMaxTime, kDecades); }

double PresetTimeFaderListener::filter_value(double value, int code) {
  value = DefaultEventListener::filter_value(value, code);
  _time = nrm_to_time(value);
  if (PresetListenerRefBase* refs_ptr = get_ref()) {
    if (PresetTimeDisplayListener* display_ptr = refs_ptr->get_time_display()) display_ptr->show_time(_time);
  }
  return value;
}

void PresetTimeDisplayListener::show_time(double seconds) {
  std::string format = "%";
  // With "-" the C library ignores the 0 flag: width 3 shows 8 as "008", and left-aligned as "8
  // ".
  if (_left_align) format += "-";
  char text[64];
  if (_decimals != 0) {
    // Width and decimals are passed as * arguments: width 5, one decimal and 2.5 s give "002.5".
    format += "0*.*lf";
    std::snprintf(text, sizeof(text), format.c_str(), _width, _decimals, seconds);
  } else {
    format += "0*d";
    std::snprintf(text, sizeof(text), format.c_str(), _width, nuv::math::round_int(seconds));
  }
  if (auto* box_ptr = dynamic_cast<pengui::TextBox*>(get_control())) {
    box_ptr->set_text(text);
    box_ptr->refresh();
  }
}

void PresetTimeDisplayListener::on_event(int event, const pengui::MessageInterface*) {
  if (event != 2) return;
  auto* box_ptr = dynamic_cast<pengui::TextBox*>(get_control());
  PresetListenerRefBase* refs_ptr = get_ref();
  PresetTimeFaderListener* fader_listener_ptr = refs_ptr ? refs_ptr->get_time_fader() : nullptr;
  if (!box_ptr || !fader_listener_ptr) return;
  double seconds = 0.0;
  const char* text_ptr = box_ptr->get_text();
  // "nan" reads as a number but would blend NaN into every value of a fade.
  if (!text_ptr || std::sscanf(text_ptr, "%lf", &seconds) != 1 || std::isnan(seconds)) seconds = 0.0;
  // Typing "150" clamps to 99 s, fader position 1.
  if (seconds < 0.0) seconds = 0.0;
  if (seconds > PresetTimeFaderListener::kMaxTime) seconds = PresetTimeFaderListener::kMaxTime;
  if (pengui::ControlInterface* fader_ptr = fader_listener_ptr->get_control()) {
    fader_ptr->set_value_by_user(PresetTimeFaderListener::time_to_nrm(seconds), 200);
  }
}

}  // namespace mppi
