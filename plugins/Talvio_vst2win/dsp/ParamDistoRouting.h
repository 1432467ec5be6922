// "Dist Routing": 0 "Pre" (the distortion on the main branch only) or 1
// "Post" (on the sum of bank and main branch).
#pragma once

#include "dsp/FilterParam.h"

class ParamDistoRouting : public FilterParam {
 public:
  static constexpr double MIN_NAT = 0;
  static constexpr double MAX_NAT = 1;

  ParamDistoRouting() : FilterParam("Dist Routing", "", 1, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;
};
