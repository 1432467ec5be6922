// "Evolution": the delay step between the taps of neighbouring bands, -50 to
// 50 ms, cubic about 0; negative values delay the lowest band most.
#pragma once

#include "dsp/FilterParam.h"

class ParamBandDelay : public FilterParam {
 public:
  static constexpr double MIN_NAT = -50;
  static constexpr double MAX_NAT = 50;

  ParamBandDelay() : FilterParam("Evolution", "ms", 0, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
};
