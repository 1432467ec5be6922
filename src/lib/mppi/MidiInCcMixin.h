// The controller path of a MIDI input: RPN and NRPN numbers assembled from
// controllers 98 to 101 (in the order the binding options choose), data entry
// on controllers 6 and 38, and the controller code that parameter binding
// works on: (kind << 16) + number, kind being the controller number of a
// plain controller (number 0), 101 for an RPN and 99 for an NRPN. The code
// carries no channel, so bindings apply to all channels.
//
// Also the decoding of one short message, which both concrete inputs share:
//   decode_msg(delta_frames, 0xB0, 7, 127, 0.0f);
//     -> receiver.on_time_offset, on_ctrl_change(0, 7, 127),
//        on_ctrl(7 << 16, 127 << 7), receiver.on_channel_msg(0, 11, 7, 127)
#pragma once

#include "mppi/MidiInChn.h"

namespace mppi {

class PluginCmdInterface;

class MidiInCcMixin : public MidiInChn {
 public:
  void process_ctrl(int chn, int ctrl, int val);
  // A controller code and its 14-bit value; the input maps it to a parameter.
  virtual void on_ctrl(int code, int val) = 0;

 protected:
  // One short message at an offset in samples from the block start; detune
  // in semitones. System messages (0xF0 and up) reach no handler.
  void decode_msg(int offset, int status, int data_1, int data_2, float detune);
  // The controller rule: a bound parameter changes through the command road
  // with the MIDI source priority, a bound index beyond the DSP's parameters
  // goes to the DSP's extra entry, an unbound code does nothing.
  void apply_ctrl(PluginCmdInterface* cmd_ptr, int code, int val);

 private:
  int get_nrpn_compat() const;
};

}  // namespace mppi
