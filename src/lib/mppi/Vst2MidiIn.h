// The host's MIDI events as an input: each VST MIDI event is decoded at once,
// on the thread of the host's processEvents call (the audio thread), while the
// input is open (its port is the selected input).
#pragma once

#include <atomic>

#include "mppi/MidiInCcMixin.h"
#include "mppi/Vst2Component.h"

struct VstMidiEvent;

namespace mppi {

class Vst2MidiIn : public MidiInCcMixin, public Vst2Component {
 public:
  int open() override;
  int close() override;
  void process_pre() override {}
  void process_post() override {}
  bool is_open() const { return _open_flag.load(std::memory_order_acquire); }

  // The event's delta frames are the time offset, its detune byte (cents)
  // detunes a note on.
  void process_event(const VstMidiEvent& event);

  void on_ctrl(int code, int val) override;

 private:
  // Set by the selection thread, read by the audio thread.
  std::atomic<bool> _open_flag{false};
};

}  // namespace mppi
