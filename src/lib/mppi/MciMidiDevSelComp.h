// The Windows MIDI devices as ports, one per input and output device, named
// by the device's product name. The device behind a port is created when the
// port is selected and deleted when another port is selected or the
// component stops.
#pragma once

#include "mppi/MidiDevSelCompInterface.h"

namespace mppi {

class MciMidiIn;
class MciMidiOut;

class MciMidiDevSelComp : public MidiDevSelCompInterface {
 public:
  static constexpr int RING_CAPACITY = 4000;

  MciMidiDevSelComp() = default;
  ~MciMidiDevSelComp() override;
  MciMidiDevSelComp(const MciMidiDevSelComp&) = delete;
  MciMidiDevSelComp& operator=(const MciMidiDevSelComp&) = delete;

  int start() override { return 0; }
  int stop() override;
  int notify_in_port(int) override { return 0; }
  int notify_out_port(int) override { return 0; }
  // One port per device, in device order; -1 at the first device whose
  // capabilities cannot be read (the ports listed so far stay).
  int list_in_ports() override;
  int list_out_ports() override;
  int open_in_port(int index, MidiInInterface*& dev_ptr) override;
  int open_out_port(int index, MidiOutInterface*& dev_ptr) override;
  int release_in_port() override;
  int release_out_port() override;

  MciMidiIn* use_held_in() const { return _in_ptr; }
  MciMidiOut* use_held_out() const { return _out_ptr; }

 private:
  MciMidiIn* _in_ptr = nullptr;
  MciMidiOut* _out_ptr = nullptr;
};

}  // namespace mppi
