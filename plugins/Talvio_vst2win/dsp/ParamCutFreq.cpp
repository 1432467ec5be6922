/*
 * Converts the cutoff between its normalised value, Hz and text. The static helpers carry the
 * octave scale and the note arithmetic. The note flag decides whether texts are numbers or note
 * names, in both directions.
 */
#include "dsp/ParamCutFreq.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "dsp/DspMath.h"

double ParamCutFreq::conv_nrm_to_nat(float nrm) const { return conv_nrm_to_hz(nrm); }

float ParamCutFreq::conv_nat_to_nrm(double nat) const { return conv_hz_to_nrm(nat); }

void ParamCutFreq::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  char txt[32];
  if (is_note_mode()) {
    append_note_name(nat, txt);
  } else {
    // Frequencies that round to 1000 Hz or more show as whole numbers, up to five digits for
    // 10240.
    if (nat >= 999.5) {
      std::snprintf(txt, sizeof(txt), "%d", round_int(nat));
    } else {
      std::snprintf(txt, sizeof(txt), "%f", nat);
    }
    // Cut to five characters: 440 prints "440.000000" and shows "440.0".
    txt[5] = '\0';
  }
  copy_text(buf_ptr, txt, max_len, 16);
}

double ParamCutFreq::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  if (!is_note_mode()) return FilterParam::conv_str_to_nat(txt_ptr, ok_ptr);
  const float hz = conv_note_to_freq(txt_ptr);
  if (hz != -1 && ok_ptr != nullptr) *ok_ptr = true;
  return hz;
}

double ParamCutFreq::conv_nrm_to_hz(float nrm) {
  const float oct = 8 * nrm;
  // nrm 0.5 gives 40 * 2^4 = 640 Hz.
  return MIN_NAT * std::exp(oct * std::numbers::ln2);
}

// Inverse of conv_nrm_to_hz, log2 (hz / 40) / 8: 160 Hz gives 0.25.
float ParamCutFreq::conv_hz_to_nrm(double hz) { return float(std::log(hz * 0.025) * 0.18033688011112042); }

double ParamCutFreq::conv_note_to_hz(int note) { return 440 * std::exp2((note - 69) / 12.0); }

int ParamCutFreq::conv_hz_to_note(double hz) { return round_int(std::log(hz * (1.0 / 440)) * 12 * 1.4426950408889634); }

void ParamCutFreq::append_note_name(double hz, char* buf_ptr) {
  static const char* const name_arr[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
  // Out-of-range values (which no parameter value gives) are named as the
  // nearest end of the range rather than indexing outside the names.
  const int note = conv_hz_to_note(fnc_limit(hz, MIN_NAT, MAX_NAT)) + 69;
  // The MIDI note splits into octave and name: 440 Hz is note 69, octave 5, name index 9, so "A
  // 5".
  const int octave = note / 12;
  std::snprintf(buf_ptr, 16, "%s%d", name_arr[note - 12 * octave], octave);
}

float ParamCutFreq::conv_note_to_freq(const char* txt_ptr) {
  char txt[16];
  std::strncpy(txt, txt_ptr, 15);
  txt[15] = '\0';

  int index = -1;
  for (const char* c = txt; *c != '\0'; ++c) {
    static const int letter_arr[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    const char l = char(std::tolower(static_cast<unsigned char>(*c)));
    if (l >= 'a' && l <= 'g') {
      index = letter_arr[l - 'a'];
      break;
    }
  }
  // A '#' anywhere raises the note a semitone, so "B#4" gives index 12, the C of octave 5.
  if (std::strchr(txt, '#') != nullptr) ++index;

  int octave = -1;
  // The first run of digits anywhere in the text is read as the octave.
  for (const char* c = txt; *c != '\0'; ++c) {
    if (std::isdigit(static_cast<unsigned char>(*c))) {
      // The octave number; any number above 11 is invalid.
      octave = 0;
      for (; std::isdigit(static_cast<unsigned char>(*c)) && octave <= 11; ++c) octave = octave * 10 + (*c - '0');
      if (octave > 11) octave = -1;
      break;
    }
  }
  if (index == -1 || octave < 0) return -1;

  // "a5" gives index 9 + 60 = 69, so 440 Hz, as in conv_note_to_hz.
  const float hz = float(440 * std::exp((index + 12 * octave - 69) / 12.0 * std::numbers::ln2));
  return fnc_limit(hz, float(MIN_NAT), float(MAX_NAT));
}
