// One ParamPriority per internal parameter index: the arbiter between host
// automation (100), bound MIDI controllers (125), program changes (200) and
// the editor's controls. Times are seconds from sys::get_time_s.
//
//   list.resize(8);
//   if (list.claim(3, sys::get_time_s(), 100)) { ...store the value... }
#pragma once

#include <cstddef>
#include <vector>

#include "mppi/ParamPriority.h"

namespace mppi {

class ParamPriorityList {
 public:
  virtual ~ParamPriorityList() = default;

  void resize(int count) { _entry_arr.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  int size() const { return static_cast<int>(_entry_arr.size()); }
  bool may_change(int index, double now, int source) const { return _entry_arr[index].may_change(now, source); }
  bool claim(int index, double now, int source) { return _entry_arr[index].claim(now, source); }
  void release(int index, int source) { _entry_arr[index].release(source); }
  void reset_all();
  void set_hold_all(double hold);

 private:
  std::vector<ParamPriority> _entry_arr;
};

}  // namespace mppi
