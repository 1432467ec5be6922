/*
 * Windows MIDI output: open() gets a handle with no callback, send() packs four bytes into one
 * short message and sends it at once, and close() and the destructor release the handle.
 */
#include "mppi/MciMidiOut.h"

namespace mppi {

MciMidiOut::~MciMidiOut() {
  if (_handle && midiOutClose(_handle) == MMSYSERR_NOERROR) _handle = nullptr;
}

int MciMidiOut::open() {
  // An existing handle counts as success and is kept.
  if (_handle) return 0;
  HMIDIOUT handle = nullptr;
  if (midiOutOpen(&handle, UINT(_device_number), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return -1;
  _handle = handle;
  return 0;
}

int MciMidiOut::close() {
  if (!_handle) return 0;
  if (midiOutClose(_handle) != MMSYSERR_NOERROR) return -1;
  _handle = nullptr;
  return 0;
}

int MciMidiOut::send(int status, int data_1, int data_2, int data_3) {
  if (!_handle) return 0;
  // Low byte first: status 0x90 with 60, 100 and 0 packs to 0x00643C90.
  const DWORD msg = DWORD(status & 0xFF) | DWORD(data_1 & 0xFF) << 8 | DWORD(data_2 & 0xFF) << 16 |
                    DWORD(data_3 & 0xFF) << 24;
  return midiOutShortMsg(_handle, msg) == MMSYSERR_NOERROR ? 1 : 0;
}

}  // namespace mppi
