// Small numeric helpers shared by the GUI framework and the drawing layers.
#pragma once

#include <climits>
#include <cmath>

namespace nuv::math {

// floor(x + 0.5): halves go up, also below zero (-2.5 gives -2). NaN gives 0
// and values past the int range give its nearest end, so no caller meets an
// undefined conversion.
inline int round_int(double x) {
  const double r = std::floor(x + 0.5);
  if (!(r == r)) return 0;
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // namespace nuv::math
