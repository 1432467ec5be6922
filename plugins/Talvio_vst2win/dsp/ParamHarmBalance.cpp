/*
 * Normalised and natural values are identical, 0 to 1.
 */
#include "dsp/ParamHarmBalance.h"

double ParamHarmBalance::conv_nrm_to_nat(float nrm) const { return nrm; }

float ParamHarmBalance::conv_nat_to_nrm(double nat) const { return float(nat); }
