#pragma once

#include <mutex>
#include <vector>

#include "mppi/BkgInterface.h"

namespace mppi {

// A list of background tasks (not owned) run in order. Tasks may be added
// and removed while the background thread runs the list.
class BkgContainer : public BkgInterface {
 public:
  void process() override;
  void add(BkgInterface* task_ptr);
  void remove_last();

 private:
  std::mutex _mutex;
  std::vector<BkgInterface*> _task_arr;
};

}  // namespace mppi
