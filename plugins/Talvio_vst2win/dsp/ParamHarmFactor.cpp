/*
 * Linear map of 0..1 to 1..5: nrm 0.5 gives 3.
 */
#include "dsp/ParamHarmFactor.h"

double ParamHarmFactor::conv_nrm_to_nat(float nrm) const { return 4 * nrm + 1; }

float ParamHarmFactor::conv_nat_to_nrm(double nat) const { return float((nat - 1) * 0.25); }
