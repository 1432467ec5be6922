#include "mppi/TimeUnit.h"

namespace mppi {

const char* TimeUnit::get_unit_label() const {
  static const char* const label_arr[] = {"s", "beat", "ms"};
  return (_unit >= 0 && _unit <= 2) ? label_arr[_unit] : "";
}

double TimeUnit::conv_sec_to_unit(double sec) const {
  switch (_unit) {
    case UNIT_BEAT:
      return conv_sec_to_beat(sec);
    case UNIT_MS:
      return sec * 1000.0;
    default:
      return sec;
  }
}

}  // namespace mppi
