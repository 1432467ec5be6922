// "Dist Gain": the drive into the distortion curve, 1 to 10, on a logarithmic
// scale (10^n).
#pragma once

#include "dsp/FilterParam.h"

class ParamDistoGain : public FilterParam {
 public:
  static constexpr double MIN_NAT = 1;
  static constexpr double MAX_NAT = 10;

  ParamDistoGain() : FilterParam("Dist Gain", "", 0, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
};
