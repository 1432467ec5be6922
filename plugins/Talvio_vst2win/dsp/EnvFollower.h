// Level follower of the limiting filter loops: a one-pole tracker of a
// signal's magnitude with separate rising (attack) and falling (release)
// coefficients, each the fraction of the distance covered per sample. The
// owner sets all three fields; nothing here derives them from times.
//
//   EnvFollower env { 0.f, 0.01f, 0.0001f };
//   filter.process_block_limited(dst, src, n, env, 1.f);
#pragma once

struct EnvFollower {
  float level = 0;
  float attack = 0;
  float release = 0;

  // An equal magnitude counts as falling.
  inline void process_sample(float x) {
    const float d = (x < 0 ? -x : x) - level;
    level += (d > 0 ? attack : release) * d;
  }
};
