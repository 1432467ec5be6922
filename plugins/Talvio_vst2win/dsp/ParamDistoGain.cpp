#include "dsp/ParamDistoGain.h"

#include <cmath>
#include <numbers>

#include "dsp/ParamText.h"

void ParamDistoGain::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Dist Gain", max_len, max_len);
}

void ParamDistoGain::get_unit(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "", max_len, max_len);
}

double ParamDistoGain::conv_nrm_to_nat(float nrm) const { return std::exp(nrm * std::numbers::ln10); }

float ParamDistoGain::conv_nat_to_nrm(double nat) const { return float(std::log(nat) * 0.43429448190325176); }

void ParamDistoGain::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  param_text::print_f5(nat, buf_ptr, max_len);
}

double ParamDistoGain::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return param_text::parse_limited(txt_ptr, ok_ptr, MIN_NAT, MAX_NAT);
}
