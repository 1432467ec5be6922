// The device selection over a list of port components: each component's
// ports follow those of the components added before it (the host's VST
// ports first, then the Windows devices).
#pragma once

#include <vector>

#include "mppi/MidiDevSelectorInterface.h"

namespace mppi {

class MidiDevSelCompInterface;

class MidiDevSelDispatcher : public MidiDevSelectorInterface {
 public:
  // Not owned; sets the component's dispatcher.
  void add_component(MidiDevSelCompInterface& comp);

  int start() override;
  // Closes the selected devices and takes them from the MIDI manager, stops
  // every component and empties the port lists; the selected indices stay.
  int stop() override;
  int notify_in_port() override;
  int notify_out_port() override;
  int list_in_ports() override;
  int list_out_ports() override;
  int open_in_port(int index, MidiInInterface*& dev_ptr) override;
  int open_out_port(int index, MidiOutInterface*& dev_ptr) override;

 private:
  std::vector<MidiDevSelCompInterface*> _comp_arr;
};

}  // namespace mppi
