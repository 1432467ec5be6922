// "Tone": the balance between the main low-pass branch (0) and the band bank
// (1).
#pragma once

#include "dsp/FilterParam.h"

class ParamHarmBalance : public FilterParam {
 public:
  static constexpr double MIN_NAT = 0;
  static constexpr double MAX_NAT = 1;

  ParamHarmBalance() : FilterParam("Tone", "", 0, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
};
