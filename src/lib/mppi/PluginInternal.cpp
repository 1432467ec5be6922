/*
 * Keeps the DSP's parameters in a counted-pointer list, alongside plain lists of items, hooks and
 * kept pointers, until release_params empties them all. The parameter count grows with each
 * add_param and sets how many values store_param_values writes.
 */
#include "mppi/PluginInternal.h"

namespace mppi {

PluginInternal::PluginInternal() : _time_unit(TimeUnit::UNIT_MS, 120.0) {}

// Destruction releases everything too, so parameter references are dropped even when
// release_params was never called.
PluginInternal::~PluginInternal() { release_params(); }

void PluginInternal::add_param(ParamPtr param_ptr) {
  _param_arr.push_back(param_ptr);
  ++_nbr_param;
}

void PluginInternal::add_item(void* item_ptr) { _item_arr.push_back(item_ptr); }

void PluginInternal::add_hook(HookInterface* hook_ptr) { _hook_arr.push_back(hook_ptr); }

int PluginInternal::get_nbr_items() const { return static_cast<int>(_item_arr.size()); }

const void* PluginInternal::use_item(int index) const { return _item_arr[index]; }

void* PluginInternal::use_item(int index) { return _item_arr[index]; }

void PluginInternal::add_kept(void* obj_ptr) { _kept_arr.push_back(obj_ptr); }

TimeUnit& PluginInternal::use_time_unit() { return _time_unit; }

void PluginInternal::run_hooks() {
  for (HookInterface* hook_ptr : _hook_arr) hook_ptr->run_hook();
}

std::string PluginInternal::get_setting_path() const { return "Tarvel/" + get_info_str("plugin_name"); }

void PluginInternal::store_param_values(ProgramSlot& prog) {
  prog.set_nbr_param(_nbr_param);
  // The program is sized first, so every index below the count can be written; the count is that
  // of add_param calls, not the DSP's get_nbr_param.
  for (int index = 0; index < _nbr_param; ++index) prog[index] = _param_arr[index]->get_nrm_val();
}

void PluginInternal::release_params() {
  // The vector is moved out before it is cleared, so _param_arr is already empty while the counted
  // references are being released.
  std::vector<ParamPtr> param_arr;
  param_arr.swap(_param_arr);
  param_arr.clear();
  _item_arr.clear();
  _hook_arr.clear();
  _kept_arr.clear();
  _nbr_param = 0;
}

}  // namespace mppi
