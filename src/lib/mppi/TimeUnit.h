// A duration as the user sees it: in seconds, in milliseconds, or in musical
// beats at a tempo. Durations are kept in seconds; the record converts them
// into its unit and reads and prints them as text, beats as a whole number
// with a fraction ("1 1/2", "3/4"). A plain copyable record; the DSP base
// keeps one (milliseconds at 120 beats per minute) for products with
// time-valued settings.
//
//   mppi::TimeUnit unit;                       // milliseconds, 120 bpm
//   bool ok = true;
//   double sec = unit.parse("250ms", ok);      // 0.25, ok stays true
//   char text[8 + 1];
//   unit.format(text, sec, 8);                 // "250.003"
#pragma once

namespace mppi {

class TimeUnit {
 public:
  enum Unit { UNIT_S = 0, UNIT_BEAT = 1, UNIT_MS = 2 };

  TimeUnit() = default;
  TimeUnit(int unit, double tempo) : _unit(unit), _tempo(tempo) {}

  int get_unit() const { return _unit; }
  void set_unit(int unit) { _unit = unit; }
  // "s", "beat" or "ms" (empty for an unknown unit).
  const char* get_unit_label() const;
  // Beats per minute.
  double get_tempo() const { return _tempo; }
  void set_tempo(double tempo) { _tempo = tempo; }

  double conv_sec_to_beat(double sec) const { return sec * _tempo / 60.0; }
  double conv_beat_to_sec(double beat) const { return beat * 60.0 / _tempo; }
  double conv_sec_to_unit(double sec) const;

  // Parsers: the duration in seconds. On failure (no number, a negative
  // number, a zero divisor, a result that is not a finite number) ok becomes
  // false and the result means nothing; on success ok is left as it was.
  // A leading number in seconds.
  double parse_sec(const char* txt_ptr, bool& ok) const;
  // A leading number in milliseconds.
  double parse_ms(const char* txt_ptr, bool& ok) const;
  // Beats at the tempo: "2", "3/4", "1 1/2" ("1 2" reads as 1/2).
  double parse_beat(const char* txt_ptr, bool& ok) const;
  // Sets ok to true first; the text's unit is "ms" when it contains "ms",
  // seconds when it contains an "s", otherwise the record's unit (which the
  // text does not change). Letter case is ignored.
  double parse(const char* txt_ptr, bool& ok) const;

  // Printers into out_ptr, which holds at least width + 1 bytes: at most width
  // characters and a terminating zero (nothing at all for a negative width).
  // Beats as whole number and fraction whose digits fit the width.
  static void format_beat(double beats, char* out_ptr, int width);
  // The seconds in the record's unit.
  void format(char* out_ptr, double sec, int width) const;

 private:
  int _unit = UNIT_MS;
  double _tempo = 120.0;
};

}  // namespace mppi
