// "Cutoff Freq": the main low-pass frequency and the base of the band
// frequencies, 40 to 10240 Hz on an octave scale (40 * 2^(8n)). With the note
// display on (switched by the editor), the text is a note name such as "A 5"
// and typed note names are read back.
#pragma once

#include <atomic>

#include "dsp/FilterParam.h"

class ParamCutFreq : public FilterParam {
 public:
  // The natural range, Hz
  static constexpr double MIN_NAT = 40;
  static constexpr double MAX_NAT = 10240;

  ParamCutFreq() : FilterParam("Cutoff Freq", "Hz", 0, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;

  void set_note_mode(bool note_flag) { _note_flag.store(note_flag, std::memory_order_relaxed); }
  bool is_note_mode() const { return _note_flag.load(std::memory_order_relaxed); }

  static double conv_nrm_to_hz(float nrm);
  static float conv_hz_to_nrm(double hz);
  // 440 * 2^((note - 69) / 12)
  static double conv_note_to_hz(int note);
  // round (12 log2 (hz / 440)): semitones from A 440 Hz.
  static int conv_hz_to_note(double hz);
  // The note name of hz ("A 5", "D#10") into buf, which holds 16 bytes.
  static void append_note_name(double hz, char* buf_ptr);
  // A note name ("a5", "G#4") to its frequency in 40..10240 Hz; -1 when the
  // text holds no note letter or no octave from 0 to 11.
  static float conv_note_to_freq(const char* txt_ptr);

 private:
  // Written by the editor's thread, read wherever texts are made.
  std::atomic<bool> _note_flag{false};
};
