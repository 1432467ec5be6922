// The MIDI manager's settings: the key "midi" with "control_map" (one entry
// "id_<parameter>" = "cc_<n>", "rpn_<n>" or "nrpn_<n>" per binding, commented
// with the parameter's name) and the selected ports.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "basic/fnc.h"
#include "mppi/DspInterface.h"
#include "mppi/MidiDevSelectorInterface.h"
#include "mppi/MidiMgr.h"
#include "nuv/sys/CritSec.h"

namespace mppi {

namespace {

// Key names and value prefixes. Each length constant must equal the length of its prefix string,
// because read_number starts reading that many characters in.
constexpr const char* kMidiKey = "midi";
constexpr const char* kControlMapKey = "control_map";
constexpr const char* kIdPrefix = "id_";
constexpr const char* kCcPrefix = "cc_";
constexpr const char* kRpnPrefix = "rpn_";
constexpr const char* kNrpnPrefix = "nrpn_";
constexpr int kIdPrefixLen = 3;
constexpr int kCcPrefixLen = 3;
constexpr int kRpnPrefixLen = 4;
constexpr int kNrpnPrefixLen = 5;
// Longest parameter name kept as a key comment; the buffer adds one byte for the terminator.
constexpr int kMaxParamNameLen = 128;

// A decimal number as strtol reads it after a prefix (white space and a sign
// allowed) that is >= 0; -1 when none was read.
long read_number(const std::string& text, int prefix_len) {
  const char* start_ptr = text.c_str() + prefix_len;
  char* end_ptr = nullptr;
  const long val = std::strtol(start_ptr, &end_ptr, 10);
  // An unmoved end_ptr means no digits, as in "cc_x"; both that and a negative value such as
  // "cc_-3" give -1. An out-of-range number comes back clamped by strtol to LONG_MAX.
  if (end_ptr == start_ptr || val < 0) return -1;
  return val;
}

bool has_prefix(const std::string& text, const char* prefix_ptr) {
  // True only when find_nocase reports the prefix at position 0 of the text.
  return basic::find_nocase(prefix_ptr, text.c_str()) == 0;
}

// The code of a value "cc_<n>", "rpn_<n>" or "nrpn_<n>", or false.
bool parse_code(const std::string& text, int& code) {
  long number = -1;
  uint32_t kind_bits = 0;
  if (has_prefix(text, kCcPrefix)) {
    number = read_number(text, kCcPrefixLen);
    // A plain controller keeps its number in the kind field, so "cc_74" gives 74 << 16 = 4849664
    // with a number part of 0.
    code = int(uint32_t(number) << 16);
    return number >= 0;
  }
  if (has_prefix(text, kRpnPrefix)) {
    number = read_number(text, kRpnPrefixLen);
    kind_bits = uint32_t(MidiMgr::KIND_RPN) << 16;
  } else if (has_prefix(text, kNrpnPrefix)) {
    number = read_number(text, kNrpnPrefixLen);
    kind_bits = uint32_t(MidiMgr::KIND_NRPN) << 16;
  }
  // A text that matches no prefix leaves number at -1 and is rejected here.
  if (number < 0) return false;
  // For example, "nrpn_300" gives (99 << 16) + 300 = 6488364.
  code = int(kind_bits + uint32_t(number));
  return true;
}

}  // namespace

int MidiMgr::save(basic::ConfKeyMulti& section) {
  basic::ConfKeyMulti midi_key(kMidiKey);
  // Both the map and the ports are written into midi_key before either result is checked. The key
  // reaches the section only when both succeed.
  const int map_result = write_control_map(midi_key);
  const int port_result = _dev_selector_ptr ? _dev_selector_ptr->save(midi_key) : 0;
  if (map_result != 0) return map_result;
  if (port_result != 0) return port_result;
  section.set_key(midi_key);
  return 0;
}

int MidiMgr::load(basic::ConfKeyMulti& section) {
  const int index = section.find_multi_index(kMidiKey, 0);
  // Without a "midi" key, the bindings and the ports are left as they are and the load counts as a
  // success.
  if (index < 0) return 0;
  basic::ConfKeyMulti& midi_key = static_cast<basic::ConfKeyMulti&>(section.use_key_at(index));
  const int result = read_control_map(midi_key);
  // Ports are loaded only after the control map was read without error.
  if (result != 0 || !_dev_selector_ptr) return result;
  return _dev_selector_ptr->load(midi_key);
}

int MidiMgr::write_control_map(basic::ConfKeyMulti& midi_key) {
  basic::ConfKeyMulti map_key(kControlMapKey);
  map_key.set_comment(std::string("Bind param with ") + kCcPrefix + ", " + kRpnPrefix + " or " + kNrpnPrefix +
                      " as prefix + CC/(N)RPN #.");
  std::vector<std::tuple<int, int, int>> binding_arr;  // parameter, kind, number
  {
    nuv::sys::CritSec lock(_writer_mutex);
    // Folding the learned binding in first, under the writer lock, makes a binding learned on the
    // audio thread part of what is saved.
    fold_learned_locked();
    for (const std::pair<int, int>& entry : _table_ptr.load(std::memory_order_seq_cst)->entry_arr) {
      binding_arr.emplace_back(entry.second, get_kind(entry.first), get_number(entry.first));
    }
  }
  // Sorting is by parameter only, and the sort is stable, so several codes of one parameter keep
  // the table's code order.
  std::stable_sort(binding_arr.begin(), binding_arr.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  const int nbr_param = _dsp_ptr ? _dsp_ptr->get_nbr_param() : 0;
  for (const auto& [param, kind, number] : binding_arr) {
    std::string text;
    if (kind == KIND_NRPN) {
      text = kNrpnPrefix + std::to_string(number);
    } else if (kind == KIND_RPN) {
      text = kRpnPrefix + std::to_string(number);
    } else {
      // Controllers are written by kind: code 4849664 becomes "cc_74", while (99 << 16) + 300
      // becomes "nrpn_300".
      text = kCcPrefix + std::to_string(kind);
    }
    basic::ConfKeyData key(kIdPrefix + std::to_string(param), text);
    // A name comment is added only for a parameter the DSP has. With no DSP, nbr_param is 0 and no
    // entry gets a comment.
    if (param >= 0 && param < nbr_param) {
      char name[kMaxParamNameLen + 1] = {};
      _dsp_ptr->use_param(param).get_name(name, kMaxParamNameLen + 1);
      key.set_comment(name);
    }
    map_key.set_key(key);
  }
  midi_key.set_key(map_key);
  return 0;
}

int MidiMgr::read_control_map(const basic::ConfKeyMulti& midi_key) {
  const int index = midi_key.find_multi_index(kControlMapKey, 0);
  // With no "control_map" key, the current bindings stay untouched.
  if (index < 0) return 0;
  const auto& map_key = static_cast<const basic::ConfKeyMulti&>(midi_key.use_key_at(index));
  std::vector<std::pair<int, int>> binding_arr;  // parameter, code
  for (int child = 0; child < map_key.get_nbr_keys(); ++child) {
    const auto* data_ptr = dynamic_cast<const basic::ConfKeyData*>(&map_key.use_key_at(child));
    if (!data_ptr) continue;
    const auto* text_ptr = dynamic_cast<const basic::ConfKeyContentString*>(&data_ptr->use_content());
    if (!text_ptr) continue;
    const std::string& name = data_ptr->use_name();
    if (!has_prefix(name, kIdPrefix)) continue;
    const long param = read_number(name, kIdPrefixLen);
    // Skips entries whose name is not "id_" followed by a number in 0..INT_MAX.
    if (param < 0 || param > INT_MAX) continue;
    int code = 0;
    if (!parse_code(text_ptr->use_string(), code)) continue;
    binding_arr.emplace_back(int(param), code);
  }
  // With no usable entries, the table is not replaced at all.
  if (binding_arr.empty()) return 0;
  // All entries go through bind_in in file order inside one change_table, so the table is replaced
  // once and on top of the current bindings.
  change_table([&](std::vector<std::pair<int, int>>& entry_arr) {
    for (const std::pair<int, int>& binding : binding_arr) bind_in(entry_arr, binding.first, binding.second);
  });
  return 0;
}

}  // namespace mppi
