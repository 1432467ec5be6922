// A MIDI input: a device that decodes short messages into per-channel state
// and a receiver, and whose channel states travel as a binary record.
#pragma once

#include "basic/SerializableInterface.h"
#include "mppi/MidiDevInterface.h"

namespace mppi {

class MidiInInterface : public MidiDevInterface, public basic::SerializableInterface {
 public:
  // Called with 0 at the start of each drain of a queued input.
  virtual void begin_drain(int arg) = 0;
  // The pitch-bend range of every channel, in semitones.
  virtual void set_bend_range(float semitones) = 0;
  virtual double get_bend_range(int chn) = 0;
};

}  // namespace mppi
