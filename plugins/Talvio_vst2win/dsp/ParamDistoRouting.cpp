/*
 * Rounds any normalised or natural value to route 0 or 1, and converts it to and from the texts
 * "Pre" and "Post".
 */
#include "dsp/ParamDistoRouting.h"

#include <cmath>

#include "basic/fnc.h"
#include "dsp/DspMath.h"

double ParamDistoRouting::conv_nrm_to_nat(float nrm) const { return std::floor(nrm + 0.5); }

float ParamDistoRouting::conv_nat_to_nrm(double nat) const { return float(std::floor(nat + 0.5)); }

void ParamDistoRouting::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  const int r = round_int(nat);
  const char* txt_ptr = (r == 0) ? "Pre" : (r == 1) ? "Post" : "### ERROR ###";
  copy_text(buf_ptr, txt_ptr, max_len, max_len);
}

double ParamDistoRouting::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  double nat = 0;
  // "pre" is tested before "post"; a null text, or one matching neither, answers 0 and leaves
  // *ok_ptr as it was.
  if (txt_ptr != nullptr && basic::find_nocase("pre", txt_ptr) >= 0) {
    nat = 0;
  } else if (txt_ptr != nullptr && basic::find_nocase("post", txt_ptr) >= 0) {
    nat = 1;
  } else {
    return 0;
  }
  if (ok_ptr != nullptr) *ok_ptr = true;
  return nat;
}
