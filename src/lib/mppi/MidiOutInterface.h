// A MIDI output: a device that is also a receiver, so the MIDI manager hands
// it decoded messages and controller feedback as receiver calls, and that
// sends 4-byte packets (status, data 1, data 2, data 3).
#pragma once

#include "mppi/MidiDevInterface.h"
#include "mppi/MidiReceiverInterface.h"

namespace mppi {

class MidiOutInterface : public MidiDevInterface, public MidiReceiverInterface {
 public:
  // Non-zero when the packet went out or was queued, 0 when it was not.
  virtual int send(int status, int data_1, int data_2, int data_3) = 0;
};

}  // namespace mppi
