/*
 * Tracks one channel's decoded state and forwards each event to the receiver. Three note bitsets
 * work together: _sounding marks notes that are on, _held is rebuilt from the pedals, and a
 * note_off on a held note only marks it in _pending until a pedal change stops it. RPN and NRPN
 * selection and data entry fill 14-bit values; RPN 0, 1 and 2 feed bend range and tuning, which
 * update_bend_and_tuning turns into doubles. The state is saved and restored as a fixed 28-byte
 * big-endian record.
 */
#include "mppi/MidiChannelState.h"

#include <algorithm>

#include "mppi/MidiReceiverInterface.h"
#include "mppi/RecordReader.h"

namespace mppi {

namespace {

// Semitones sit in the high seven bits and hundredths in the low seven: 2 * 128 + 0.
constexpr int kDefaultBendRange = 256;  // 2 semitones
// The centre value 64 << 7, which update_bend_and_tuning turns into zero tuning.
constexpr int kNoTuning = 8192;

// Replaces the low or high seven bits of a 14-bit value: set_high_7(5, 2) gives 261.
int set_low_7(int val, int low) { return (val & ~127) | (low & 127); }
int set_high_7(int val, int high) { return (val & 127) | ((high & 127) << 7); }
// Keeps restored record fields within 0..16383.
int clamp_14(int val) { return std::clamp(val, 0, 16383); }

}  // namespace

int MidiChannelState::init(MidiReceiverInterface* receiver_ptr, int chn) {
  _receiver_ptr = receiver_ptr;
  _chn = chn;
  _sounding.reset();
  _held.reset();
  _pending.reset();
  // All 2048 NRPN values go back to zero on each init.
  _nrpn_val_arr.assign(NBR_NRPN, 0);
  _prog_code = 0;
  _bank = 0;
  _nrpn_number = 0;
  _param_mode = 0;
  _bend = 0;
  _rpn_number = 0;
  _bend_range_val = kDefaultBendRange;
  _tuning_val = kNoTuning;
  // From the defaults: bend range 2.0, scale 2/8192, tuning 0.
  update_bend_and_tuning();
  update_held();
  return 0;
}

void MidiChannelState::deinit() {
  _chn = -1;
  _receiver_ptr = nullptr;
}

void MidiChannelState::update_bend_and_tuning() {
  // For example, 300 has low bits 44 (0.44) and high bits 2, giving 2.44 semitones; the scale is
  // the range per 8192 bend steps.
  _bend_range = (_bend_range_val & 127) * 0.01 + (_bend_range_val >> 7);
  _bend_scale = _bend_range * (1.0 / 8192);
  // 8370 (65 << 7 plus 50) gives 1 + 0.50 = 1.5 semitones.
  _tuning = ((_tuning_val >> 7) - 64) + (_tuning_val & 127) * 0.01;
}

void MidiChannelState::update_held() {
  // Sustain wins over sostenuto: while it is down, all 128 notes count as held.
  if (_sustain_flag) {
    _held.set();
  } else if (_sostenuto_flag) {
    // Sostenuto copies only the notes sounding now; notes started later are not held.
    _held = _sounding;
  } else {
    _held.reset();
  }
}

void MidiChannelState::note_on(int note, int velo, float detune) {
  note &= 127;
  // For example, note 60 with detune 0.25 and tuning -1.0 gives pitch 59.25.
  const double pitch = (double(note) + detune) + _tuning;
  _sounding.set(size_t(note));
  // A new note-on cancels a pending release, so a later pedal change does not stop this note.
  _pending.reset(size_t(note));
  // Velocity is divided by 64, so 100 becomes 1.5625.
  if (_receiver_ptr) _receiver_ptr->on_note_on(_chn, note, float(pitch), 0.0f, float(velo) / 64, true);
}

void MidiChannelState::note_off(int note, int velo) {
  note &= 127;
  if (_held.test(size_t(note))) {
    _pending.set(size_t(note));
    return;
  }
  _sounding.reset(size_t(note));
  if (_receiver_ptr) _receiver_ptr->on_note_off(_chn, note, float(velo) / 64);
}

void MidiChannelState::poly_pressure(int note, int val) {
  if (_receiver_ptr) _receiver_ptr->on_poly_pressure(_chn, note & 127, float(val) / 64);
}

void MidiChannelState::channel_pressure(int) {}

void MidiChannelState::program_change(int program) {
  // Each bank holds 128 programs: bank 2, program 5 gives 261.
  _prog_code = _bank * 128 + program;
  if (_receiver_ptr) _receiver_ptr->on_program_change(_chn, _prog_code);
}

void MidiChannelState::pitch_bend(int lsb, int msb) {
  // Centred at msb 64, lsb 0; msb 80 with range 2 gives 2048 * 2 / 8192 = 0.5 semitones.
  _bend = (((msb - 64) * 128) + lsb) * _bend_scale;
  if (_receiver_ptr) _receiver_ptr->on_pitch_bend(_chn, float(_bend));
}

void MidiChannelState::channel_msg(int kind, int data_1, int data_2) {
  // Values of 64 and above count as pedal down.
  if (kind == 11 && (data_1 == 64 || data_1 == 66)) {
    bool& pedal = (data_1 == 64) ? _sustain_flag : _sostenuto_flag;
    const bool down_flag = data_2 >= 64;
    // A repeat of the same pedal state changes nothing here and goes straight to the receiver.
    if (down_flag != pedal) {
      pedal = down_flag;
      // Pending notes stop before the held set is rebuilt, so any pedal change stops them, even
      // while the other pedal stays down.
      release_pending();
      update_held();
    }
  }
  if (_receiver_ptr) _receiver_ptr->on_channel_msg(_chn, kind, data_1, data_2);
}

void MidiChannelState::release_pending() {
  for (int note = 0; note < NBR_NOTES; ++note) {
    if (!_pending.test(size_t(note))) continue;
    _pending.reset(size_t(note));
    if (_sounding.test(size_t(note))) {
      // Pending notes stop with release velocity 1.0.
      if (_receiver_ptr) _receiver_ptr->on_note_off(_chn, note, 1.0f);
      _sounding.reset(size_t(note));
    }
  }
}

void MidiChannelState::set_rpn_number_lsb(int val) {
  _rpn_number = set_low_7(_rpn_number, val);
  // Selecting an RPN number switches data entry to RPN mode; the NRPN setters switch it to NRPN
  // mode.
  _param_mode = 0;
}

void MidiChannelState::set_rpn_number_msb(int val) {
  _rpn_number = set_high_7(_rpn_number, val);
  _param_mode = 0;
}

void MidiChannelState::set_nrpn_number_lsb(int val) {
  _nrpn_number = set_low_7(_nrpn_number, val);
  _param_mode = 1;
}

void MidiChannelState::set_nrpn_number_msb(int val) {
  _nrpn_number = set_high_7(_nrpn_number, val);
  _param_mode = 1;
}

void MidiChannelState::data_entry_msb(int val) { data_entry(val, true); }

void MidiChannelState::data_entry_lsb(int val) { data_entry(val, false); }

void MidiChannelState::data_entry(int val, bool msb_flag) {
  const auto set_bits = msb_flag ? set_high_7 : set_low_7;
  if (_param_mode == 1) {
    // NRPN numbers above 2047 stay selected, but their data entry is dropped.
    if (_nrpn_number >= 0 && _nrpn_number < int(_nrpn_val_arr.size())) {
      uint16_t& stored = _nrpn_val_arr[size_t(_nrpn_number)];
      stored = uint16_t(set_bits(stored, val));
    }
    return;
  }
  switch (_rpn_number) {
    case 0: _bend_range_val = set_bits(_bend_range_val, val); break;
    case 1: _tuning_val = set_bits(_tuning_val, val); break;
    case 2:
      // Coarse tuning: whole semitones only.
      if (!msb_flag) return;
      // Sets whole semitones and clears the fine part: 66 gives 66 << 7, a tuning of +2.
      _tuning_val = (val & 127) << 7;
      break;
    // The null RPN resets bend range and tuning to their defaults and selects RPN 0 again.
    case RPN_NULL:
      _bend_range_val = kDefaultBendRange;
      _tuning_val = kNoTuning;
      _rpn_number = 0;
      break;
    // Other RPN numbers are accepted but change nothing.
    default: return;
  }
  update_bend_and_tuning();
}

int MidiChannelState::get_rpn_value() const {
  switch (_rpn_number) {
    case 0: return _bend_range_val;
    case 1: return _tuning_val;
    // Coarse tuning reads back as the high seven bits of the tuning value.
    case 2: return _tuning_val >> 7;
    default: return 0;
  }
}

int MidiChannelState::get_nrpn_value() const {
  if (_nrpn_number < 0 || _nrpn_number >= int(_nrpn_val_arr.size())) return 0;
  return _nrpn_val_arr[size_t(_nrpn_number)];
}

void MidiChannelState::set_bend_range(int hundredths, int semitones) {
  // 12 semitones and 50 hundredths give 1586, a range of 12.5.
  _bend_range_val = (semitones & 127) * 128 + (hundredths & 127);
  update_bend_and_tuning();
}

// Big-endian layout: version 1, channel, program, bank (u16), the sustain and sostenuto bytes, the
// RPN and NRPN numbers, tuning and bend range (u16 each), then bend as a float at byte 24. The
// buffer must hold 28 bytes.
int MidiChannelState::write(void* buf_ptr) const {
  uint8_t* dst_ptr = static_cast<uint8_t*>(buf_ptr);
  store_u32_be(dst_ptr, 1);
  store_u32_be(dst_ptr + 4, uint32_t(_chn));
  store_u32_be(dst_ptr + 8, uint32_t(_prog_code));
  store_u16_be(dst_ptr + 12, uint16_t(_bank));
  dst_ptr[14] = _sustain_flag ? 1 : 0;
  dst_ptr[15] = _sostenuto_flag ? 1 : 0;
  store_u16_be(dst_ptr + 16, uint16_t(_rpn_number));
  store_u16_be(dst_ptr + 18, uint16_t(_nrpn_number));
  store_u16_be(dst_ptr + 20, uint16_t(_tuning_val));
  store_u16_be(dst_ptr + 22, uint16_t(_bend_range_val));
  store_f32_be(dst_ptr + 24, float(_bend));
  return 0;
}

int MidiChannelState::read(const void* data_ptr, int len) {
  // Records shorter than 28 bytes are refused before any field is read.
  if (!data_ptr || len < RECORD_SIZE) return -1;
  RecordReader rd(data_ptr, size_t(len));
  uint32_t version = 0;
  uint32_t chn = 0;
  int32_t prog_code = 0;
  uint16_t bank = 0;
  uint8_t sustain = 0;
  uint8_t sostenuto = 0;
  uint16_t rpn_number = 0;
  uint16_t nrpn_number = 0;
  uint16_t tuning_val = 0;
  uint16_t bend_range_val = 0;
  float bend = 0;
  if (!rd.read_u32(version) || !rd.read_u32(chn) || !rd.read_i32(prog_code) || !rd.read_u16(bank) ||
      !rd.read_u8(sustain) || !rd.read_u8(sostenuto) || !rd.read_u16(rpn_number) || !rd.read_u16(nrpn_number) ||
      !rd.read_u16(tuning_val) || !rd.read_u16(bend_range_val) || !rd.read_f32(bend)) {
    return -1;
  }
  // A version-0 record is accepted but leaves the state unchanged.
  if (version == 0) return 0;
  _prog_code = prog_code;
  _bank = clamp_14(bank);
  _sustain_flag = sustain != 0;
  _sostenuto_flag = sostenuto != 0;
  _rpn_number = clamp_14(rpn_number);
  _nrpn_number = clamp_14(nrpn_number);
  _bend_range_val = clamp_14(bend_range_val);
  _bend = bend;
  _tuning_val = tuning_val;
  update_bend_and_tuning();
  // The held set is rebuilt from the restored pedals and the notes sounding now.
  update_held();
  // The restored bend is sent so the receiver matches the record.
  if (_receiver_ptr) _receiver_ptr->on_pitch_bend(_chn, float(_bend));
  return 0;
}

}  // namespace mppi
