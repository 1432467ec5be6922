// "Tone": the balance between the main low-pass branch (0) and the band bank (1).
#pragma once

#include "mppi/NormalizedParamInterface.h"

class ParamHarmBalance : public mppi::NormalizedParamInterface {
 public:
  // The natural range
  static constexpr double MIN_NAT = 0;
  static constexpr double MAX_NAT = 1;

  void get_name(char* buf_ptr, int max_len) const override;
  void get_unit(char* buf_ptr, int max_len) const override;

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;
};
