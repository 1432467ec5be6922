// Ties the plug-in's MIDI together: the DSP and its receiver, the command
// road, the device selection with the selected input and output, the binding
// map from controller codes to parameters, learning ("Auto-bind"), controller
// feedback, the binding options and the settings key "midi".
//
// Controller code: (kind << 16) + number; kind is the controller number of a
// plain controller (number 0), 101 for an RPN, 99 for an NRPN (number 0 to
// 16383). A parameter is bound to at most one code, a code to one parameter.
//
// Threads. The audio thread maps controllers (map_ctrl, with learning) and
// runs the devices' block steps; feedback runs on the thread of a parameter
// change; the editor, the set-up and the settings change bindings and
// devices. The audio side never waits:
//   - the binding map is an immutable table, replaced whole by the writers
//     (serialised by a lock that only they take) and freed once no reader
//     can see it (MidiReaderEpoch);
//   - a binding learned on the audio thread is kept beside the table as one
//     atomic word until a writer folds it in; lookups see the two together;
//   - the selected devices are atomic pointers, released the same way.
//
//   mgr.init(&dsp_receiver, &dsp, &dev_selector, &plugin_cmd);
//   mgr.reset_bindings();                      // parameter i <- NRPN i
//   mgr.bind_ctrl(3, 74, 0);                   // parameter 3 <- CC 74
//   mgr.set_autobind_target(2);                // the next controller binds 2
//   mgr.send_feedback(0, 3, 0.5f);             // CC 74 = 64 to the output
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "basic/SettingClientInterface.h"
#include "mppi/MidiAutoBindSettings.h"
#include "mppi/MidiReaderEpoch.h"
#include "mppi/MidiReceiverInterface.h"
#include "nuv/sys/Mutex.h"

namespace basic {
class ConfKeyMulti;
}

namespace mppi {

class DspInterface;
class MidiDevSelectorInterface;
class MidiInInterface;
class MidiOutInterface;
class PluginCmdInterface;

class MidiMgr : public MidiReceiverInterface, public basic::SettingClientInterface {
 public:
  // Source priority of a parameter change from a bound controller.
  static constexpr int SOURCE_MIDI = 125;
  static constexpr int KIND_RPN = 101;
  static constexpr int KIND_NRPN = 99;

  MidiMgr();
  ~MidiMgr() override;
  MidiMgr(const MidiMgr&) = delete;
  MidiMgr& operator=(const MidiMgr&) = delete;

  static int make_code(int kind, int number) { return (kind << 16) + number; }
  static int get_kind(int code) { return code >> 16; }
  static int get_number(int code) { return code & 0x3FFF; }

  // Set-up.
  void init(MidiReceiverInterface* receiver_ptr, DspInterface* dsp_ptr, MidiDevSelectorInterface* dev_selector_ptr,
            PluginCmdInterface* plugin_cmd_ptr);
  int refresh_ports();
  void start() {}
  void stop();
  void load_autobind_settings(const std::string& product_name);

  DspInterface* use_dsp() const { return _dsp_ptr; }
  MidiReceiverInterface* use_receiver() const { return _receiver_ptr; }
  MidiDevSelectorInterface* use_dev_selector() const { return _dev_selector_ptr; }
  PluginCmdInterface* use_plugin_cmd() const { return _plugin_cmd_ptr; }
  MidiAutoBindSettings& use_autobind_settings() { return _autobind_settings; }
  const MidiAutoBindSettings& use_autobind_settings() const { return _autobind_settings; }

  // The selected devices; only the device selection sets them. Once a setter
  // returns, the block steps no longer use the device it replaced.
  MidiInInterface* use_in_dev() const { return _in_dev_ptr.load(std::memory_order_acquire); }
  void set_in_dev(MidiInInterface* dev_ptr);
  MidiOutInterface* use_out_dev() const { return _out_dev_ptr.load(std::memory_order_acquire); }
  void set_out_dev(MidiOutInterface* dev_ptr);

  // Audio thread: the selected input's, then the selected output's step.
  void process_pre();
  void process_post();

