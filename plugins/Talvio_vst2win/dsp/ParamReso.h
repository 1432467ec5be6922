// "Resonance": the Q of the main low-pass, 1 to 100, on a logarithmic scale
// (10^(2n)).
#pragma once

#include "dsp/FilterParam.h"

class ParamReso : public FilterParam {
 public:
  static constexpr double MIN_NAT = 1;
  static constexpr double MAX_NAT = 100;

  ParamReso() : FilterParam("Resonance", "", 0, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
};
