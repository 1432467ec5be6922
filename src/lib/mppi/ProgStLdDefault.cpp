/*
 * Blends two programs into out, sized like the target b: only automatable parameters the DSP has
 * are written; ones of non-zero type and any missing from a copy b, and b's extra data is copied
 * whole.
 */
#include "mppi/ProgStLdDefault.h"

#include <algorithm>

#include "mppi/DspInterface.h"
#include "mppi/NormalizedParamInterface.h"
#include "mppi/ProgramSlot.h"

namespace mppi {

void ProgStLdDefault::blend(ProgramSlot& out, const ProgramSlot& a, const ProgramSlot& b, double t) {
  const int nbr_val = b.get_nbr_param();
  out.set_nbr_param(nbr_val);
  DspInterface* dsp_ptr = get_dsp();
  const int nbr_param = dsp_ptr ? dsp_ptr->get_nbr_param() : 0;
  for (int i = 0; i < nbr_val && i < nbr_param; ++i) {
    NormalizedParamInterface& param = dsp_ptr->use_param(i);
    if (!param.is_automatable()) continue;
    if (param.get_type() != 0 || i >= a.get_nbr_param()) {
      out[i] = b[i];
    } else {
      // Example: 0.2 to 0.6 at t = 0.25 gives 0.3.
      out[i] = float(double(a[i]) + (double(b[i]) - double(a[i])) * t);
    }
  }
  out.set_extra_size(b.get_extra_size());
  if (b.get_extra_size() > 0) std::copy(b.use_extra_data(), b.use_extra_data() + b.get_extra_size(), out.use_extra_data());
}

}  // namespace mppi
