// One automatable parameter. Hosts, programs and MIDI see its normalised
// value (0..1); the signal path reads its natural value (in the parameter's
// own unit). The product's parameter classes supply the conversions, the name,
// the unit and the display text.
//
// Every change from outside follows one pattern (apply_nrm_val): store the
// normalised value, convert it to the natural value, run on_change, then tell
// the notified object (the DSP), which reads the natural value at its next
// control-rate update. No lock is taken: the two values are atomic words, so
// a reader on another thread sees each either before or after a change.
//
//   param.init(1000.0, 2);           // natural default, automation level
//   param.apply_nrm_val(0.25f);      // as the framework does on a change
//   double hz = param.get_nat_val();
#pragma once

#include <atomic>

#include "mppi/NotifierInterface.h"

namespace mppi {

class NormalizedParamInterface : public NotifierInterface {
 public:
  ~NormalizedParamInterface() override = default;

  // natural = nat_def, normalised = conv_nat_to_nrm(nat_def), default
  // normalised = normalised, level = level, aux = 0. Does not notify.
  virtual void init(double nat_def, int level);
  // Writes the name (or the unit) into buf, at most max_len bytes with the terminator.
  virtual void get_name(char* buf_ptr, int max_len) const = 0;
  virtual void get_unit(char* buf_ptr, int max_len) const = 0;
  // 0 continuous, 1 integer-valued.
  virtual int get_type() const;
  virtual bool is_automatable() const;
  // Runs after every value change.
  virtual void on_change();
  virtual double get_nat_val() const;
  virtual float get_aux_val() const;
  virtual double conv_nrm_to_nat(float nrm) const = 0;
  virtual float conv_nat_to_nrm(double nat) const = 0;
  virtual void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const = 0;
  // *ok_ptr (when given) tells whether the text was read.
  virtual double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const = 0;

  // The one road of a change from outside: normalised value, natural value,
  // on_change, notification.
  void apply_nrm_val(float nrm);

  float get_nrm_val() const { return _nrm_val.load(std::memory_order_relaxed); }
  void set_nrm_val(float nrm) { _nrm_val.store(nrm, std::memory_order_relaxed); }
  void set_nat_val(double nat) { _nat_val.store(nat, std::memory_order_relaxed); }
  float get_def_nrm_val() const { return _def_nrm_val; }
  // The automation level given to init (-1 before).
  int get_level() const { return _level; }
  void set_aux_val(float aux) { _aux_val = aux; }

 private:
  std::atomic<double> _nat_val{0.0};
  std::atomic<float> _nrm_val{0.0f};
  int _level = -1;
  float _aux_val = 0.0f;
  float _def_nrm_val = 0.0f;
};

}  // namespace mppi
