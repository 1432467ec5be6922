#include "mppi/ParamPriority.h"

namespace mppi {

bool ParamPriority::claim(double now, int source) {
  if (!may_change(now, source)) return false;
  _last_time = now;
  _last_source = source;
  return true;
}

}  // namespace mppi
