/*
 * Runs a list of background tasks under one mutex. process holds the lock for a whole pass, so add
 * and remove_last wait until a running pass ends.
 */
#include "mppi/BkgContainer.h"

#include "nuv/sys/CritSec.h"

namespace mppi {

void BkgContainer::process() {
  nuv::sys::CritSec lock(_mutex);
  for (BkgInterface* task_ptr : _task_arr) task_ptr->process();
}

void BkgContainer::add(BkgInterface* task_ptr) {
  nuv::sys::CritSec lock(_mutex);
  _task_arr.push_back(task_ptr);
}

void BkgContainer::remove_last() {
  nuv::sys::CritSec lock(_mutex);
  if (!_task_arr.empty()) _task_arr.pop_back();
}

int BkgContainer::get_nbr_tasks() {
  nuv::sys::CritSec lock(_mutex);
  return static_cast<int>(_task_arr.size());
}

}  // namespace mppi
