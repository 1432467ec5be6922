#include "dsp/ParamBandDelay.h"

#include <cmath>

double ParamBandDelay::conv_nrm_to_nat(float nrm) const {
  const double w = 2 * nrm - 1;
  return 50 * w * w * w;
}

// The cube root on each side of the centre; 0.5 is 0 ms exactly.
float ParamBandDelay::conv_nat_to_nrm(double nat) const {
  if (nat == 0) return 0.5f;
  if (nat > 0) return float((std::exp(std::log(nat * 0.02) / 3) + 1) * 0.5);
  return float(1 - (std::exp(std::log(-nat * 0.02) / 3) + 1) * 0.5);
}
