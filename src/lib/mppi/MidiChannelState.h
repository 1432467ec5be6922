// The state of one MIDI channel as an input decodes it: the notes that sound,
// the notes the sustain (64) and sostenuto (66) pedals hold, program and bank,
// pitch bend with its range (RPN 0), tuning (RPN 1 and 2), and the selected
// RPN or NRPN with the NRPN values. Each handler updates the state and calls
// the receiver. Runs on the thread that delivers the input's messages.
//
// Held notes: all 128 while sustain is down; else, while sostenuto is down,
// the notes that sounded when the pedals last changed; else none. A note
// released while held becomes pending and stops when a pedal changes.
//
//   mppi::MidiChannelState chn;
//   chn.init(&receiver, 0);
//   chn.note_on(60, 100, 0.0f);   // receiver.on_note_on(0, 60, 60.0, 0, 100/64, true)
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "basic/SerializableInterface.h"

namespace mppi {

class MidiReceiverInterface;

class MidiChannelState : public basic::SerializableInterface {
 public:
  static constexpr int NBR_NOTES = 128;
  static constexpr int NBR_NRPN = 2048;
  static constexpr int RECORD_SIZE = 28;
  static constexpr int RPN_NULL = 16383;

  // Always 0.
  int init(MidiReceiverInterface* receiver_ptr, int chn);
  void deinit();

  void note_on(int note, int velo, float detune);
  void note_off(int note, int velo);
  void poly_pressure(int note, int val);
  void channel_pressure(int val);
  void program_change(int program);
  void pitch_bend(int lsb, int msb);
  // The pedals, then the receiver's on_channel_msg.
  void channel_msg(int kind, int data_1, int data_2);
  // Stops every pending note that still sounds.
  void release_pending();

  void set_rpn_number_lsb(int val);
  void set_rpn_number_msb(int val);
  void set_nrpn_number_lsb(int val);
  void set_nrpn_number_msb(int val);
  void data_entry_msb(int val);
  void data_entry_lsb(int val);

  // 0 after an RPN number was selected, 1 after an NRPN number.
  int get_param_mode() const { return _param_mode; }
  int get_rpn_number() const { return _rpn_number; }
  int get_nrpn_number() const { return _nrpn_number; }
  int get_rpn_value() const;
  int get_nrpn_value() const;
  void set_bend_range(int hundredths, int semitones);

  int get_chn() const { return _chn; }
  int get_prog_code() const { return _prog_code; }
  int get_bank() const { return _bank; }
  double get_bend() const { return _bend; }
  double get_bend_range() const { return _bend_range; }
  double get_tuning() const { return _tuning; }
  bool is_sustain() const { return _sustain_flag; }
  bool is_sostenuto() const { return _sostenuto_flag; }
  bool is_sounding(int note) const { return _sounding.test(size_t(note & 127)); }
  bool is_held(int note) const { return _held.test(size_t(note & 127)); }
  bool is_pending(int note) const { return _pending.test(size_t(note & 127)); }

  // The 28-byte channel record (the channel number is written, not read).
  int read(const void* data_ptr, int len) override;
  int write(void* buf_ptr) const override;
  int size() const override { return RECORD_SIZE; }

 private:
  using NoteSet = std::bitset<NBR_NOTES>;

  void update_bend_and_tuning();
  void update_held();
  // Data entry of the high (msb_flag) or low seven bits.
  void data_entry(int val, bool msb_flag);

  MidiReceiverInterface* _receiver_ptr = nullptr;
  int _chn = -1;
  NoteSet _sounding;
  NoteSet _held;
  NoteSet _pending;
  bool _sustain_flag = false;
  bool _sostenuto_flag = false;
  int _param_mode = 0;
  int _bank = -1;
  int _prog_code = -1;
  int _rpn_number = -1;
  int _bend_range_val = -1;
  int _tuning_val = -1;
  int _nrpn_number = -1;
  std::vector<uint16_t> _nrpn_val_arr;
  double _bend = 0;
  double _bend_range = 0;
  double _bend_scale = 0;
  double _tuning = 0;
};

}  // namespace mppi
