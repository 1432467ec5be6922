#include "dsp/ParamNbrBand.h"

#include <cmath>
#include <cstdio>

#include "dsp/DspMath.h"
#include "dsp/ParamText.h"

void ParamNbrBand::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Nbr Bands", max_len, max_len);
}

void ParamNbrBand::get_unit(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "", max_len, max_len);
}

int ParamNbrBand::get_type() const { return 1; }

double ParamNbrBand::conv_nrm_to_nat(float nrm) const {
  const float steps = 15 * nrm;
  return std::floor(steps + 0.5) + 1;
}

float ParamNbrBand::conv_nat_to_nrm(double nat) const { return float((nat - 1) * 0.06666666666666667); }

void ParamNbrBand::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  char txt[16];
  std::snprintf(txt, sizeof(txt), "%d", round_int(nat));
  txt[2] = '\0';
  param_text::copy_bounded(buf_ptr, txt, max_len, 3);
}

double ParamNbrBand::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  return std::floor(param_text::parse_limited(txt_ptr, ok_ptr, MIN_NAT, MAX_NAT) + 0.5);
}
