/*
 * Windows MIDI input through the multimedia API. open() hands the driver midi_in_proc, with the
 * heap ring as instance data; the callback pushes each MIM_DATA message into that ring, and
 * process_pre() pops and decodes the messages. close() and the destructor release the handle. The
 * ring is freed only after a successful close; otherwise it is parked for the life of the process,
 * so a late callback still writes into allocated memory.
 */
#include "mppi/MciMidiIn.h"

#include <mutex>
#include <vector>

#include "mppi/MidiMgr.h"
#include "mppi/MidiReceiverInterface.h"

namespace mppi {

namespace {

// Rings of inputs whose driver refused to close: the driver may still write
// into them, so they stay as long as the process (and stay reachable).
void keep_for_driver(MciMidiIn::Ring* ring_ptr) {
  // The mutex and the list are allocated and never deleted, so they outlive static destruction at
  // process exit.
  static std::mutex* mutex_ptr = new std::mutex;
  static auto* kept_arr_ptr = new std::vector<MciMidiIn::Ring*>;
  std::lock_guard<std::mutex> lock(*mutex_ptr);
  kept_arr_ptr->push_back(ring_ptr);
}

}  // namespace

MciMidiIn::MciMidiIn(int device_number, int capacity) : _device_number(device_number), _ring_ptr(new Ring(capacity)) {}

MciMidiIn::~MciMidiIn() {
  // A handle that closes on the first try goes straight to freeing the ring.
  if (_handle && midiInClose(_handle) != MMSYSERR_NOERROR) {
    // The driver may still call back: stop its input and try once more.
    midiInReset(_handle);
    if (midiInClose(_handle) != MMSYSERR_NOERROR) {
      // Returning before the delete keeps the ring alive and leaves _handle set.
      keep_for_driver(_ring_ptr);
      return;
    }
  }
  _handle = nullptr;
  delete _ring_ptr;
}

int MciMidiIn::open() {
  if (_handle) {
    // The old handle must be closed before reopening; if the driver refuses, open fails without
    // opening a second handle.
    if (midiInClose(_handle) != MMSYSERR_NOERROR) return -1;
    _handle = nullptr;
  }
  HMIDIIN handle = nullptr;
  if (midiInOpen(&handle, UINT(_device_number), reinterpret_cast<DWORD_PTR>(&midi_in_proc),
                 reinterpret_cast<DWORD_PTR>(_ring_ptr), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    return -1;
  }
  _handle = handle;
  // On a start failure the handle stays held, so is_open() is true and a later close() or the
  // destructor still closes it.
  if (midiInStart(_handle) != MMSYSERR_NOERROR) return -1;
  return 0;
}

int MciMidiIn::close() {
  if (!_handle) return 0;
  if (midiInClose(_handle) != MMSYSERR_NOERROR) return -1;
  _handle = nullptr;
  return 0;
}

void CALLBACK MciMidiIn::midi_in_proc(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR param_1, DWORD_PTR param_2) {
  // Instance 0 would be a null ring; open, close and error messages are ignored.
  if (msg != MIM_DATA || instance == 0) return;
  Event event;
  // param_1 packs the message low byte first: 0x00643C90 gives status 0x90, data_1 60 and data_2
  // 100.
  event.status = int32_t(param_1 & 0xFF);
  event.data_1 = int32_t((param_1 >> 8) & 0xFF);
  event.data_2 = int32_t((param_1 >> 16) & 0xFF);
  event.time = int32_t(param_2);
  reinterpret_cast<Ring*>(instance)->push(event);
}

void MciMidiIn::process_pre() {
  // The driver's time field is not passed on: each drained message is decoded with 0 and 0.0f as
  // its first and last arguments.
  begin_drain(0);
  Event event;
  while (_ring_ptr->pop(event)) decode_msg(0, event.status, event.data_1, event.data_2, 0.0f);
}

void MciMidiIn::on_ctrl(int code, int val) {
  MidiMgr* mgr_ptr = use_midi_mgr();
  // Without a MIDI manager, apply_ctrl still gets the code and value, with a null first argument.
  apply_ctrl(mgr_ptr ? mgr_ptr->use_plugin_cmd() : nullptr, code, val);
}

}  // namespace mppi
