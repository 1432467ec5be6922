#include "mppi/ParamPriorityList.h"

namespace mppi {

void ParamPriorityList::reset_all() {
  for (ParamPriority& entry : _entry_arr) entry.reset();
}

void ParamPriorityList::set_hold_all(double hold) {
  for (ParamPriority& entry : _entry_arr) entry.set_hold(hold);
}

}  // namespace mppi
