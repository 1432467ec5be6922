// Encodes receiver calls as MIDI packets for an output's send: program
// changes with their bank, RPNs and NRPNs as number and data-entry
// controllers (number controllers in the order of the binding options),
// channel messages as they are. Notes and pitch bend are not sent.
//
//   out.on_nrpn(0, 300, 1000);   // B0 63 02, B0 62 2C, B0 06 07, B0 26 68
#pragma once

#include "mppi/MidiOutInterface.h"

namespace mppi {

class MidiOut4BPacketMixin : public MidiOutInterface {
 public:
  int on_program_change(int chn, int prog_code) override;
  int on_rpn(int chn, int number, int val) override;
  int on_nrpn(int chn, int number, int val) override;
  int on_channel_msg(int chn, int kind, int data_1, int data_2) override;
  int on_single_msg(int status) override;
  int on_short_msg(int status, int data_1, int data_2) override;

 private:
  // Number controllers hi_ctrl / lo_ctrl (101/100 or 99/98), then data entry.
  int send_param(int chn, int hi_ctrl, int lo_ctrl, int number, int val);
};

}  // namespace mppi
