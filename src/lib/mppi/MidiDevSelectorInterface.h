// The MIDI port lists (one for inputs, one for outputs), the selected port of
// each, and the settings entries "port_in" and "port_out" (each with "name",
// the selected port's name or "none") inside the MIDI manager's key "midi".
// Selecting a port takes the current device from the MIDI manager and closes
// it, has the components give out the new one, opens it and hands it to the
// MIDI manager.
//
//   selector.refresh();                                  // list once
//   selector.start();
//   selector.select_default_ports(true, false);          // host's MIDI in
//   selector.select_out_port_by_name("VST MIDI Out interface");
#pragma once

#include <string>
#include <vector>

#include "basic/SettingClientInterface.h"

namespace mppi {

class MidiDevInterface;
class MidiInInterface;
class MidiMgr;
class MidiOutInterface;

class MidiDevSelectorInterface : public basic::SettingClientInterface {
 public:
  struct Port {
    std::string name;
  };

  ~MidiDevSelectorInterface() override = default;

  int save(basic::ConfKeyMulti& key) override;
  int load(basic::ConfKeyMulti& key) override;
  virtual int start() = 0;
  virtual int stop() = 0;
  virtual int notify_in_port() = 0;
  virtual int notify_out_port() = 0;
  virtual int list_in_ports() = 0;
  virtual int list_out_ports() = 0;
  virtual int open_in_port(int index, MidiInInterface*& dev_ptr) = 0;
  virtual int open_out_port(int index, MidiOutInterface*& dev_ptr) = 0;

  void set_midi_mgr(MidiMgr* midi_mgr_ptr) { _midi_mgr_ptr = midi_mgr_ptr; }
  MidiMgr* use_midi_mgr() const { return _midi_mgr_ptr; }

  // Lists the inputs, then (when that succeeded) the outputs.
  int refresh();
  int get_nbr_in_ports() const { return int(_in_port_arr.size()); }
  int get_nbr_out_ports() const { return int(_out_port_arr.size()); }
  const Port& use_in_port(int index) const { return _in_port_arr[size_t(index)]; }
  const Port& use_out_port(int index) const { return _out_port_arr[size_t(index)]; }
  void add_in_port(const Port& port) { _in_port_arr.push_back(port); }
  void add_out_port(const Port& port) { _out_port_arr.push_back(port); }
  // The selected indices, -1 when none (also after selecting an index that
  // no port has).
  int get_in_port() const { return _in_port; }
  int get_out_port() const { return _out_port; }

  // 0, or the failure of the step that stopped the selection. -1 selects none.
  int select_in_port(int index);
  int select_out_port(int index);
  // The first port of that name (letters A to Z without regard to case); a
  // name no port has deselects.
  int select_in_port_by_name(const std::string& name);
  int select_out_port_by_name(const std::string& name);
  int select_default_ports(bool first_in_flag, bool first_out_flag);
  // The "name" entries under "port_in" and "port_out" of the key.
  int read_port_names(const basic::ConfKeyMulti& key);

 protected:
  void clear_ports() {
    _in_port_arr.clear();
    _out_port_arr.clear();
  }

 private:
  int find_port(const std::vector<Port>& port_arr, const std::string& name) const;
  int write_port(basic::ConfKeyMulti& key, const char* key_name_ptr, int index, const std::vector<Port>& port_arr,
                 MidiDevInterface* dev_ptr);

  MidiMgr* _midi_mgr_ptr = nullptr;
  std::vector<Port> _in_port_arr;
  std::vector<Port> _out_port_arr;
  int _in_port = -1;
  int _out_port = -1;
};

}  // namespace mppi
