// A Windows MIDI input device. The driver's callback thread pushes each short
// message into a single-producer, single-consumer ring (a full ring drops the
// message); the audio thread drains the ring at the start of each block and
// decodes the messages there, so parameters move on the audio thread only.
//
// The ring lives apart from the object and is handed to the driver as the
// callback's instance data: when the driver refuses to close, the ring is
// left to the driver instead of being freed under its callback.
//
//   mppi::MciMidiIn in(device_number, 4000);
//   in.attach(midi_mgr);  in.start();  in.open();   // selection thread
//   in.process_pre();                               // audio thread: drain
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "basic/LockFreeRingFifo.h"
#include "mppi/MidiInCcMixin.h"

namespace mppi {

class MciMidiIn : public MidiInCcMixin {
 public:
  // One received short message.
  struct Event {
    int32_t status = 0;
    int32_t data_1 = 0;
    int32_t data_2 = 0;
    int32_t time = 0;  // the driver's milliseconds since the start; not used
  };
  using Ring = basic::LockFreeRingFifo<Event>;

  MciMidiIn(int device_number, int capacity);
  ~MciMidiIn() override;
  MciMidiIn(const MciMidiIn&) = delete;
  MciMidiIn& operator=(const MciMidiIn&) = delete;

  // Opens the device with the callback and starts it (closing a held handle
  // first); 0 or -1.
  int open() override;
  // 0, or -1 when the driver refuses (the handle stays).
  int close() override;
  // Drains the ring.
  void process_pre() override;
  void process_post() override {}
  void on_ctrl(int code, int val) override;

  int get_device_number() const { return _device_number; }
  bool is_open() const { return _handle != nullptr; }
  HMIDIIN use_handle() const { return _handle; }
  const Ring& use_ring() const { return *_ring_ptr; }

  // The driver's callback (MIM_DATA only).
  static void CALLBACK midi_in_proc(HMIDIIN handle, UINT msg, DWORD_PTR instance, DWORD_PTR param_1,
                                    DWORD_PTR param_2);

 private:
  int _device_number;
  Ring* _ring_ptr;  // owned, unless the driver kept it
  HMIDIIN _handle = nullptr;
};

}  // namespace mppi
