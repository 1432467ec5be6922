/*
 * Turns receiver calls into 4-byte packets for the output's send. Each multi-packet message sends
 * every packet even after a failure, and it answers 1 only when all of them were accepted.
 */
#include "mppi/MidiOut4BPacketMixin.h"

#include "mppi/MidiMgr.h"

namespace mppi {

int MidiOut4BPacketMixin::on_program_change(int chn, int prog_code) {
  const int status = 0xB0 + chn;
  // The bank goes out as controllers 0 and 32, then the program. For prog_code 389 (3 * 128 + 5)
  // this sends CC 0 = 3, CC 32 = 0, then program 5.
  const bool ok_1 = send(status, 0, (prog_code >> 7) & 127, 0) != 0;
  const bool ok_2 = send(status, 32, (prog_code >> 14) & 127, 0) != 0;
  const bool ok_3 = send(0xC0 + chn, prog_code & 127, 0, 0) != 0;
  return (ok_1 && ok_2 && ok_3) ? 1 : 0;
}

int MidiOut4BPacketMixin::send_param(int chn, int hi_ctrl, int lo_ctrl, int number, int val) {
  const MidiMgr* mgr_ptr = use_midi_mgr();
  // Without a manager, the default setting decides whether the hi controller (101 or 99) goes
  // first.
  const bool standard_flag =
      (mgr_ptr ? mgr_ptr->use_autobind_settings().get_nrpn_compat() : MidiAutoBindSettings::DEFAULT_NRPN_COMPAT) != 0;
  const int status = 0xB0 + chn;
  const int first_ctrl = standard_flag ? hi_ctrl : lo_ctrl;
  const int second_ctrl = standard_flag ? lo_ctrl : hi_ctrl;
  const bool ok_1 = send(status, first_ctrl, number >> 7, 0) != 0;
  const bool ok_2 = send(status, second_ctrl, number & 127, 0) != 0;
  // Controllers 6 and 38 carry the upper and lower 7 bits of val. For example, val 200 sends 1 and
  // 72.
  const bool ok_3 = send(status, 6, val >> 7, 0) != 0;
  const bool ok_4 = send(status, 38, val & 127, 0) != 0;
  return (ok_1 && ok_2 && ok_3 && ok_4) ? 1 : 0;
}

int MidiOut4BPacketMixin::on_rpn(int chn, int number, int val) { return send_param(chn, 101, 100, number, val); }

int MidiOut4BPacketMixin::on_nrpn(int chn, int number, int val) { return send_param(chn, 99, 98, number, val); }

int MidiOut4BPacketMixin::on_channel_msg(int chn, int kind, int data_1, int data_2) {
  // The status is built from kind and channel: kind 9 on channel 2 gives status 0x92.
  return send(kind * 16 + chn, data_1, data_2, 0);
}

// Only the status byte matters; the data bytes are sent as 0.
int MidiOut4BPacketMixin::on_single_msg(int status) { return send(status, 0, 0, 0); }

int MidiOut4BPacketMixin::on_short_msg(int status, int data_1, int data_2) { return send(status, data_1, data_2, 0); }

}  // namespace mppi
