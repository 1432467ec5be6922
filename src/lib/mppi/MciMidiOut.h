// A Windows MIDI output device: each packet goes out at once, on the calling
// thread, as one packed short message.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "mppi/MidiOut4BPacketMixin.h"

namespace mppi {

class MciMidiOut : public MidiOut4BPacketMixin {
 public:
  explicit MciMidiOut(int device_number) : _device_number(device_number) {}
  ~MciMidiOut() override;
  MciMidiOut(const MciMidiOut&) = delete;
  MciMidiOut& operator=(const MciMidiOut&) = delete;

  // 0 (also when already open), or -1.
  int open() override;
  // 0, or -1 when the driver refuses (the handle stays).
  int close() override;
  void process_pre() override {}
  void process_post() override {}
  // 1 when sent, 0 when the driver refused.
  int send(int status, int data_1, int data_2, int data_3) override;

  int get_device_number() const { return _device_number; }
  bool is_open() const { return _handle != nullptr; }

 private:
  int _device_number;
  HMIDIOUT _handle = nullptr;
};

}  // namespace mppi
