/*
 * Turns short messages into channel-state updates and receiver calls, and maps controller codes to
 * parameters through the MIDI manager. decode_msg masks the bytes, updates the channel's state and
 * passes controllers to process_ctrl. process_ctrl assembles RPN and NRPN numbers and raises
 * on_ctrl with a binding code, which a concrete input then hands to apply_ctrl.
 */
#include "mppi/MidiInCcMixin.h"

#include "mppi/DspInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/MidiReceiverInterface.h"
#include "mppi/PluginCmdInterface.h"

namespace mppi {

// Without a manager the default order is used, so an input that is not attached still decodes.
int MidiInCcMixin::get_nrpn_compat() const {
  const MidiMgr* mgr_ptr = use_midi_mgr();
  return mgr_ptr ? mgr_ptr->use_autobind_settings().get_nrpn_compat() : MidiAutoBindSettings::DEFAULT_NRPN_COMPAT;
}

void MidiInCcMixin::process_ctrl(int chn, int ctrl, int val) {
  // Non-zero selects the order in which 99 and 101 carry the MSB; zero swaps it, so that 99 and
  // 101 set the LSB.
  const bool standard_flag = get_nrpn_compat() != 0;
  MidiChannelState& state = use_channel(chn);
  switch (ctrl) {
    case 6: state.data_entry_msb(val); break;
    case 38: state.data_entry_lsb(val); break;
    case 99: standard_flag ? state.set_nrpn_number_msb(val) : state.set_nrpn_number_lsb(val); break;
    case 98: standard_flag ? state.set_nrpn_number_lsb(val) : state.set_nrpn_number_msb(val); break;
    case 101: standard_flag ? state.set_rpn_number_msb(val) : state.set_rpn_number_lsb(val); break;
    case 100: standard_flag ? state.set_rpn_number_lsb(val) : state.set_rpn_number_msb(val); break;
    default: break;
  }
  MidiReceiverInterface* receiver_ptr = use_receiver();
  // Data entry (6 and 38) never reaches the receiver as a plain controller. Controllers 98 to 101
  // reach the receiver but raise no binding code. Plain values scale from 7 to 14 bits: 127 << 7
  // is 16256.
  if (ctrl != 6 && ctrl != 38) {
    if (receiver_ptr) receiver_ptr->on_ctrl_change(chn, ctrl, val);
    if (ctrl < 98 || ctrl > 101) on_ctrl(ctrl << 16, val << 7);
    return;
  }
  // Each data-entry byte re-sends the assembled value, so an MSB followed by an LSB raises two
  // events for the same number.
  if (state.get_param_mode() == 0) {
    const int rpn_val = state.get_rpn_value();
    if (receiver_ptr) receiver_ptr->on_rpn(chn, state.get_rpn_number(), rpn_val);
    on_ctrl((101 << 16) + state.get_rpn_number(), rpn_val);
  } else {
    const int nrpn_val = state.get_nrpn_value();
    if (receiver_ptr) receiver_ptr->on_nrpn(chn, state.get_nrpn_number(), nrpn_val);
    on_ctrl((99 << 16) + state.get_nrpn_number(), nrpn_val);
  }
}

void MidiInCcMixin::decode_msg(int offset, int status, int data_1, int data_2, float detune) {
  if (MidiReceiverInterface* receiver_ptr = use_receiver()) receiver_ptr->on_time_offset(offset);
  // Example: status 0x93 gives kind 9 (note on) on channel 3; data bytes are cut to 7 bits, so 200
  // becomes 72.
  status &= 0xFF;
  data_1 &= 127;
  data_2 &= 127;
  const int kind = status >> 4;
  const int chn = status & 15;
  MidiChannelState& state = use_channel(chn);
  switch (kind) {
    case 8: state.note_off(data_1, data_2); break;
    case 9:
      // A note on with velocity 0 counts as a note off, as MIDI defines.
      if (data_2 == 0) {
        state.note_off(data_1, 0);
      } else {
        state.note_on(data_1, data_2, detune);
      }
      break;
    case 10: state.poly_pressure(data_1, data_2); break;
    case 11: process_ctrl(chn, data_1, data_2); break;
    case 12: state.program_change(data_1); break;
    case 13: state.channel_pressure(data_1); break;
    case 14: state.pitch_bend(data_1, data_2); break;
    case 15: return;
    default: break;
  }
  state.channel_msg(kind, data_1, data_2);
}

void MidiInCcMixin::apply_ctrl(PluginCmdInterface* cmd_ptr, int code, int val) {
  MidiMgr* mgr_ptr = use_midi_mgr();
  DspInterface* dsp_ptr = use_dsp();
  if (!mgr_ptr || !dsp_ptr) return;
  int param = -1;
  float nrm = -1.0f;
  mgr_ptr->map_ctrl(code, val, param, nrm);
  if (param < 0) return;
  // Indices below the DSP's parameter count are ordinary parameters; with no command interface
  // they are dropped.
  if (param < dsp_ptr->get_nbr_param()) {
    if (cmd_ptr) cmd_ptr->set_param(param, nrm, MidiMgr::SOURCE_MIDI);
  } else {
    dsp_ptr->set_extra_param(param, nrm);
  }
}

}  // namespace mppi
