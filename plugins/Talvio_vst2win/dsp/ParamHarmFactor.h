// "Band Spacing": band k sits at (k + 1) times the cutoff times this factor,
// 1 to 5.
#pragma once

#include "dsp/FilterParam.h"

class ParamHarmFactor : public FilterParam {
 public:
  static constexpr double MIN_NAT = 1;
  static constexpr double MAX_NAT = 5;

  ParamHarmFactor() : FilterParam("Band Spacing", "", 0, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
};
