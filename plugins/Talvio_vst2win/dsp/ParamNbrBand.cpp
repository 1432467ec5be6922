/*
 * Spreads 1 to 16 bands over the normalised range in 15 equal steps, shown and typed as whole
 * numbers.
 */
#include "dsp/ParamNbrBand.h"

#include <cmath>
#include <cstdio>

#include "dsp/DspMath.h"

double ParamNbrBand::conv_nrm_to_nat(float nrm) const {
  const float steps = 15 * nrm;
  // nrm 0.5: 7.5 rounds up to 8, plus 1 gives 9 bands.
  return std::floor(steps + 0.5) + 1;
}

float ParamNbrBand::conv_nat_to_nrm(double nat) const { return float((nat - 1) * 0.06666666666666667); }

void ParamNbrBand::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  char txt[16];
  std::snprintf(txt, sizeof(txt), "%d", round_int(nat));
  txt[2] = '\0';
  copy_text(buf_ptr, txt, max_len, 3);
}

double ParamNbrBand::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return std::floor(FilterParam::conv_str_to_nat(txt_ptr, ok_ptr) + 0.5);
}
