/*
 * Attaching copies the manager's pointer plus its DSP and receiver into the device; saving and
 * loading settings do nothing and return 0.
 */
#include "mppi/MidiDevInterface.h"

#include "mppi/MidiMgr.h"

namespace mppi {

int MidiDevInterface::save(basic::ConfKeyMulti&) { return 0; }

int MidiDevInterface::load(basic::ConfKeyMulti&) { return 0; }

void MidiDevInterface::attach(MidiMgr& midi_mgr) {
  _midi_mgr_ptr = &midi_mgr;
  _dsp_ptr = midi_mgr.use_dsp();
  _receiver_ptr = midi_mgr.use_receiver();
}

}  // namespace mppi
