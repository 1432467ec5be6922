/*
 * Default behaviour of a parameter: setting it up from a natural default, and the change path that
 * stores both values, runs on_change and then notifies.
 */
#include "mppi/NormalizedParamInterface.h"

namespace mppi {

void NormalizedParamInterface::init(double nat_def, int level) {
  set_nat_val(nat_def);
  set_nrm_val(conv_nat_to_nrm(nat_def));
  // The default is read back from the stored normalised value, so it equals what conv_nat_to_nrm
  // gave for nat_def.
  _def_nrm_val = get_nrm_val();
  _level = level;
  _aux_val = 0.0f;
}

int NormalizedParamInterface::get_type() const { return 0; }

bool NormalizedParamInterface::is_automatable() const { return true; }

void NormalizedParamInterface::on_change() {}

double NormalizedParamInterface::get_nat_val() const { return _nat_val.load(std::memory_order_relaxed); }

float NormalizedParamInterface::get_aux_val() const { return _aux_val; }

void NormalizedParamInterface::apply_nrm_val(float nrm) {
  set_nrm_val(nrm);
  // The natural value is always derived from nrm, so the two values agree after each change.
  set_nat_val(conv_nrm_to_nat(nrm));
  on_change();
  // The notification comes last, after on_change, and is skipped when no notified object is set.
  if (NotifiedInterface* notified_ptr = use_notified()) notified_ptr->notify(*this);
}

}  // namespace mppi
