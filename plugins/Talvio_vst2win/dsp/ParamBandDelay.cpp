#include "dsp/ParamBandDelay.h"

#include <cmath>

#include "dsp/ParamText.h"

void ParamBandDelay::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Evolution", max_len, max_len);
}

void ParamBandDelay::get_unit(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "ms", max_len, max_len);
}

double ParamBandDelay::conv_nrm_to_nat(float nrm) const {
  const double w = 2 * nrm - 1;
  return 50 * w * w * w;
}

// The cube root on each side of the centre; 0.5 is 0 ms exactly.
float ParamBandDelay::conv_nat_to_nrm(double nat) const {
  if (nat == 0) return 0.5f;
  if (nat > 0) return float((std::exp(std::log(nat * 0.02) / 3) + 1) * 0.5);
  return float(1 - (std::exp(std::log(-nat * 0.02) / 3) + 1) * 0.5);
}

void ParamBandDelay::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  param_text::print_f5(nat, buf_ptr, max_len);
}

double ParamBandDelay::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return param_text::parse_limited(txt_ptr, ok_ptr, MIN_NAT, MAX_NAT);
}
