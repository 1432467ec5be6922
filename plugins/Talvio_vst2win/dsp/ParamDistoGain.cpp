/*
 * Drive is 10^n and n is its log10: nrm 0.5 gives about 3.16.
 */
#include "dsp/ParamDistoGain.h"

#include <cmath>
#include <numbers>

double ParamDistoGain::conv_nrm_to_nat(float nrm) const { return std::exp(nrm * std::numbers::ln10); }

float ParamDistoGain::conv_nat_to_nrm(double nat) const { return float(std::log(nat) * 0.43429448190325176); }
