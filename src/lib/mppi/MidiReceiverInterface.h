// The sink of decoded MIDI messages. The MIDI inputs call the handlers on the
// thread that delivers the data (the host's audio thread); every handler has
// an empty default answering 0, so a receiver overrides only what it uses.
#pragma once

#include <cstdint>

namespace mppi {

class MidiReceiverInterface {
 public:
  virtual ~MidiReceiverInterface() = default;

  // Offset in samples from the start of the current block of what follows.
  virtual void on_time_offset(int offset);
  // pitch in semitones (note, detune and channel tuning); velocity / 64.
  virtual int on_note_on(int chn, int note, float pitch, float reserved, float velo, bool flag);
  virtual int on_note_off(int chn, int note, float velo);
  virtual int on_poly_pressure(int chn, int note, float pressure);
  virtual int on_pitch_bend(int chn, float bend);
  // prog_code = bank * 128 + program.
  virtual int on_program_change(int chn, int prog_code);
  virtual int on_rpn(int chn, int number, int val);
  virtual int on_nrpn(int chn, int number, int val);
  virtual int on_ctrl_change(int chn, int ctrl, int val);
  // kind = status >> 4.
  virtual int on_channel_msg(int chn, int kind, int data_1, int data_2);
  virtual int on_single_msg(int status);
  virtual int on_short_msg(int status, int data_1, int data_2);
  virtual int on_sysex_msg(const uint8_t* data_ptr, int len);
  virtual int on_raw_bytes(const uint8_t* data_ptr, int len);
};

}  // namespace mppi
