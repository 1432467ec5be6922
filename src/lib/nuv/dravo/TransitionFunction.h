// Easing curves of key-frame transitions: x is the elapsed fraction of the
// transition in [0, 1], the result the weight of the end value. A transition
// of duration 0 is evaluated once, at x = 1.
#pragma once

namespace nuv::dravo {

using TransitionFunction = float (*)(float x);

// 1 only once the transition is over: the default, a change at its end.
float transition_step_end(float x);
// 1 as soon as any time has passed.
float transition_step_begin(float x);
float transition_linear(float x);
float transition_ease_in(float x);
float transition_ease_out(float x);
float transition_ease_in_out(float x);
// A damped wobble that settles near 0.25 (not 1): only for values meant to
// shake and come back.
float transition_oscillate(float x);

}  // namespace nuv::dravo
