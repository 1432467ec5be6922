#include "dsp/ParamReso.h"

#include <cmath>
#include <numbers>

#include "dsp/ParamText.h"

void ParamReso::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Resonance", max_len, max_len);
}

void ParamReso::get_unit(char* buf_ptr, int max_len) const { param_text::copy_bounded(buf_ptr, "", max_len, max_len); }

double ParamReso::conv_nrm_to_nat(float nrm) const {
  const float decades = 2 * nrm;
  return std::exp(decades * std::numbers::ln10);
}

float ParamReso::conv_nat_to_nrm(double nat) const { return float(std::log(nat) * 0.21714724095162588); }

void ParamReso::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  param_text::print_f5(nat, buf_ptr, max_len);
}

double ParamReso::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return param_text::parse_limited(txt_ptr, ok_ptr, MIN_NAT, MAX_NAT);
}
