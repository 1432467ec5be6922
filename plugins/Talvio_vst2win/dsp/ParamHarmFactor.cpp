#include "dsp/ParamHarmFactor.h"

#include "dsp/ParamText.h"

void ParamHarmFactor::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Band Spacing", max_len, max_len);
}

void ParamHarmFactor::get_unit(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "", max_len, max_len);
}

double ParamHarmFactor::conv_nrm_to_nat(float nrm) const { return 4 * nrm + 1; }

float ParamHarmFactor::conv_nat_to_nrm(double nat) const { return float((nat - 1) * 0.25); }

void ParamHarmFactor::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  param_text::print_f5(nat, buf_ptr, max_len);
}

double ParamHarmFactor::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return param_text::parse_limited(txt_ptr, ok_ptr, MIN_NAT, MAX_NAT);
}
