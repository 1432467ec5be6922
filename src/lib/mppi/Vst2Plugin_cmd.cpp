// The parameter command road and the host's parameter entries.
#include <algorithm>
#include <cmath>

#include "mppi/MidiMgr.h"
#include "mppi/Vst2Plugin.h"
#include "nuv/sys/CritSec.h"
#include "sys/fnc_plugin.h"

namespace mppi {

bool Vst2Plugin::is_param_index(VstInt32 host_index) const {
  return _dsp_init_flag && host_index >= 0 && host_index < _dsp_ptr->get_nbr_param();
}

void Vst2Plugin::setParameter(VstInt32 index, float value) {
  // Values are not clamped, but one that is not a number at all would reach
  // the signal path and come back to the host: refused.
  if (!std::isfinite(value)) return;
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
  return is_internal_index(index) && _priority_list.may_change(index, sys::get_time_s(), source);
}

bool Vst2Plugin::lock_param(int index, int source) {
  return is_internal_index(index) && _priority_list.claim(index, sys::get_time_s(), source);
}

void Vst2Plugin::unlock_param(int index, int source) {
  if (!is_internal_index(index)) return;
  _priority_list.release(index, source);
  _let_go_arr[index].store(true, std::memory_order_relaxed);
}

bool Vst2Plugin::set_param(int index, float nrm, int source) {
  if (!is_internal_index(index) || !_dsp_init_flag) return false;
  if (!_priority_list.claim(index, sys::get_time_s(), source)) return false;
  NormalizedParamInterface& param = _dsp_ptr->use_param(index);
  param.apply_nrm_val(nrm);
  // Marked after the value, so that a fold that sees the mark sees the value.
  _param_changed_arr[index].store(true, std::memory_order_release);
  if (_gui_ptr) _gui_ptr->set_param_val(index, param.get_nrm_val(), source);
  return true;
}

bool Vst2Plugin::notify_host_param(int index, float nrm, int) {
  if (_dsp_ptr->get_info_num("hide_parameters") != 0.0 || _dsp_ptr->get_nbr_param() < 1) return true;
  if (!is_internal_index(index)) return true;
  if (_midi_mgr_ptr) _midi_mgr_ptr->send_feedback(0, index, nrm);
  open_gesture(index);
  if (_audio_master) _audio_master(&_effect, audioMasterAutomate, _param_reorder.to_host(index), 0, nullptr, nrm);
  if (!_gui_ptr) updateDisplay();
  return true;
}

void Vst2Plugin::open_gesture(int index) {
  bool end_first = false;
  {
    nuv::sys::CritSec lock(_gesture_mutex);
    if (index >= int(_gesture_free_arr.size())) return;
    if (!_gesture_free_arr[index]) {
      // Open: a change joins it while its holder keeps the parameter. One
      // that comes after the editor let go (a new press during the glide a
      // release left running, before the gesture task came) begins a gesture
      // of its own: the host hears the old one end first. Taken off the list
      // here, the old gesture is ended by this side only; not on it, the
      // task is ending it now and the change joins it as before.
      if (!_let_go_arr[index].load(std::memory_order_relaxed)) return;
      const auto it = std::find(_pending_gesture_list.begin(), _pending_gesture_list.end(), index);
      if (it == _pending_gesture_list.end()) return;
      _pending_gesture_list.erase(it);
      end_first = true;
    }
    _gesture_free_arr[index] = false;
    _let_go_arr[index].store(false, std::memory_order_relaxed);
  }
  if (end_first) endEdit(_param_reorder.to_host(index));
  // Pending only once the host heard the begin, so that its end cannot come first.
  beginEdit(_param_reorder.to_host(index));
  nuv::sys::CritSec lock(_gesture_mutex);
  _pending_gesture_list.push_back(index);
}

bool Vst2Plugin::set_param_and_notify(int index, float nrm, int source) {
  const bool ok_flag = set_param(index, nrm, source);
  if (ok_flag) notify_host_param(index, nrm, source);
  return ok_flag;
}

void Vst2Plugin::apply_program(const ProgramSlot& prog, int source, bool release_flag, bool notify_host_flag) {
  const double now = sys::get_time_s();
  int nbr_val = 0;
  {
    nuv::sys::CritSec lock(_program_mutex);
    nbr_val = load_program(prog);
  }
  announce_program(nbr_val, now, source, release_flag, notify_host_flag);
}

int Vst2Plugin::load_program(const ProgramSlot& prog) {
  const int nbr_val = std::min(prog.get_nbr_param(), _priority_list.size());
  ProgramSlot& cur_prog = use_cur_program();
  if (&cur_prog != &prog) {
    // Changes not folded yet belonged to the values being replaced.
    forget_param_changes();
    cur_prog = prog;
  }
  fit_program(cur_prog);
  _dsp_ptr->set_prog_name(cur_prog.get_name());
  _dsp_ptr->load_prog(cur_prog);
  return nbr_val;
}

void Vst2Plugin::announce_program(int nbr_val, double now, int source, bool release_flag, bool notify_host_flag) {
  // The values are read back from the parameters: a change another thread
  // made since the load is what the editor, the MIDI feedback and the host
  // must hear.
  for (int index = 0; index < nbr_val; ++index) {
    if (!_priority_list.claim(index, now, source)) continue;
    const float nrm = _dsp_ptr->use_param(index).get_nrm_val();
    if (_gui_ptr) _gui_ptr->set_param_val(index, nrm, source);
    if (_midi_mgr_ptr) _midi_mgr_ptr->send_feedback(0, index, nrm);
    if (notify_host_flag && _audio_master) {
      _audio_master(&_effect, audioMasterAutomate, _param_reorder.to_host(index), 0, nullptr, nrm);
    }
    if (release_flag) _priority_list.release(index, source);
  }
  updateDisplay();
}

void Vst2Plugin::fold_param_changes() {
  ProgramSlot& prog = use_cur_program();
  const int nbr_val = std::min(prog.get_nbr_param(), _priority_list.size());
  for (int index = 0; index < nbr_val; ++index) {
    if (_param_changed_arr[index].exchange(false, std::memory_order_acquire)) {
      prog[index] = _dsp_ptr->use_param(index).get_nrm_val();
    }
  }
}

void Vst2Plugin::forget_param_changes() {
  for (int index = 0; index < _priority_list.size(); ++index) {
    _param_changed_arr[index].store(false, std::memory_order_relaxed);
  }
}

int Vst2Plugin::take_free_gesture() {
  nuv::sys::CritSec lock(_gesture_mutex);
  for (auto it = _pending_gesture_list.begin(); it != _pending_gesture_list.end(); ++it) {
    const int index = *it;
    if (!can_change_param(index, SOURCE_GESTURE_PROBE)) continue;
    _pending_gesture_list.erase(it);
    return index;
  }
  return -1;
}

void Vst2Plugin::flush_gestures() {
  // Each end restarts the walk from the oldest entry.
  for (int index = take_free_gesture(); index >= 0; index = take_free_gesture()) {
    endEdit(_param_reorder.to_host(index));
    // Free again only now: a new gesture cannot begin before this one ended.
    nuv::sys::CritSec lock(_gesture_mutex);
    _gesture_free_arr[index] = true;
  }
}

void Vst2Plugin::end_gestures() {
  // Taken off the list as a whole: a background pass running meanwhile finds
  // none of them, so each end is sent by one side only.
  std::list<int32_t> open_list;
  {
    nuv::sys::CritSec lock(_gesture_mutex);
    open_list.swap(_pending_gesture_list);
  }
  for (int32_t index : open_list) {
    endEdit(_param_reorder.to_host(index));
    nuv::sys::CritSec lock(_gesture_mutex);
    _gesture_free_arr[index] = true;
  }
}

}  // namespace mppi
