// "Nbr Bands": the number of bands, the main filter included, 1 to 16 (whole
// numbers). Its text holds two characters at most.
#pragma once

#include "dsp/FilterParam.h"

class ParamNbrBand : public FilterParam {
 public:
  static constexpr double MIN_NAT = 1;
  static constexpr double MAX_NAT = 16;

  ParamNbrBand() : FilterParam("Nbr Bands", "", 1, MIN_NAT, MAX_NAT) {}

  double conv_nrm_to_nat(float nrm) const override;
  float conv_nat_to_nrm(double nat) const override;
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;
};
