/*
 * Sizes the list of priority entries and frees or re-times every entry at once.
 */
#include "mppi/ParamPriorityList.h"

#include <cstddef>

namespace mppi {

// A negative count empties the list.
void ParamPriorityList::resize(int count) { _entry_arr.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void ParamPriorityList::reset_all() {
  for (ParamPriority& entry : _entry_arr) entry.reset();
}

void ParamPriorityList::set_hold_all(double hold) {
  for (ParamPriority& entry : _entry_arr) entry.set_hold(hold);
}

}  // namespace mppi
