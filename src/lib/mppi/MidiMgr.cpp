// The MIDI manager's devices, receiver forwarding, binding map, learning and
// feedback; its settings are in MidiMgr_settings.cpp.
#include "mppi/MidiMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mppi/DspInterface.h"
#include "mppi/MidiDevSelectorInterface.h"
#include "mppi/MidiInInterface.h"
#include "mppi/MidiOutInterface.h"
#include "nuv/sys/CritSec.h"

namespace mppi {

// entry_arr is kept sorted by code, with one entry per code (bind_in keeps both rules). Pairing
// the code with INT32_MIN therefore lands on its entry if there is one; otherwise the result is
// -1.
int MidiMgr::Table::find_param(int code) const {
  const auto it = std::lower_bound(entry_arr.begin(), entry_arr.end(), std::make_pair(code, INT32_MIN));
  return (it != entry_arr.end() && it->first == code) ? it->second : -1;
}

// Readers dereference the table without a null check, so the manager starts with an empty one.
// Each later table replaces it through publish_locked.
MidiMgr::MidiMgr() : _table_ptr(new Table) {}

// Only the current table is left to delete; publish_locked freed every earlier one.
MidiMgr::~MidiMgr() { delete _table_ptr.load(); }

// The selector is pointed back at this manager so that its selections install devices here. A null
// dsp_ptr leaves the maker name unset.
void MidiMgr::init(MidiReceiverInterface* receiver_ptr, DspInterface* dsp_ptr,
                   MidiDevSelectorInterface* dev_selector_ptr, PluginCmdInterface* plugin_cmd_ptr) {
  _receiver_ptr = receiver_ptr;
  _dsp_ptr = dsp_ptr;
  _dev_selector_ptr = dev_selector_ptr;
  _plugin_cmd_ptr = plugin_cmd_ptr;
  if (_dsp_ptr) _autobind_settings.set_maker_name(_dsp_ptr->get_info_str("manufacturer"));
  if (_dev_selector_ptr) _dev_selector_ptr->set_midi_mgr(this);
}

// Without a selector there is nothing to list, and it returns 0.
int MidiMgr::refresh_ports() { return _dev_selector_ptr ? _dev_selector_ptr->refresh() : 0; }

void MidiMgr::stop() {
  if (_autobind_settings.is_loaded()) _autobind_settings.unload();
}

void MidiMgr::load_autobind_settings(const std::string& product_name) { _autobind_settings.load(product_name); }

// The writer mutex orders this against other device changes and table publications. synchronize
// waits out readers that may still hold the old pointer, so the caller can close the old device
// once this returns.
void MidiMgr::set_in_dev(MidiInInterface* dev_ptr) {
  nuv::sys::CritSec lock(_writer_mutex);
  _in_dev_ptr.store(dev_ptr, std::memory_order_seq_cst);
  _epoch.synchronize();
}

void MidiMgr::set_out_dev(MidiOutInterface* dev_ptr) {
  nuv::sys::CritSec lock(_writer_mutex);
  _out_dev_ptr.store(dev_ptr, std::memory_order_seq_cst);
  _epoch.synchronize();
}

// The scope marks this block step as a reader for synchronize. Input runs before output, and an
// empty slot is skipped.
void MidiMgr::process_pre() {
  MidiReaderEpoch::Scope scope(_epoch);
  if (MidiInInterface* in_ptr = _in_dev_ptr.load(std::memory_order_seq_cst)) in_ptr->process_pre();
  if (MidiOutInterface* out_ptr = _out_dev_ptr.load(std::memory_order_seq_cst)) out_ptr->process_pre();
}

void MidiMgr::process_post() {
  MidiReaderEpoch::Scope scope(_epoch);
  if (MidiInInterface* in_ptr = _in_dev_ptr.load(std::memory_order_seq_cst)) in_ptr->process_post();
  if (MidiOutInterface* out_ptr = _out_dev_ptr.load(std::memory_order_seq_cst)) out_ptr->process_post();
}

// Every receiver call below goes only to the selected output device; with none it does nothing and
// returns 0. The call runs inside a reader scope, so the device cannot be closed under it.
template <typename Call>
int MidiMgr::forward(Call call) {
  MidiReaderEpoch::Scope scope(_epoch);
  MidiOutInterface* out_ptr = _out_dev_ptr.load(std::memory_order_seq_cst);
  return out_ptr ? call(static_cast<MidiReceiverInterface&>(*out_ptr)) : 0;
}

void MidiMgr::on_time_offset(int offset) {
  forward([&](MidiReceiverInterface& out) {
    out.on_time_offset(offset);
    return 0;
  });
}

int MidiMgr::on_note_on(int chn, int note, float pitch, float reserved, float velo, bool flag) {
  return forward([&](MidiReceiverInterface& out) { return out.on_note_on(chn, note, pitch, reserved, velo, flag); });
}

int MidiMgr::on_note_off(int chn, int note, float velo) {
  return forward([&](MidiReceiverInterface& out) { return out.on_note_off(chn, note, velo); });
}

int MidiMgr::on_poly_pressure(int chn, int note, float pressure) {
  return forward([&](MidiReceiverInterface& out) { return out.on_poly_pressure(chn, note, pressure); });
}

int MidiMgr::on_pitch_bend(int chn, float bend) {
  return forward([&](MidiReceiverInterface& out) { return out.on_pitch_bend(chn, bend); });
}

int MidiMgr::on_program_change(int chn, int prog_code) {
  return forward([&](MidiReceiverInterface& out) { return out.on_program_change(chn, prog_code); });
}

int MidiMgr::on_rpn(int chn, int number, int val) {
  return forward([&](MidiReceiverInterface& out) { return out.on_rpn(chn, number, val); });
}

int MidiMgr::on_nrpn(int chn, int number, int val) {
  return forward([&](MidiReceiverInterface& out) { return out.on_nrpn(chn, number, val); });
}

int MidiMgr::on_ctrl_change(int chn, int ctrl, int val) {
  return forward([&](MidiReceiverInterface& out) { return out.on_ctrl_change(chn, ctrl, val); });
}

int MidiMgr::on_channel_msg(int chn, int kind, int data_1, int data_2) {
  return forward([&](MidiReceiverInterface& out) { return out.on_channel_msg(chn, kind, data_1, data_2); });
}

int MidiMgr::on_single_msg(int status) {
  return forward([&](MidiReceiverInterface& out) { return out.on_single_msg(status); });
}

int MidiMgr::on_short_msg(int status, int data_1, int data_2) {
  return forward([&](MidiReceiverInterface& out) { return out.on_short_msg(status, data_1, data_2); });
}

int MidiMgr::on_sysex_msg(const uint8_t* data_ptr, int len) {
  return forward([&](MidiReceiverInterface& out) { return out.on_sysex_msg(data_ptr, len); });
}

int MidiMgr::on_raw_bytes(const uint8_t* data_ptr, int len) {
  return forward([&](MidiReceiverInterface& out) { return out.on_raw_bytes(data_ptr, len); });
}

// ---- Binding map ----

void MidiMgr::bind_in(std::vector<std::pair<int, int>>& entry_arr, int param, int code) {
  // A parameter keeps at most one code, so its old entries go first. A code keeps one parameter,
  // so an existing entry is taken over; otherwise a new one is inserted in order. Example:
  // {(5,1),(9,2)} with param 2 and code 5 drops (9,2), then overwrites (5,1), leaving {(5,2)};
  // parameter 1 loses its binding.
  entry_arr.erase(std::remove_if(entry_arr.begin(), entry_arr.end(),
                                 [param](const std::pair<int, int>& entry) { return entry.second == param; }),
                  entry_arr.end());
  const auto it = std::lower_bound(entry_arr.begin(), entry_arr.end(), std::make_pair(code, INT32_MIN));
  if (it != entry_arr.end() && it->first == code) {
    it->second = param;
  } else {
    entry_arr.insert(it, std::make_pair(code, param));
  }
}

// The caller holds _writer_mutex. The old table is deleted only after synchronize, because a
// reader may still be searching it.
void MidiMgr::publish_locked(Table* table_ptr) {
  const Table* old_ptr = _table_ptr.exchange(table_ptr, std::memory_order_seq_cst);
  _epoch.synchronize();
  delete old_ptr;
}

// map_ctrl records a learned binding in _learned without locking; this folds it into a copied
// table. The compare-exchange clears _learned only if it still holds the folded value, so a
// binding learned meanwhile is folded on the next pass rather than lost.
void MidiMgr::fold_learned_locked() {
  for (;;) {
    uint64_t learned = _learned.load(std::memory_order_seq_cst);
    if (learned == NO_BINDING) return;
    auto* table_ptr = new Table(*_table_ptr.load(std::memory_order_seq_cst));
    bind_in(table_ptr->entry_arr, unpack_param(learned), unpack_code(learned));
    publish_locked(table_ptr);
    // Learned again meanwhile: fold that one too.
    if (_learned.compare_exchange_strong(learned, NO_BINDING, std::memory_order_seq_cst)) return;
  }
}

// Copy-on-write: readers keep using the published table while the copy is changed. The pending
// learned binding is folded first, so the change applies on top of it and no later fold of that
// binding can overwrite the change.
void MidiMgr::change_table(const std::function<void(EntryArr&)>& change) {
  nuv::sys::CritSec lock(_writer_mutex);
  fold_learned_locked();
  auto* table_ptr = new Table(*_table_ptr.load(std::memory_order_seq_cst));
  change(table_ptr->entry_arr);
  publish_locked(table_ptr);
}

// Until it is folded, the learned binding overlays the table the way bind_in would: its code gives
// its parameter, and that parameter's old code gives -1. Example: table {(C1,P)} with learned
// (P,C2) makes C2 give P and C1 give -1.
int MidiMgr::lookup_code(int code) const {
  const uint64_t learned = _learned.load(std::memory_order_seq_cst);
  const Table* table_ptr = _table_ptr.load(std::memory_order_seq_cst);
  const int param = table_ptr->find_param(code);
  if (learned == NO_BINDING) return param;
  if (code == unpack_code(learned)) return unpack_param(learned);
  return param == unpack_param(learned) ? -1 : param;
}

// The same overlay, seen from the parameter side. The learned parameter reports its learned code,
// and a table entry whose code the learned binding has taken over is skipped. The scan is linear
// because the table is sorted by code, not by parameter.
bool MidiMgr::lookup_param(int param, int& code) const {
  const uint64_t learned = _learned.load(std::memory_order_seq_cst);
  const Table* table_ptr = _table_ptr.load(std::memory_order_seq_cst);
  if (learned != NO_BINDING && param == unpack_param(learned)) {
    code = unpack_code(learned);
    return true;
  }
  for (const std::pair<int, int>& entry : table_ptr->entry_arr) {
    if (entry.second != param) continue;
    if (learned != NO_BINDING && entry.first == unpack_code(learned)) continue;
    code = entry.first;
    return true;
  }
  return false;
}

void MidiMgr::bind(int param, int code) {
  change_table([&](std::vector<std::pair<int, int>>& entry_arr) { bind_in(entry_arr, param, code); });
}

// Plain controllers carry number 0 in their code, which is how process_ctrl raises them; RPN and
// NRPN keep their numbers.
void MidiMgr::bind_ctrl(int param, int kind, int number) {
  bind(param, (kind == KIND_RPN || kind == KIND_NRPN) ? make_code(kind, number) : make_code(kind, 0));
}

void MidiMgr::unbind_param(int param) {
  change_table([&](std::vector<std::pair<int, int>>& entry_arr) {
    entry_arr.erase(std::remove_if(entry_arr.begin(), entry_arr.end(),
                                   [param](const std::pair<int, int>& entry) { return entry.second == param; }),
                    entry_arr.end());
  });
}

bool MidiMgr::is_param_bound(int param) const {
  int code = 0;
  return find_param_binding(param, code);
}

bool MidiMgr::find_param_binding(int param, int& code) const {
  MidiReaderEpoch::Scope scope(_epoch);
  return lookup_param(param, code);
}

// Binds each DSP parameter p to NRPN p, for example parameter 3 to NRPN 3; with no DSP the table
// ends up empty. The pending learned binding is folded first and is then cleared along with the
// rest.
void MidiMgr::reset_bindings() {
  const int nbr_param = _dsp_ptr ? _dsp_ptr->get_nbr_param() : 0;
  change_table([&](std::vector<std::pair<int, int>>& entry_arr) {
    entry_arr.clear();
    for (int param = 0; param < nbr_param; ++param) entry_arr.emplace_back(make_code(KIND_NRPN, param), param);
  });
}

// Returns a copy for display: the pending learned binding is applied to it the way bind_in would,
// while the published table stays as it is.
std::vector<std::pair<int, int>> MidiMgr::get_bindings() const {
  MidiReaderEpoch::Scope scope(_epoch);
  const uint64_t learned = _learned.load(std::memory_order_seq_cst);
  std::vector<std::pair<int, int>> entry_arr = _table_ptr.load(std::memory_order_seq_cst)->entry_arr;
  if (learned != NO_BINDING) bind_in(entry_arr, unpack_param(learned), unpack_code(learned));
  return entry_arr;
}

// A plain controller's kind is its controller number, so the code for controller 7 reads "CC 7".
// The buffer is large enough for any int.
std::string MidiMgr::get_ctrl_caption(int code) {
  char text[32];
  const int kind = get_kind(code);
  if (kind == KIND_NRPN) {
    std::snprintf(text, sizeof(text), "NRPN %d", get_number(code));
  } else if (kind == KIND_RPN) {
    std::snprintf(text, sizeof(text), "RPN %d", get_number(code));
  } else {
    std::snprintf(text, sizeof(text), "CC %d", kind);
  }
  return text;
}

// While a learn target is set, every code seen becomes the pending binding for that target. It is
// stored without locking and folded later by writers; _last_learned keeps it for the editor. The
// value scales over 14 bits: 16383 gives 1.0 and 8192 about 0.50003.
void MidiMgr::map_ctrl(int code, int val, int& param, float& nrm) {
  MidiReaderEpoch::Scope scope(_epoch);
  int target = _learn_target.load(std::memory_order_acquire);
  if (target >= 0) {
    const uint64_t learned = pack(target, code);
    _learned.store(learned, std::memory_order_seq_cst);
    _last_learned.store(learned, std::memory_order_release);
    // Mode 0: one binding per request, unless the editor chose a new target meanwhile.
    if (_autobind_settings.get_autobind_mode() == 0) _learn_target.compare_exchange_strong(target, -1);
  }
  param = lookup_code(code);
  nrm = param < 0 ? -1.0f : float(double(val) * (1.0 / 16383));
  if (param < 0) param = -1;
}

// A negative param ends learning. Folding first turns the pending binding into a table entry
// before map_ctrl can overwrite _learned for the new target.
void MidiMgr::set_autobind_target(int param) {
  nuv::sys::CritSec lock(_writer_mutex);
  // The binding learned for the previous target stays.
  fold_learned_locked();
  _learn_target.store(param < 0 ? -1 : param, std::memory_order_release);
}

// Reports the value map_ctrl stored last, even after it was folded; returns false when that value
// carries a negative parameter.
bool MidiMgr::get_last_autobind(int& param, int& code) const {
  const uint64_t learned = _last_learned.load(std::memory_order_acquire);
  if (unpack_param(learned) < 0) return false;
  param = unpack_param(learned);
  code = unpack_code(learned);
  return true;
}

void MidiMgr::clear_last_autobind() { _last_learned.store(NO_BINDING, std::memory_order_release); }

// Sends the bound parameter's value through the output device in the form of its bound code, and
// returns -2 when the parameter has no binding.
int MidiMgr::send_feedback(int chn, int param, float nrm) {
  MidiReaderEpoch::Scope scope(_epoch);
  int code = 0;
  if (!lookup_param(param, code)) return -2;
  // Program values come from hosts' chunks: a value outside 0..1 (or not a
  // number) would make data bytes above 127.
  if (!(nrm >= 0.0f)) nrm = 0.0f;
  if (nrm > 1.0f) nrm = 1.0f;
  // Nearest integer, halves up.
  const float scaled = nrm * 16383.0f;
  // Example, with the default rounding mode: nrm 0.5 gives scaled 8191.5; doubled plus 0.5 is
  // 16383.5, which rounds to 16384 and halves to 8192. nrm 1 gives 32766.5, which rounds to the
  // even 32766 and halves to 16383.
  const int val = int(std::lrintf(scaled * 2.0f + 0.5f)) >> 1;
  const int kind = get_kind(code);
  const int number = get_number(code);
  int result = 0;
  if (kind == KIND_NRPN) {
    result = on_nrpn(chn, number, val);
  } else if (kind == KIND_RPN) {
    result = on_rpn(chn, number, val);
  } else if (kind >= 32) {
    result = on_channel_msg(chn, 11, kind, std::min(127, (val + 64) >> 7));
  } else {
    // Controllers below 32 split the 14-bit value: the high 7 bits go on the controller and the
    // low 7 bits belong to controller + 32, so val 8192 gives 64 and 0.
    result = on_channel_msg(chn, 11, kind, val >> 7);
    if (result != 0) result = on_channel_msg(chn, 11, kind + 32, val & 127);
  }
  return result != 0 ? 0 : -1;
}

}  // namespace mppi
