// The parameter command road and the host's parameter entries.
#include "mppi/Vst2Plugin.h"

#include "sys/fnc_plugin.h"

namespace mppi {

bool Vst2Plugin::is_param_index(VstInt32 host_index) const {
  return _dsp_init_flag && host_index >= 0 && host_index < _dsp_ptr->get_nbr_param();
}

void Vst2Plugin::setParameter(VstInt32 index, float value) {
  try {
    if (is_param_index(index)) set_param(_param_reorder.to_internal(index), value, SOURCE_HOST);
  } catch (...) {
  }
}

float Vst2Plugin::getParameter(VstInt32 index) {
  try {
    if (!is_param_index(index)) return 0.0f;
    return _dsp_ptr->use_param(_param_reorder.to_internal(index)).get_nrm_val();
  } catch (...) {
    return 0.0f;
  }
}

bool Vst2Plugin::can_change_param(int index, int source) {
  return _priority_list.may_change(index, sys::get_time_s(), source);
}

bool Vst2Plugin::lock_param(int index, int source) { return _priority_list.claim(index, sys::get_time_s(), source); }

void Vst2Plugin::unlock_param(int index, int source) { _priority_list.release(index, source); }

bool Vst2Plugin::set_param(int index, float nrm, int source) {
  if (!_priority_list.claim(index, sys::get_time_s(), source)) return false;
  use_cur_program()[index] = nrm;
  NormalizedParamInterface& param = _dsp_ptr->use_param(index);
  param.apply_nrm_val(nrm);
  if (_gui_ptr) _gui_ptr->set_param_val(index, param.get_nrm_val(), source);
  return true;
}

bool Vst2Plugin::notify_host_param(int index, float nrm, int) {
  if (_dsp_ptr->get_info_num("hide_parameters") != 0.0 || _dsp_ptr->get_nbr_param() < 1) return true;
  // MIDI feedback of the value joins here with the MIDI road.
  const int host_index = _param_reorder.to_host(index);
  {
    std::lock_guard<std::mutex> lock(_gesture_mutex);
    if (index >= 0 && index < int(_gesture_free_arr.size()) && _gesture_free_arr[index]) {
      beginEdit(host_index);
      _gesture_free_arr[index] = false;
      _pending_gesture_list.push_back(index);
    }
  }
  if (_audio_master) _audio_master(&_effect, audioMasterAutomate, host_index, 0, nullptr, nrm);
  if (!_gui_ptr) updateDisplay();
  return true;
}

bool Vst2Plugin::set_param_and_notify(int index, float nrm, int source) {
  const bool ok_flag = set_param(index, nrm, source);
  if (ok_flag) notify_host_param(index, nrm, source);
  return ok_flag;
}

void Vst2Plugin::apply_program(const ProgramSlot& prog, int source, bool release_flag, bool notify_host_flag) {
  const double now = sys::get_time_s();
  const int nbr_val = std::min(prog.get_nbr_param(), _dsp_ptr->get_nbr_param());
  ProgramSlot& cur_prog = use_cur_program();
  if (&cur_prog != &prog) cur_prog = prog;
  fit_program(cur_prog);
  _dsp_ptr->set_prog_name(cur_prog.get_name());
  _dsp_ptr->load_prog(cur_prog);
  for (int index = 0; index < nbr_val; ++index) {
    if (!_priority_list.claim(index, now, source)) continue;
    const float nrm = _dsp_ptr->use_param(index).get_nrm_val();
    if (_gui_ptr) _gui_ptr->set_param_val(index, nrm, source);
    if (notify_host_flag && _audio_master) {
      _audio_master(&_effect, audioMasterAutomate, _param_reorder.to_host(index), 0, nullptr, nrm);
    }
    if (release_flag) _priority_list.release(index, source);
  }
  updateDisplay();
}

void Vst2Plugin::flush_gestures() {
  std::lock_guard<std::mutex> lock(_gesture_mutex);
  bool found_flag = true;
  while (found_flag) {
    found_flag = false;
    for (auto it = _pending_gesture_list.begin(); it != _pending_gesture_list.end(); ++it) {
      const int index = *it;
      if (!can_change_param(index, SOURCE_GESTURE_PROBE)) continue;
      _pending_gesture_list.erase(it);
      _gesture_free_arr[index] = true;
      endEdit(_param_reorder.to_host(index));
      found_flag = true;
      break;
    }
  }
}

}  // namespace mppi
