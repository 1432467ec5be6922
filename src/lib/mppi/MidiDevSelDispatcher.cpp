#include "mppi/MidiDevSelDispatcher.h"

#include <functional>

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
  // The components delete their devices: no block step or feedback may use
  // them any more. The manager lets go of each before it is closed.
  if (MidiMgr* mgr_ptr = use_midi_mgr()) {
    MidiInInterface* in_ptr = mgr_ptr->use_in_dev();
    mgr_ptr->set_in_dev(nullptr);
    if (in_ptr) in_ptr->close();
    MidiOutInterface* out_ptr = mgr_ptr->use_out_dev();
    mgr_ptr->set_out_dev(nullptr);
    if (out_ptr) out_ptr->close();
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

namespace {

using Comp = MidiDevSelCompInterface;

// Each component appends its ports after the ones listed so far and owns
// that run; the first failure stops the listing.
int list_ports(const std::vector<Comp*>& comp_arr, int (Comp::*list)(), std::function<int()> count,
               void (Comp::*set_range)(int, int)) {
  for (Comp* comp_ptr : comp_arr) {
    const int base = count();
    const int result = (comp_ptr->*list)();
    if (result != 0) return result;
    (comp_ptr->*set_range)(base, count() - base);
  }
  return 0;
}

// The component that owns the port gives its device, every other one
// releases its own.
template <typename Dev>
int open_port(const std::vector<Comp*>& comp_arr, int index, Dev*& dev_ptr, bool (Comp::*has_port)(int) const,
              int (Comp::*open)(int, Dev*&), int (Comp::*release)()) {
  dev_ptr = nullptr;
  for (Comp* comp_ptr : comp_arr) {
    const int result = (comp_ptr->*has_port)(index) ? (comp_ptr->*open)(index, dev_ptr) : (comp_ptr->*release)();
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace

int MidiDevSelDispatcher::list_in_ports() {
  return list_ports(_comp_arr, &Comp::list_in_ports, [this] { return get_nbr_in_ports(); }, &Comp::set_in_range);
}

int MidiDevSelDispatcher::list_out_ports() {
  return list_ports(_comp_arr, &Comp::list_out_ports, [this] { return get_nbr_out_ports(); }, &Comp::set_out_range);
}

int MidiDevSelDispatcher::open_in_port(int index, MidiInInterface*& dev_ptr) {
  return open_port(_comp_arr, index, dev_ptr, &Comp::has_in_port, &Comp::open_in_port, &Comp::release_in_port);
}

int MidiDevSelDispatcher::open_out_port(int index, MidiOutInterface*& dev_ptr) {
  return open_port(_comp_arr, index, dev_ptr, &Comp::has_out_port, &Comp::open_out_port, &Comp::release_out_port);
}

}  // namespace mppi
