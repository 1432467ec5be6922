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
  report_gesture_val(index, nrm);
  if (!_gui_ptr) updateDisplay();
  return true;
}

void Vst2Plugin::report_gesture_val(int index, float nrm) {
  {
    nuv::sys::CritSec lock(_gesture_mutex);
    if (index >= int(_gesture_slot_arr.size())) return;
    GestureSlot& slot = _gesture_slot_arr[index];
    slot.nrm = nrm;
    slot.val_flag = true;
    // A report after the editor let the parameter go (a new press during the
    // glide a release left running, before the gesture task came) belongs to
    // a gesture of its own: the host hears the old one end first.
    if (slot.open_flag && !slot.end_flag && _let_go_arr[index].exchange(false, std::memory_order_relaxed)) {
      slot.end_flag = true;
    }
    if (slot.busy_flag) return;
    slot.busy_flag = true;
  }
  drain_gesture(index);
}

void Vst2Plugin::drain_gesture(int index) {
  const VstInt32 host_index = _param_reorder.to_host(index);
  for (;;) {
    bool end_flag = false;
    bool begin_flag = false;
    float nrm = 0.0f;
    {
      nuv::sys::CritSec lock(_gesture_mutex);
      GestureSlot& slot = _gesture_slot_arr[index];
      if (slot.end_flag) {
        end_flag = true;
        slot.end_flag = false;
        slot.open_flag = false;
        _pending_gesture_list.remove(index);
      } else if (slot.val_flag) {
        nrm = slot.nrm;
        slot.val_flag = false;
        if (!slot.open_flag) {
          begin_flag = true;
          slot.open_flag = true;
          _let_go_arr[index].store(false, std::memory_order_relaxed);
          _pending_gesture_list.push_back(index);
        }
      } else {
        slot.busy_flag = false;
        return;
      }
    }
    if (end_flag) {
      endEdit(host_index);
      continue;
    }
    if (begin_flag) beginEdit(host_index);
    if (_audio_master) _audio_master(&_effect, audioMasterAutomate, host_index, 0, nullptr, nrm);
  }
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
    GestureSlot& slot = _gesture_slot_arr[index];
    // A busy slot's thread is talking to the host about this gesture: its
    // end waits for the next pass.
    if (slot.busy_flag || !can_change_param(index, SOURCE_GESTURE_PROBE)) continue;
    _pending_gesture_list.erase(it);
    slot.busy_flag = true;
    slot.end_flag = true;
    return index;
  }
  return -1;
}

void Vst2Plugin::flush_gestures() {
  // Each end restarts the walk from the oldest entry.
  for (int index = take_free_gesture(); index >= 0; index = take_free_gesture()) drain_gesture(index);
}

void Vst2Plugin::end_gestures() {
  // Every open gesture is due to end; those whose slot is busy are ended by
  // the busy thread before it lets go, so each end is sent by one side only.
  std::vector<int32_t> idle_arr;
  {
    nuv::sys::CritSec lock(_gesture_mutex);
    idle_arr.reserve(_pending_gesture_list.size());
    for (int32_t index : _pending_gesture_list) {
      GestureSlot& slot = _gesture_slot_arr[index];
      slot.end_flag = true;
      if (slot.busy_flag) continue;
      slot.busy_flag = true;
      idle_arr.push_back(index);
    }
  }
  for (int32_t index : idle_arr) drain_gesture(index);
}

}  // namespace mppi
