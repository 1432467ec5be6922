// "Evolution": the delay step between the taps of neighbouring bands, -50 to 50 ms, cubic about 0 (negative values
// delay the lowest band most).
#pragma once

#include "mppi/NormalizedParamInterface.h"

class ParamBandDelay : public mppi::NormalizedParamInterface {
 public:
  // The natural range
  static constexpr double MIN_NAT = -50;
  static constexpr double MAX_NAT = 50;

  void get_name(char* buf_ptr, int max_len) const override;
  void get_unit(char* buf_ptr, int max_len) const override;

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;
};
