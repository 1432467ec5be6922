/*
 * Keeps the editor's auto-bind state. init gives each parameter control a MidiAutoBindListener,
 * and selecting that control makes its parameter the target. set_target, set_active and apply each
 * poll the MIDI manager for a finished binding and then hand the active flag and target over;
 * is_active() polls too. The MIDI manager is looked up through the host each time, and poll and
 * hand-over do nothing while there is none.
 */
#include "mppi/MidiAutoBindMgr.h"

#include "mppi/HostGuiInterface.h"
#include "mppi/ListenerBase.h"
#include "mppi/MetaControl.h"
#include "mppi/MidiMgr.h"
#include "pengui/ControlInterface.h"

namespace mppi {

void MidiAutoBindListener::init(MidiAutoBindMgr& mgr, ListenerBase& param_listener) {
  // Initialised again (a second build): off the old control first, so no
  // control carries it twice.
  if (pengui::ControlInterface* old_ptr = get_control()) old_ptr->remove_listener(this);
  _mgr_ptr = &mgr;
  _param_listener_ptr = &param_listener;
  // The index is copied here, so a later change in the listener's index is not seen.
  _param_index = param_listener.get_param_index();
  if (pengui::ControlInterface* control_ptr = param_listener.get_control()) control_ptr->push_back_listener(this);
}

void MidiAutoBindListener::on_selected() {
  if (_mgr_ptr) _mgr_ptr->set_target(_param_index);
}

int MidiAutoBindMgr::init(MetaControl* table_ptr, int nbr_entries, HostGuiInterface* host_ptr) {
  _host_ptr = host_ptr;
  // A null table or a negative count gives zero entries.
  if (nbr_entries < 0 || !table_ptr) nbr_entries = 0;
  if (nbr_entries != _count || !_listeners) {
    // The array is rebuilt only when the count changes, and it always has at least one slot. With
    // the same count, the existing listeners are reused and init moves each one off its old
    // control.
    _listeners.reset(new MidiAutoBindListener[size_t(nbr_entries > 0 ? nbr_entries : 1)]);
    _count = nbr_entries;
  }
  for (int i = 0; i < _count; ++i) {
    // An entry without a listener leaves its slot without a manager, so its on_selected does
    // nothing.
    if (ListenerBase* listener_ptr = table_ptr[i].get_listener()) _listeners[size_t(i)].init(*this, *listener_ptr);
  }
  _initialised = true;
  return 0;
}

MidiMgr* MidiAutoBindMgr::use_midi_mgr() const { return _host_ptr ? _host_ptr->use_midi_mgr() : nullptr; }

NormalizedParamInterface* MidiAutoBindMgr::get_target_param() const {
  // Guards against a stale target, for example index 5 after init shrank the table to 3 entries.
  if (_target_index < 0 || _target_index >= _count) return nullptr;
  ListenerBase* listener_ptr = _listeners[size_t(_target_index)].get_param_listener();
  return listener_ptr ? listener_ptr->get_param() : nullptr;
}

void MidiAutoBindMgr::poll() {
  MidiMgr* midi_ptr = use_midi_mgr();
  if (!midi_ptr) return;
  int param = -1;
  int code = 0;
  const bool reported = midi_ptr->get_last_autobind(param, code);
  // Only a report that arrives while active in mode 0 ends the activation; in mode 1 the report is
  // left and learning goes on.
  if (_active && reported && midi_ptr->use_autobind_settings().get_autobind_mode() == 0) {
    _active = false;
    midi_ptr->clear_last_autobind();
  }
}

void MidiAutoBindMgr::hand_over() {
  MidiMgr* midi_ptr = use_midi_mgr();
  if (!midi_ptr) return;
  // Clearing the report here means a later poll sees only bindings made after this hand-over.
  if (_active && midi_ptr->use_autobind_settings().get_autobind_mode() == 0) midi_ptr->clear_last_autobind();
  if (_active && _target_index >= 0) {
    midi_ptr->set_autobind_target(_target_index);
  } else {
    // When inactive or without a target, the manager's target is cleared.
    midi_ptr->clear_autobind_target();
  }
}

bool MidiAutoBindMgr::is_active() {
  poll();
  return _active;
}

void MidiAutoBindMgr::set_target(int index) {
  _target_index = index;
  poll();
  hand_over();
}

void MidiAutoBindMgr::set_active(bool flag) {
  _active = flag;
  poll();
  hand_over();
}

void MidiAutoBindMgr::apply() {
  poll();
  hand_over();
}

}  // namespace mppi
