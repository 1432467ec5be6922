#include "mppi/NormalizedParamInterface.h"

namespace mppi {

void NormalizedParamInterface::init(double nat_def, int level) {
  _nat_val = nat_def;
  _nrm_val = conv_nat_to_nrm(nat_def);
  _def_nrm_val = _nrm_val;
  _level = level;
  _aux_val = 0.0f;
}

int NormalizedParamInterface::get_type() const { return 0; }

bool NormalizedParamInterface::is_automatable() const { return true; }

void NormalizedParamInterface::on_change() {}

double NormalizedParamInterface::get_nat_val() const { return _nat_val; }

float NormalizedParamInterface::get_aux_val() const { return _aux_val; }

void NormalizedParamInterface::apply_nrm_val(float nrm) {
  _nrm_val = nrm;
  _nat_val = conv_nrm_to_nat(nrm);
  on_change();
  if (NotifiedInterface* notified_ptr = use_notified()) notified_ptr->notify(*this);
}

}  // namespace mppi
