// The background thread's task: a list of tasks (not owned) run in order.
// The list changes from the DSP's thread (its task is registered and taken
// off again) while the background thread runs it: both hold the lock, so a
// task that has been removed is not running any more when remove_last
// returns, and its owner may delete it.
#pragma once

#include <vector>

#include "mppi/BkgInterface.h"
#include "nuv/sys/Mutex.h"

namespace mppi {

class BkgContainer : public BkgInterface {
 public:
  // Runs every task's process in list order.
  void process() override;
  void add(BkgInterface* task_ptr);
  // Drops the last task, when there is one.
  void remove_last();
  int get_nbr_tasks();

 private:
  nuv::sys::Mutex _mutex;
  std::vector<BkgInterface*> _task_arr;
};

}  // namespace mppi
