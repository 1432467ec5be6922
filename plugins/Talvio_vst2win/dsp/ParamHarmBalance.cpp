#include "dsp/ParamHarmBalance.h"

#include "dsp/ParamText.h"

void ParamHarmBalance::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Tone", max_len, max_len);
}

void ParamHarmBalance::get_unit(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "", max_len, max_len);
}

double ParamHarmBalance::conv_nrm_to_nat(float nrm) const { return nrm; }

float ParamHarmBalance::conv_nat_to_nrm(double nat) const { return float(nat); }

void ParamHarmBalance::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  param_text::print_f5(nat, buf_ptr, max_len);
}

double ParamHarmBalance::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return param_text::parse_limited(txt_ptr, ok_ptr, MIN_NAT, MAX_NAT);
}
