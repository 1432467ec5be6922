/*
 * Lists the multimedia MIDI devices as dispatcher ports and holds at most one open input and one
 * output device, owned in _in_ptr and _out_ptr. Port indices passed to open are the dispatcher's.
 * Subtracting get_in_base or get_out_base gives the device number within this component's run.
 * Each open deletes the device held before, and stop and the destructor delete both.
 */
#include "mppi/MciMidiDevSelComp.h"

#include <windows.h>
#include <mmsystem.h>

#include <functional>

#include "mppi/MciMidiIn.h"
#include "mppi/MciMidiOut.h"
#include "mppi/MidiDevSelDispatcher.h"

namespace mppi {

MciMidiDevSelComp::~MciMidiDevSelComp() {
  delete _in_ptr;
  delete _out_ptr;
}

int MciMidiDevSelComp::stop() {
  release_in_port();
  release_out_port();
  return 0;
}

namespace {

// One port per device, named by its product name; the first device whose
// capabilities cannot be read stops the listing.
template <typename Caps>
int list_devices(UINT nbr_dev, MMRESULT(WINAPI* get_caps)(UINT_PTR, Caps*, UINT),
                 const std::function<void(const char*)>& add_port) {
  for (UINT dev = 0; dev < nbr_dev; ++dev) {
    Caps caps = {};
    if (get_caps(dev, &caps, sizeof(caps)) != MMSYSERR_NOERROR) return -1;
    // Terminates the name even when the driver filled the whole buffer.
    caps.szPname[MAXPNAMELEN - 1] = '\0';
    add_port(caps.szPname);
  }
  return 0;
}

// The device of the port at `local` within the component's run, created,
// held, attached to the manager and started.
template <typename Held, typename Dev, typename Make>
int create_device(Held*& held_ptr, int local, int count, MidiMgr* mgr_ptr, Dev*& dev_ptr, Make make) {
  delete held_ptr;
  held_ptr = nullptr;
  // An index outside the run leaves nothing held and returns 0 with dev_ptr untouched.
  if (local < 0 || local >= count) return 0;
  try {
    held_ptr = make(local);
    if (mgr_ptr) held_ptr->attach(*mgr_ptr);
    const int result = held_ptr->start();
    // A device whose start fails stays held, to be deleted by the next open or release, and
    // dev_ptr is not set.
    if (result != 0) return result;
  } catch (...) {
    // Covers a throw from construction, attach or start: the device is dropped and -1 returned.
    delete held_ptr;
    held_ptr = nullptr;
    return -1;
  }
  dev_ptr = held_ptr;
  return 0;
}

}  // namespace

int MciMidiDevSelComp::list_in_ports() {
  return list_devices<MIDIINCAPSA>(midiInGetNumDevs(), &midiInGetDevCapsA,
                                   [this](const char* name_ptr) { use_dispatcher()->add_in_port({name_ptr}); });
}

int MciMidiDevSelComp::list_out_ports() {
  return list_devices<MIDIOUTCAPSA>(midiOutGetNumDevs(), &midiOutGetDevCapsA,
                                    [this](const char* name_ptr) { use_dispatcher()->add_out_port({name_ptr}); });
}

int MciMidiDevSelComp::open_in_port(int index, MidiInInterface*& dev_ptr) {
  // A negative base gives local -1, which opens nothing. With base 3, index 5 opens device 2.
  const int local = get_in_base() < 0 ? -1 : index - get_in_base();
  return create_device(_in_ptr, local, get_in_count(), use_dispatcher()->use_midi_mgr(), dev_ptr,
                       [](int dev) { return new MciMidiIn(dev, RING_CAPACITY); });
}

int MciMidiDevSelComp::open_out_port(int index, MidiOutInterface*& dev_ptr) {
  const int local = get_out_base() < 0 ? -1 : index - get_out_base();
  return create_device(_out_ptr, local, get_out_count(), use_dispatcher()->use_midi_mgr(), dev_ptr,
                       [](int dev) { return new MciMidiOut(dev); });
}

int MciMidiDevSelComp::release_in_port() {
  delete _in_ptr;
  _in_ptr = nullptr;
  return 0;
}

int MciMidiDevSelComp::release_out_port() {
  delete _out_ptr;
  _out_ptr = nullptr;
  return 0;
}

}  // namespace mppi
