/*
 * Holds a parameter's name, unit, type and range, and gives the shared text conversions, each copy
 * capped at the caller's length and a fixed bound.
 */
#include "dsp/FilterParam.h"

#include <cstdio>

#include "basic/fnc.h"
#include "dsp/DspMath.h"

FilterParam::FilterParam(const char* name_ptr, const char* unit_ptr, int type, double min_nat, double max_nat)
    : _name_ptr(name_ptr), _unit_ptr(unit_ptr), _type(type), _min_nat(min_nat), _max_nat(max_nat) {}

void FilterParam::get_name(char* buf_ptr, int max_len) const { copy_text(buf_ptr, _name_ptr, max_len, max_len); }

void FilterParam::get_unit(char* buf_ptr, int max_len) const { copy_text(buf_ptr, _unit_ptr, max_len, max_len); }

int FilterParam::get_type() const { return _type; }

// The texts hold 16 bytes at most; a caller with less room gets less.
void FilterParam::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  char txt[32];
  std::snprintf(txt, sizeof(txt), "%f", nat);
  // Keeps the first five characters: 0.5 prints 0.500000 and shows 0.500, -0.25 shows -0.25, and
  // 1234.5 shows 1234.
  txt[5] = '\0';
  copy_text(buf_ptr, txt, max_len, 16);
}

double FilterParam::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  double nat = 0;
  // A null text, or one in which sscanf finds no number, gives the low end of the range.
  if (txt_ptr == nullptr || std::sscanf(txt_ptr, "%lf", &nat) != 1) return _min_nat;
  if (ok_ptr != nullptr) *ok_ptr = true;
  return fnc_limit(nat, _min_nat, _max_nat);
}

void FilterParam::copy_text(char* buf_ptr, const char* src_ptr, int max_len, int bound) {
  basic::copy_str_bounded(buf_ptr, src_ptr, fnc_min(max_len, bound));
}
