// The arbiter between the sources of parameter changes: one ParamPriority per
// internal parameter index. The plug-in object sizes it to the DSP's parameter
// count once, when it is built; from then on the host's threads, the editor,
// MIDI controllers on the audio thread and the background gesture task consult
// it concurrently, without a lock (see ParamPriority). Sources: 100 host
// automation, 125 a bound MIDI controller, 200 a program selected by the host,
// 1 the gesture task's probe, and the editor's own numbers for its controls.
// Times are seconds on the plug-in's clock (sys::get_time_s).
//
//   list.resize(dsp.get_nbr_param());
//   if (list.claim(index, sys::get_time_s(), 100)) { ...store the value... }
//   list.release(index, editor_code);   // at the end of an editor drag
#pragma once

#include <vector>

#include "mppi/ParamPriority.h"

namespace mppi {

class ParamPriorityList {
 public:
  virtual ~ParamPriorityList() = default;

  // Added entries are fresh (time 0, hold 0.5 s, free); surplus ones at the
  // end are dropped. Not while other threads use the list.
  void resize(int count);
  int size() const { return static_cast<int>(_entry_arr.size()); }

  // 0 <= index < size(); indices are not range-tested.
  bool may_change(int index, double now, int source) const { return _entry_arr[index].may_change(now, source); }
  bool claim(int index, double now, int source) { return _entry_arr[index].claim(now, source); }
  void release(int index, int source) { _entry_arr[index].release(source); }
  const ParamPriority& use_entry(int index) const { return _entry_arr[index]; }

  void reset_all();
  void set_hold_all(double hold);

 private:
  std::vector<ParamPriority> _entry_arr;
};

}  // namespace mppi
