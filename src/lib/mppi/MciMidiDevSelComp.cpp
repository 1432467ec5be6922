#include "mppi/MciMidiDevSelComp.h"

#include <windows.h>
#include <mmsystem.h>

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

int MciMidiDevSelComp::list_in_ports() {
  const UINT nbr_dev = midiInGetNumDevs();
  for (UINT dev = 0; dev < nbr_dev; ++dev) {
    MIDIINCAPSA caps = {};
    if (midiInGetDevCapsA(dev, &caps, sizeof(caps)) != MMSYSERR_NOERROR) return -1;
    caps.szPname[MAXPNAMELEN - 1] = '\0';
    use_dispatcher()->add_in_port({caps.szPname});
  }
  return 0;
}

int MciMidiDevSelComp::list_out_ports() {
  const UINT nbr_dev = midiOutGetNumDevs();
  for (UINT dev = 0; dev < nbr_dev; ++dev) {
    MIDIOUTCAPSA caps = {};
    if (midiOutGetDevCapsA(dev, &caps, sizeof(caps)) != MMSYSERR_NOERROR) return -1;
    caps.szPname[MAXPNAMELEN - 1] = '\0';
    use_dispatcher()->add_out_port({caps.szPname});
  }
  return 0;
}

int MciMidiDevSelComp::open_in_port(int index, MidiInInterface*& dev_ptr) {
  release_in_port();
  const int local = index - get_in_base();
  if (get_in_base() < 0 || local < 0 || local >= get_in_count()) return 0;
  try {
    _in_ptr = new MciMidiIn(local, RING_CAPACITY);
    if (MidiMgr* mgr_ptr = use_dispatcher()->use_midi_mgr()) _in_ptr->attach(*mgr_ptr);
    const int result = _in_ptr->start();
    if (result != 0) return result;
  } catch (...) {
    release_in_port();
    return -1;
  }
  dev_ptr = _in_ptr;
  return 0;
}

int MciMidiDevSelComp::open_out_port(int index, MidiOutInterface*& dev_ptr) {
  release_out_port();
  const int local = index - get_out_base();
  if (get_out_base() < 0 || local < 0 || local >= get_out_count()) return 0;
  try {
    _out_ptr = new MciMidiOut(local);
    if (MidiMgr* mgr_ptr = use_dispatcher()->use_midi_mgr()) _out_ptr->attach(*mgr_ptr);
    const int result = _out_ptr->start();
    if (result != 0) return result;
  } catch (...) {
    release_out_port();
    return -1;
  }
  dev_ptr = _out_ptr;
  return 0;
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
