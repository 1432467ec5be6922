/*
 * Easing curves that map the elapsed fraction x to the weight of the end value: two steps, a
 * linear curve, quadratics for ease in and ease out, a cubic for in-out, and a damped sine wave.
 */
#include "nuv/dravo/TransitionFunction.h"

#include <cmath>

namespace nuv::dravo {

float transition_step_end(float x) { return x >= 1.0f ? 1.0f : 0.0f; }

float transition_step_begin(float x) { return x > 0.0f ? 1.0f : 0.0f; }

float transition_linear(float x) { return x; }

float transition_ease_in(float x) { return x * x; }

// Works out to 1 − (1 − x)²; for example, x = 0.5 gives 0.75.
float transition_ease_out(float x) { return 2.0f * x - x * x; }

float transition_ease_in_out(float x) {
  // Works out to 3x² − 2x³, flat at both ends; for example, x = 0.5 gives 0.5.
  return (3.0f - 2.0f * x) * static_cast<float>(static_cast<double>(x) * x);
}

float transition_oscillate(float x) {
  constexpr double four_pi = 12.566370614359172;
  const double damp = static_cast<float>(std::exp(-static_cast<double>(x)));
  return static_cast<float>(
      0.25 * (damp * std::sin(four_pi * x) + 1.0 - std::exp(-10.0 * x)));
}

}  // namespace nuv::dravo
