/*
 * Offers the host's MIDI to the dispatcher as one input port and one output port. Opening a port
 * hands out the member device. When the plug-in is set, both devices are attached to the
 * dispatcher's MIDI manager.
 */
#include "mppi/Vst2MidiDevSelComp.h"

#include "mppi/MidiDevSelDispatcher.h"

namespace mppi {

// The output starts only when the input's start answered 0; otherwise the input's error is
// returned.
int Vst2MidiDevSelComp::start() {
  const int result = _midi_in.start();
  if (result != 0) return result;
  return _midi_out.start();
}

// Stops in the reverse order of start and always answers 0.
int Vst2MidiDevSelComp::stop() {
  _midi_out.stop();
  _midi_in.stop();
  return 0;
}

int Vst2MidiDevSelComp::list_in_ports() {
  use_dispatcher()->add_in_port({IN_PORT_NAME});
  return 0;
}

int Vst2MidiDevSelComp::list_out_ports() {
  use_dispatcher()->add_out_port({OUT_PORT_NAME});
  return 0;
}

int Vst2MidiDevSelComp::open_in_port(int index, MidiInInterface*& dev_ptr) {
  // Any other index leaves dev_ptr as it was and still answers 0.
  if (index == get_in_base()) dev_ptr = &_midi_in;
  return 0;
}

int Vst2MidiDevSelComp::open_out_port(int index, MidiOutInterface*& dev_ptr) {
  if (index == get_out_base()) dev_ptr = &_midi_out;
  return 0;
}

// Without a dispatcher or manager the devices are not attached, but they still get the plug-in
// pointer.
void Vst2MidiDevSelComp::on_set_plugin(Vst2Plugin* plugin_ptr) {
  if (MidiDevSelDispatcher* dispatcher_ptr = use_dispatcher()) {
    if (MidiMgr* mgr_ptr = dispatcher_ptr->use_midi_mgr()) {
      _midi_in.attach(*mgr_ptr);
      _midi_out.attach(*mgr_ptr);
    }
  }
  _midi_in.set_plugin(plugin_ptr);
  _midi_out.set_plugin(plugin_ptr);
}

}  // namespace mppi
