// Base of the product's eight parameters: the name, unit, type and natural
// range of a parameter, and what most of them share: the display text (printf
// "%f" of the natural value, cut after 5 characters) and the parser (one
// number, limited to the natural range). A parameter class adds its value
// mapping and, where it differs, its own text and parser.
//
//   class ParamReso : public FilterParam {
//    public:
//     ParamReso() : FilterParam("Resonance", "", 0, MIN_NAT, MAX_NAT) {}
//     double conv_nrm_to_nat(float nrm) const override;   // 10^(2n)
//     float conv_nat_to_nrm(double nat) const override;
//   };
#pragma once

#include "mppi/NormalizedParamInterface.h"

class FilterParam : public mppi::NormalizedParamInterface {
 public:
  // type: 0 continuous, 1 whole values.
  FilterParam(const char* name_ptr, const char* unit_ptr, int type, double min_nat, double max_nat);

  void get_name(char* buf_ptr, int max_len) const override;
  void get_unit(char* buf_ptr, int max_len) const override;
  int get_type() const override;
  // The texts hold 16 bytes at most; a caller with less room gets less.
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  // On success *ok_ptr = true and the number limited to the natural range
  // (NaN to its low end); else *ok_ptr stays as it was.
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;

 protected:
  // Copies src within min(bound, max_len) bytes, always terminated.
  static void copy_text(char* buf_ptr, const char* src_ptr, int max_len, int bound);

 private:
  const char* _name_ptr;
  const char* _unit_ptr;
  int _type;
  double _min_nat;
  double _max_nat;
};
