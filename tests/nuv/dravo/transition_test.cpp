// The easing curves as one table: ends, midpoints and the step functions'
// edges, where an off-by-one comparison would show.
#include <gtest/gtest.h>

#include "nuv/dravo/TransitionFunction.h"

using namespace nuv::dravo;

TEST(TransitionFunction, ValuesAsATable) {
  struct Case {
    const char* name;
    TransitionFunction f;
    float x;
    float expected;
  };
  const Case cases[] = {
      {"step_end", transition_step_end, 0.0f, 0.0f},
      {"step_end", transition_step_end, 0.999f, 0.0f},
      {"step_end", transition_step_end, 1.0f, 1.0f},
      {"step_begin", transition_step_begin, 0.0f, 0.0f},
      {"step_begin", transition_step_begin, 0.001f, 1.0f},
      {"step_begin", transition_step_begin, 1.0f, 1.0f},
      {"linear", transition_linear, 0.0f, 0.0f},
      {"linear", transition_linear, 0.5f, 0.5f},
      {"linear", transition_linear, 1.0f, 1.0f},
      {"ease_in", transition_ease_in, 0.5f, 0.25f},
      {"ease_in", transition_ease_in, 1.0f, 1.0f},
      {"ease_out", transition_ease_out, 0.5f, 0.75f},
      {"ease_out", transition_ease_out, 1.0f, 1.0f},
      {"ease_in_out", transition_ease_in_out, 0.0f, 0.0f},
      {"ease_in_out", transition_ease_in_out, 0.25f, 0.15625f},
      {"ease_in_out", transition_ease_in_out, 0.5f, 0.5f},
      {"ease_in_out", transition_ease_in_out, 1.0f, 1.0f},
      {"oscillate", transition_oscillate, 0.0f, 0.0f},
      // 0.25 * (e^-0.125 * sin(pi / 2) + 1 - e^-1.25)
      {"oscillate", transition_oscillate, 0.125f, 0.398998f},
      // sin(4 pi) is ~0: the curve settles near a quarter, not at 1
      {"oscillate", transition_oscillate, 1.0f, 0.249989f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.f(c.x), c.expected, 2e-6f) << c.name << " at " << c.x;
  }
}
