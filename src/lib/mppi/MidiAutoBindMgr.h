// The editor's side of MIDI auto-bind: the parameter whose control was
// selected last (the target), whether auto-bind is on, and their hand-over
// to the MIDI manager, which binds the next controller it receives to its
// target on the audio thread and leaves a report. In autobind mode 0 one
// binding ends the activation; the editor notices the report when it polls.
// The MIDI manager is fetched from the host at each use. GUI thread.
//
//   autobind.init(table, 8, host_ptr);   // a listener on every parameter control
//   autobind.set_active(true);           // "Auto-bind" chosen
//   // the user clicks Knob B: set_target(1); the next controller moves "Resonance"
//   autobind.is_active();                // false again after the binding, in mode 0
#pragma once

#include <memory>

#include "pengui/DefaultEventListener.h"

namespace mppi {

class HostGuiInterface;
class ListenerBase;
class MetaControl;
class MidiAutoBindMgr;
class MidiMgr;
class NormalizedParamInterface;

class MidiAutoBindListener : public pengui::DefaultEventListener {
 public:
  // Stores both and goes after the parameter listener on its control.
  void init(MidiAutoBindMgr& mgr, ListenerBase& param_listener);
  // The control's parameter becomes the target.
  void on_selected() override;
  ListenerBase* get_param_listener() const { return _param_listener_ptr; }

 private:
  MidiAutoBindMgr* _mgr_ptr = nullptr;
  ListenerBase* _param_listener_ptr = nullptr;
  int _param_index = -1;
};

class MidiAutoBindMgr {
 public:
  MidiAutoBindMgr() = default;
  MidiAutoBindMgr(const MidiAutoBindMgr&) = delete;
  MidiAutoBindMgr& operator=(const MidiAutoBindMgr&) = delete;
  virtual ~MidiAutoBindMgr() = default;

  // One listener per table entry (entries without a listener get none); 0.
  int init(MetaControl* table_ptr, int nbr_entries, HostGuiInterface* host_ptr);

  int get_target_index() const { return _target_index; }
  // The target's parameter, null without a target.
  NormalizedParamInterface* get_target_param() const;
  bool is_active();
  // A binding made since the last hand-over ends a mode-0 activation.
  void poll();
  void set_target(int index);
  void set_active(bool flag);
  void apply();
  bool is_initialised() const { return _initialised; }
  MidiMgr* use_midi_mgr() const;

 private:
  void hand_over();

  std::unique_ptr<MidiAutoBindListener[]> _listeners;
  int _count = 0;
  HostGuiInterface* _host_ptr = nullptr;
  int _target_index = -1;
  bool _initialised = false;
  bool _active = false;
};

}  // namespace mppi
