// The base of every MIDI input: sixteen channel states (index = MIDI
// channel) that start with the input and travel together as one record: a
// 32-bit zero, then the sixteen 28-byte channel records in channel order.
#pragma once

#include "mppi/MidiChannelState.h"
#include "mppi/MidiInInterface.h"

namespace mppi {

class MidiInChn : public MidiInInterface {
 public:
  static constexpr int NBR_CHN = 16;
  static constexpr int RECORD_SIZE = 4 + NBR_CHN * MidiChannelState::RECORD_SIZE;

  // Initialises every channel with the device's receiver; 0.
  int start() override;
  void stop() override;
  void begin_drain(int) override {}
  void set_bend_range(float semitones) override;
  double get_bend_range(int chn) override;

  // 0 <= chn < 16.
  MidiChannelState& use_channel(int chn) { return _chn_arr[chn]; }

  int read(const void* data_ptr, int len) override;
  int write(void* buf_ptr) const override;
  int size() const override { return RECORD_SIZE; }

 private:
  MidiChannelState _chn_arr[NBR_CHN];
};

}  // namespace mppi
