// MIDI back to the host: packets are queued as VST MIDI events in the
// current one of two buffers (at most 1024 a block; more are dropped) and
// handed to the host at the start of the next block, when the buffers swap.
//
// Packets come from any thread (controller feedback runs on the thread of the
// parameter change), the hand-over runs on the audio thread. A busy flag keeps
// the two apart: a producer waits for it, the audio thread only tries it and,
// when a producer holds it, hands the events over at the next block instead.
//
//   out.start();  out.open();                 // set-up, selection
//   out.send(0xB0, 7, 64, 0);                 // any thread: queued
//   out.process_pre();                        // audio thread: to the host
#pragma once

#include <atomic>
#include <vector>

#include "mppi/MidiOut4BPacketMixin.h"
#include "mppi/Vst2Component.h"
#include "vst2/AEffect.h"

namespace mppi {

class Vst2MidiOut : public MidiOut4BPacketMixin, public Vst2Component {
 public:
  static constexpr int CAPACITY = 1024;

  // Prepares both buffers; 0.
  int start() override;
  int open() override;
  int close() override;
  // Hands the queued events to the host and swaps the buffers.
  void process_pre() override;
  void process_post() override {}
  // 1 when queued, 0 when the block's buffer is full.
  int send(int status, int data_1, int data_2, int data_3) override;

  bool is_enabled() const { return _enabled_flag.load(std::memory_order_acquire); }
  int get_cur_buf() const { return _cur_buf.load(std::memory_order_acquire); }

 private:
  struct Buffer {
    std::vector<VstMidiEvent> event_arr;
    std::vector<VstIntPtr> block_arr;  // a VstEvents block with room for every pointer
    int nbr_queued = 0;
    VstEvents* use_block() { return reinterpret_cast<VstEvents*>(block_arr.data()); }
  };

  void take_busy();
  void give_busy() { _busy_flag.store(false, std::memory_order_release); }

  Buffer _buf_arr[2];
  std::atomic<int> _cur_buf{0};
  int _capacity = CAPACITY;
  std::atomic<bool> _enabled_flag{false};
  std::atomic<bool> _busy_flag{false};
};

}  // namespace mppi
