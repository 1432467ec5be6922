#include "mppi/BkgContainer.h"

namespace mppi {

void BkgContainer::process() {
  std::lock_guard<std::mutex> lock(_mutex);
  for (BkgInterface* task_ptr : _task_arr) task_ptr->process();
}

void BkgContainer::add(BkgInterface* task_ptr) {
  std::lock_guard<std::mutex> lock(_mutex);
  _task_arr.push_back(task_ptr);
}

void BkgContainer::remove_last() {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_task_arr.empty()) _task_arr.pop_back();
}

}  // namespace mppi
