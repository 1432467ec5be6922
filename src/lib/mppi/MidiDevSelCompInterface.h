// One source of MIDI ports for the device selection: it contributes a
// contiguous run of ports to each list (its first port and its count are set
// by the dispatcher while listing) and gives out the device behind each of
// its ports.
#pragma once

namespace mppi {

class MidiDevSelDispatcher;
class MidiInInterface;
class MidiOutInterface;

class MidiDevSelCompInterface {
 public:
  virtual ~MidiDevSelCompInterface() = default;

  virtual int start() = 0;
  virtual int stop() = 0;
  virtual int notify_in_port(int index) = 0;
  virtual int notify_out_port(int index) = 0;
  // Append this component's ports to the dispatcher's lists; 0 or a failure.
  virtual int list_in_ports() = 0;
  virtual int list_out_ports() = 0;
  // The device of one of its ports (null when it has none); 0 or a failure.
  virtual int open_in_port(int index, MidiInInterface*& dev_ptr) = 0;
  virtual int open_out_port(int index, MidiOutInterface*& dev_ptr) = 0;
  // Another component's port was chosen.
  virtual int release_in_port() = 0;
  virtual int release_out_port() = 0;

  void set_dispatcher(MidiDevSelDispatcher* dispatcher_ptr) { _dispatcher_ptr = dispatcher_ptr; }
  MidiDevSelDispatcher* use_dispatcher() const { return _dispatcher_ptr; }
  int get_in_base() const { return _in_base; }
  int get_in_count() const { return _in_count; }
  int get_out_base() const { return _out_base; }
  int get_out_count() const { return _out_count; }
  void set_in_range(int base, int count) {
    _in_base = base;
    _in_count = count;
  }
  void set_out_range(int base, int count) {
    _out_base = base;
    _out_count = count;
  }
  bool has_in_port(int index) const { return index >= _in_base && _in_base >= 0 && index < _in_base + _in_count; }
  bool has_out_port(int index) const {
    return index >= _out_base && _out_base >= 0 && index < _out_base + _out_count;
  }

 private:
  MidiDevSelDispatcher* _dispatcher_ptr = nullptr;
  int _in_base = -1;
  int _in_count = 0;
  int _out_base = -1;
  int _out_count = 0;
};

}  // namespace mppi
