/*
 * open and close only flip an atomic flag, which the plug-in checks before it passes events on.
 * Each event is decoded through the mixin, and controllers go to apply_ctrl with the plug-in as
 * command interface.
 */
#include "mppi/Vst2MidiIn.h"

#include "mppi/Vst2Plugin.h"

namespace mppi {

int Vst2MidiIn::open() {
  _open_flag.store(true, std::memory_order_release);
  return 0;
}

int Vst2MidiIn::close() {
  _open_flag.store(false, std::memory_order_release);
  return 0;
}

void Vst2MidiIn::process_event(const VstMidiEvent& event) {
  // The detune byte is read as signed cents, so -50 becomes -0.5.
  decode_msg(event.deltaFrames, uint8_t(event.midiData[0]), uint8_t(event.midiData[1]), uint8_t(event.midiData[2]),
             float(static_cast<signed char>(event.detune)) * 0.01f);
}

void Vst2MidiIn::on_ctrl(int code, int val) {
  PluginCmdInterface* cmd_ptr = use_plugin();
  apply_ctrl(cmd_ptr, code, val);
}

}  // namespace mppi
