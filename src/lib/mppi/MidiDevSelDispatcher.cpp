#include "mppi/MidiDevSelDispatcher.h"

#include "mppi/MidiDevSelCompInterface.h"
#include "mppi/MidiInInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/MidiOutInterface.h"

namespace mppi {

void MidiDevSelDispatcher::add_component(MidiDevSelCompInterface& comp) {
  _comp_arr.push_back(&comp);
  comp.set_dispatcher(this);
}

int MidiDevSelDispatcher::start() {
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    const int result = comp_ptr->start();
    if (result != 0) return result;
  }
  return 0;
}

int MidiDevSelDispatcher::stop() {
  // The components delete their devices: no block may use them any more.
  if (MidiMgr* mgr_ptr = use_midi_mgr()) {
    if (MidiInInterface* in_ptr = mgr_ptr->use_in_dev()) in_ptr->close();
    mgr_ptr->set_in_dev(nullptr);
    if (MidiOutInterface* out_ptr = mgr_ptr->use_out_dev()) out_ptr->close();
    mgr_ptr->set_out_dev(nullptr);
  }
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    comp_ptr->stop();
    comp_ptr->set_in_range(-1, 0);
    comp_ptr->set_out_range(-1, 0);
  }
  clear_ports();
  return 0;
}

int MidiDevSelDispatcher::notify_in_port() {
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    if (!comp_ptr->has_in_port(get_in_port())) continue;
    const int result = comp_ptr->notify_in_port(get_in_port());
    if (result != 0) return result;
  }
  return 0;
}

int MidiDevSelDispatcher::notify_out_port() {
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    if (!comp_ptr->has_out_port(get_out_port())) continue;
    const int result = comp_ptr->notify_out_port(get_out_port());
    if (result != 0) return result;
  }
  return 0;
}

int MidiDevSelDispatcher::list_in_ports() {
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    const int base = get_nbr_in_ports();
    const int result = comp_ptr->list_in_ports();
    if (result != 0) return result;
    comp_ptr->set_in_range(base, get_nbr_in_ports() - base);
  }
  return 0;
}

int MidiDevSelDispatcher::list_out_ports() {
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    const int base = get_nbr_out_ports();
    const int result = comp_ptr->list_out_ports();
    if (result != 0) return result;
    comp_ptr->set_out_range(base, get_nbr_out_ports() - base);
  }
  return 0;
}

int MidiDevSelDispatcher::open_in_port(int index, MidiInInterface*& dev_ptr) {
  dev_ptr = nullptr;
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    const int result = comp_ptr->has_in_port(index) ? comp_ptr->open_in_port(index, dev_ptr) : comp_ptr->release_in_port();
    if (result != 0) return result;
  }
  return 0;
}

int MidiDevSelDispatcher::open_out_port(int index, MidiOutInterface*& dev_ptr) {
  dev_ptr = nullptr;
  for (MidiDevSelCompInterface* comp_ptr : _comp_arr) {
    const int result =
        comp_ptr->has_out_port(index) ? comp_ptr->open_out_port(index, dev_ptr) : comp_ptr->release_out_port();
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace mppi