  // Every receiver call goes to the selected output; 0 without one.
  void on_time_offset(int offset) override;
  int on_note_on(int chn, int note, float pitch, float reserved, float velo, bool flag) override;
  int on_note_off(int chn, int note, float velo) override;
  int on_poly_pressure(int chn, int note, float pressure) override;
  int on_pitch_bend(int chn, float bend) override;
  int on_program_change(int chn, int prog_code) override;
  int on_rpn(int chn, int number, int val) override;
  int on_nrpn(int chn, int number, int val) override;
  int on_ctrl_change(int chn, int ctrl, int val) override;
  int on_channel_msg(int chn, int kind, int data_1, int data_2) override;
  int on_single_msg(int status) override;
  int on_short_msg(int status, int data_1, int data_2) override;
  int on_sysex_msg(const uint8_t* data_ptr, int len) override;
  int on_raw_bytes(const uint8_t* data_ptr, int len) override;

  // Binding (editor, set-up and settings threads).
  void bind(int param, int code);
  // (kind << 16) + number for RPNs and NRPNs, kind << 16 for a controller.
  void bind_ctrl(int param, int kind, int number);
  void unbind_param(int param);
  bool is_param_bound(int param) const;
  // The first binding of the parameter in code order.
  bool find_param_binding(int param, int& code) const;
  // Parameter i <- NRPN i, for every parameter of the DSP.
  void reset_bindings();
  // The bindings in code order, as (code, parameter).
  std::vector<std::pair<int, int>> get_bindings() const;
  static std::string get_ctrl_caption(int code);

  // Audio thread: learning first, then the lookup. Unbound: parameter -1,
  // value -1; bound: the value scaled from 14 bits to 0..1.
  void map_ctrl(int code, int val, int& param, float& nrm);

  // Learning ("Auto-bind").
  void set_autobind_target(int param);
  void clear_autobind_target() { set_autobind_target(-1); }
  int get_autobind_target() const { return _learn_target.load(std::memory_order_acquire); }
  bool get_last_autobind(int& param, int& code) const;
  void clear_last_autobind();

  // The bound controller's value to the output; 0 when sent, -1 when the
  // output refused, -2 when the parameter is not bound.
  int send_feedback(int chn, int param, float nrm);

  // The key "midi" of the settings section: "control_map", then the ports.
  int save(basic::ConfKeyMulti& section) override;
  int load(basic::ConfKeyMulti& section) override;

 private:
  // An immutable map from code to parameter, sorted by code.
  struct Table {
    std::vector<std::pair<int, int>> entry_arr;
    int find_param(int code) const;
  };
  static constexpr uint64_t NO_BINDING = ~uint64_t(0);
  static uint64_t pack(int param, int code) { return (uint64_t(uint32_t(param)) << 32) | uint32_t(code); }
  static int unpack_param(uint64_t word) { return int(int32_t(word >> 32)); }
  static int unpack_code(uint64_t word) { return int(int32_t(uint32_t(word))); }
  static void bind_in(std::vector<std::pair<int, int>>& entry_arr, int param, int code);

  // Readers, inside a reader scope: the table with the learned binding on top.
  int lookup_code(int code) const;
  bool lookup_param(int param, int& code) const;
  // Writers, under the writer lock.
  void fold_learned_locked();
  void publish_locked(Table* table_ptr);
  using EntryArr = std::vector<std::pair<int, int>>;
  void change_table(const std::function<void(EntryArr&)>& change);

  // A receiver call on the selected output, inside a reader scope.
  template <typename Call>
  int forward(Call call);

  int write_control_map(basic::ConfKeyMulti& midi_key);
  int read_control_map(const basic::ConfKeyMulti& midi_key);

  std::atomic<const Table*> _table_ptr;
  DspInterface* _dsp_ptr = nullptr;
  MidiReceiverInterface* _receiver_ptr = nullptr;
  std::atomic<MidiOutInterface*> _out_dev_ptr{nullptr};
  std::atomic<MidiInInterface*> _in_dev_ptr{nullptr};
  MidiDevSelectorInterface* _dev_selector_ptr = nullptr;
  PluginCmdInterface* _plugin_cmd_ptr = nullptr;
  MidiAutoBindSettings _autobind_settings;
  std::atomic<int> _learn_target{-1};
  std::atomic<uint64_t> _last_learned{NO_BINDING};
  // Learned on the audio thread, not yet folded into the table.
  std::atomic<uint64_t> _learned{NO_BINDING};
  mutable MidiReaderEpoch _epoch;
  nuv::sys::Mutex _writer_mutex;
};

}  // namespace mppi
