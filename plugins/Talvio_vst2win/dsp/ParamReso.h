// "Resonance": the Q of the main low-pass, 1 to 100, on a logarithmic scale (10^(2n)).
#pragma once

#include "mppi/NormalizedParamInterface.h"

class ParamReso : public mppi::NormalizedParamInterface {
 public:
  // The natural range
  static constexpr double MIN_NAT = 1;
  static constexpr double MAX_NAT = 100;

  void get_name(char* buf_ptr, int max_len) const override;
  void get_unit(char* buf_ptr, int max_len) const override;

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;
};
