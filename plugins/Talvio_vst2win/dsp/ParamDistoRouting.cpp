#include "dsp/ParamDistoRouting.h"

#include <cctype>
#include <cmath>
#include <string>

#include "dsp/DspMath.h"
#include "dsp/ParamText.h"

namespace {

// True when the word occurs in the text, compared without regard to case.
bool contains_nocase(const char* txt_ptr, const char* word_ptr) {
  std::string txt(txt_ptr);
  for (char& c : txt) c = char(std::tolower(static_cast<unsigned char>(c)));
  return txt.find(word_ptr) != std::string::npos;
}

}  // namespace

void ParamDistoRouting::get_name(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "Dist Routing", max_len, max_len);
}

void ParamDistoRouting::get_unit(char* buf_ptr, int max_len) const {
  param_text::copy_bounded(buf_ptr, "", max_len, max_len);
}

int ParamDistoRouting::get_type() const { return 1; }

double ParamDistoRouting::conv_nrm_to_nat(float nrm) const { return std::floor(nrm + 0.5); }

float ParamDistoRouting::conv_nat_to_nrm(double nat) const { return float(std::floor(nat + 0.5)); }

void ParamDistoRouting::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  const int r = round_int(nat);
  const char* txt_ptr = (r == 0) ? "Pre" : (r == 1) ? "Post" : "### ERROR ###";
  param_text::copy_bounded(buf_ptr, txt_ptr, max_len, max_len);
}

double ParamDistoRouting::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  double nat = 0;
  if (txt_ptr != nullptr && contains_nocase(txt_ptr, "pre")) {
    nat = 0;
  } else if (txt_ptr != nullptr && contains_nocase(txt_ptr, "post")) {
    nat = 1;
  } else {
    return 0;
  }
  if (ok_ptr != nullptr) *ok_ptr = true;
  return nat;
}
