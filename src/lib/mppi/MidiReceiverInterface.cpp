/*
 * Default handlers that ignore every message. Each one returns 0, and on_time_offset does nothing,
 * so a receiver overrides only the calls it handles and the rest report that nothing was done.
 */
#include "mppi/MidiReceiverInterface.h"

namespace mppi {

void MidiReceiverInterface::on_time_offset(int) {}
int MidiReceiverInterface::on_note_on(int, int, float, float, float, bool) { return 0; }
int MidiReceiverInterface::on_note_off(int, int, float) { return 0; }
int MidiReceiverInterface::on_poly_pressure(int, int, float) { return 0; }
int MidiReceiverInterface::on_pitch_bend(int, float) { return 0; }
int MidiReceiverInterface::on_program_change(int, int) { return 0; }
int MidiReceiverInterface::on_rpn(int, int, int) { return 0; }
int MidiReceiverInterface::on_nrpn(int, int, int) { return 0; }
int MidiReceiverInterface::on_ctrl_change(int, int, int) { return 0; }
int MidiReceiverInterface::on_channel_msg(int, int, int, int) { return 0; }
int MidiReceiverInterface::on_single_msg(int) { return 0; }
int MidiReceiverInterface::on_short_msg(int, int, int) { return 0; }
int MidiReceiverInterface::on_sysex_msg(const uint8_t*, int) { return 0; }
int MidiReceiverInterface::on_raw_bytes(const uint8_t*, int) { return 0; }

}  // namespace mppi
