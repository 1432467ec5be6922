// A duration's display unit: seconds, musical beats at a tempo, or
// milliseconds. Converts seconds into the unit; the DSP base keeps one record
// (milliseconds at 120 beats per minute) for products with time-valued settings.
#pragma once

namespace mppi {

class TimeUnit {
 public:
  enum Unit { UNIT_S = 0, UNIT_BEAT = 1, UNIT_MS = 2 };

  TimeUnit() = default;
  TimeUnit(int unit, double tempo) : _unit(unit), _tempo(tempo) {}

  int get_unit() const { return _unit; }
  void set_unit(int unit) { _unit = unit; }
  // "s", "beat" or "ms".
  const char* get_unit_label() const;
  double get_tempo() const { return _tempo; }
  void set_tempo(double tempo) { _tempo = tempo; }

  double conv_sec_to_beat(double sec) const { return sec * _tempo / 60.0; }
  double conv_beat_to_sec(double beat) const { return beat * 60.0 / _tempo; }
  double conv_sec_to_unit(double sec) const;

 private:
  int _unit = UNIT_MS;
  double _tempo = 120.0;
};

}  // namespace mppi
