/*
 * Q is 10^(2n), so nrm 0.5 gives 10; the inverse is log10 (Q) / 2.
 */
#include "dsp/ParamReso.h"

#include <cmath>
#include <numbers>

double ParamReso::conv_nrm_to_nat(float nrm) const {
  const float decades = 2 * nrm;
  return std::exp(decades * std::numbers::ln10);
}

float ParamReso::conv_nat_to_nrm(double nat) const { return float(std::log(nat) * 0.21714724095162588); }
