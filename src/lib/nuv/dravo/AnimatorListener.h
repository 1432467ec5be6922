// What the animator drives: ticked once per frame on the render thread while
// it is in the animator.
#pragma once

namespace nuv::dravo {

class AnimatorListener {
 public:
  virtual ~AnimatorListener() = default;
  // The frame's time in seconds, the same the animator's get_time returns.
  virtual void tick(double time) = 0;
};

}  // namespace nuv::dravo
