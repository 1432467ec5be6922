/*
 * Implements the selection steps that every selector shares: refreshing both port lists, swapping
 * the manager's device when a port is chosen by index, by name or by default, and storing the
 * choice as settings. The port lists and selected indices live here, while the concrete selector
 * fills the lists and gives out devices through open_in_port and open_out_port. save writes one
 * child key per direction with the port's name and lets the selected device add its own entries.
 * load first reselects by those names and only then hands each child key to the device now held by
 * the manager, so that order matters.
 */
#include "mppi/MidiDevSelectorInterface.h"

#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "basic/fnc.h"
#include "mppi/MidiInInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/MidiOutInterface.h"

namespace mppi {

namespace {

// Key names of the settings; load finds the child keys written by save through kPortInKey and
// kPortOutKey, so both must agree.
constexpr const char* kPortInKey = "port_in";
constexpr const char* kPortOutKey = "port_out";
constexpr const char* kNameKey = "name";
constexpr const char* kNoPort = "none";

}  // namespace

int MidiDevSelectorInterface::refresh() {
  const int result = list_in_ports();
  if (result != 0) return result;
  return list_out_ports();
}

namespace {

// The steps of a selection, for either direction: take the device from the
// manager, close it, let the components give out the new one, open it, hand
// it to the manager. The manager lets go first: once set_dev returns, no
// block step or feedback uses the device any more, so it can be closed (and
// then deleted by its component). A device that refuses to close is handed
// back and stays selected.
template <typename Dev, typename Use, typename Set, typename Open>
int select_port(MidiMgr* mgr_ptr, int index, int nbr_ports, int& selected, Use use_dev, Set set_dev, Open open_port) {
  // With no manager attached, nothing is closed or handed over; only the components' open step and
  // the index update run.
  if (mgr_ptr) {
    Dev* cur_ptr = use_dev(*mgr_ptr);
    set_dev(*mgr_ptr, nullptr);
    if (cur_ptr) {
      const int result = cur_ptr->close();
      if (result != 0) {
        set_dev(*mgr_ptr, cur_ptr);
        return result;
      }
    }
  }
  // From here on, a failure leaves no port selected and the manager without a device, because the
  // old device is already closed.
  selected = -1;
  Dev* dev_ptr = nullptr;
  int result = open_port(index, dev_ptr);
  if (result != 0) return result;
  // A component may give out no device; then nothing is opened and the manager's slot is set to
  // null.
  if (dev_ptr) {
    result = dev_ptr->open();
    if (result != 0) return result;
  }
  // Example: with three ports, index 2 is kept, while 3 or -1 leaves the selection at -1 even
  // though open_port ran.
  selected = (index >= 0 && index < nbr_ports) ? index : -1;
  if (mgr_ptr) set_dev(*mgr_ptr, dev_ptr);
  return 0;
}

}  // namespace

int MidiDevSelectorInterface::select_in_port(int index) {
  return select_port<MidiInInterface>(
      _midi_mgr_ptr, index, get_nbr_in_ports(), _in_port, [](MidiMgr& mgr) { return mgr.use_in_dev(); },
      [](MidiMgr& mgr, MidiInInterface* dev_ptr) { mgr.set_in_dev(dev_ptr); },
      [this](int port, MidiInInterface*& dev_ptr) { return open_in_port(port, dev_ptr); });
}

int MidiDevSelectorInterface::select_out_port(int index) {
  return select_port<MidiOutInterface>(
      _midi_mgr_ptr, index, get_nbr_out_ports(), _out_port, [](MidiMgr& mgr) { return mgr.use_out_dev(); },
      [](MidiMgr& mgr, MidiOutInterface* dev_ptr) { mgr.set_out_dev(dev_ptr); },
      [this](int port, MidiOutInterface*& dev_ptr) { return open_out_port(port, dev_ptr); });
}

// This is a linear search. With duplicate names the lowest index wins, and -1 (no match, or an
// empty list) makes the by-name callers deselect.
int MidiDevSelectorInterface::find_port(const std::vector<Port>& port_arr, const std::string& name) const {
  for (size_t index = 0; index < port_arr.size(); ++index) {
    if (basic::is_equal_nocase(port_arr[index].name.c_str(), name.c_str())) return int(index);
  }
  return -1;
}

int MidiDevSelectorInterface::select_in_port_by_name(const std::string& name) {
  return select_in_port(find_port(_in_port_arr, name));
}

int MidiDevSelectorInterface::select_out_port_by_name(const std::string& name) {
  return select_out_port(find_port(_out_port_arr, name));
}

// Each flag asks for port 0, but only when that list is non-empty; otherwise -1 deselects. The
// output is left alone when the input selection fails.
int MidiDevSelectorInterface::select_default_ports(bool first_in_flag, bool first_out_flag) {
  int result = select_in_port((first_in_flag && get_nbr_in_ports() > 0) ? 0 : -1);
  if (result != 0) return result;
  return select_out_port((first_out_flag && get_nbr_out_ports() > 0) ? 0 : -1);
}

// Writes one child key named key_name_ptr. Its "name" holds the port's name, or "none" when the
// index is -1 or past the list (for example after stop emptied it). Only a valid index lets the
// device add its own entries, and a device failure returns before the child is attached to key.
int MidiDevSelectorInterface::write_port(basic::ConfKeyMulti& key, const char* key_name_ptr, int index,
                                         const std::vector<Port>& port_arr, MidiDevInterface* dev_ptr) {
  basic::ConfKeyMulti port_key(key_name_ptr);
  if (index < 0 || index >= int(port_arr.size())) {
    port_key.set_key(basic::ConfKeyData(kNameKey, kNoPort));
  } else {
    port_key.set_key(basic::ConfKeyData(kNameKey, port_arr[size_t(index)].name));
    if (dev_ptr) {
      const int result = dev_ptr->save(port_key);
      if (result != 0) return result;
    }
  }
  key.set_key(port_key);
  return 0;
}

// The output entry is written only when the input entry succeeded. The devices come from the
// manager, so with no manager the entries hold names only.
int MidiDevSelectorInterface::save(basic::ConfKeyMulti& key) {
  const int result =
      write_port(key, kPortInKey, _in_port, _in_port_arr, _midi_mgr_ptr ? _midi_mgr_ptr->use_in_dev() : nullptr);
  if (result != 0) return result;
  return write_port(key, kPortOutKey, _out_port, _out_port_arr,
                    _midi_mgr_ptr ? _midi_mgr_ptr->use_out_dev() : nullptr);
}

// A missing or empty name leaves that direction's selection as it is. Any other name reselects,
// and a name that no current port has deselects.
int MidiDevSelectorInterface::read_port_names(const basic::ConfKeyMulti& key) {
  const std::string in_name = key.get_data_string(std::string(kPortInKey) + "/" + kNameKey);
  if (!in_name.empty()) {
    const int result = select_in_port_by_name(in_name);
    if (result != 0) return result;
  }
  const std::string out_name = key.get_data_string(std::string(kPortOutKey) + "/" + kNameKey);
  if (!out_name.empty()) return select_out_port_by_name(out_name);
  return 0;
}

// Device entries are loaded only after the names have reselected, so they go to the device of the
// stored port. This happens only when a port is selected, its child key exists and the manager
// holds a device.
int MidiDevSelectorInterface::load(basic::ConfKeyMulti& key) {
  int result = read_port_names(key);
  if (result != 0) return result;
  const int in_index = key.find_multi_index(kPortInKey, 0);
  MidiInInterface* in_ptr = _midi_mgr_ptr ? _midi_mgr_ptr->use_in_dev() : nullptr;
  if (_in_port >= 0 && in_index >= 0 && in_ptr) {
    result = in_ptr->load(static_cast<basic::ConfKeyMulti&>(key.use_key_at(in_index)));
    if (result != 0) return result;
  }
  const int out_index = key.find_multi_index(kPortOutKey, 0);
  MidiOutInterface* out_ptr = _midi_mgr_ptr ? _midi_mgr_ptr->use_out_dev() : nullptr;
  if (_out_port >= 0 && out_index >= 0 && out_ptr) {
    result = out_ptr->load(static_cast<basic::ConfKeyMulti&>(key.use_key_at(out_index)));
  }
  return result;
}

}  // namespace mppi
