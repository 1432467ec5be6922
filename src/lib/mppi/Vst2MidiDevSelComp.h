// The host's MIDI as ports: one input "VST MIDI In interface" and one output
// "VST MIDI Out interface", backed by devices that live as long as the
// plug-in. Selecting a port opens (enables) its device.
#pragma once

#include "mppi/MidiDevSelCompInterface.h"
#include "mppi/Vst2Component.h"
#include "mppi/Vst2MidiIn.h"
#include "mppi/Vst2MidiOut.h"

namespace mppi {

class Vst2MidiDevSelComp : public MidiDevSelCompInterface, public Vst2Component {
 public:
  static constexpr const char* IN_PORT_NAME = "VST MIDI In interface";
  static constexpr const char* OUT_PORT_NAME = "VST MIDI Out interface";

  int start() override;
  int stop() override;
  int notify_in_port(int) override { return 0; }
  int notify_out_port(int) override { return 0; }
  int list_in_ports() override;
  int list_out_ports() override;
  int open_in_port(int index, MidiInInterface*& dev_ptr) override;
  int open_out_port(int index, MidiOutInterface*& dev_ptr) override;
  int release_in_port() override { return 0; }
  int release_out_port() override { return 0; }

  Vst2MidiIn& use_midi_in() { return _midi_in; }
  Vst2MidiOut& use_midi_out() { return _midi_out; }

 protected:
  // Attaches both devices to the dispatcher's MIDI manager and gives them the
  // plug-in object.
  void on_set_plugin(Vst2Plugin* plugin_ptr) override;

 private:
  Vst2MidiIn _midi_in;
  Vst2MidiOut _midi_out;
};

}  // namespace mppi
