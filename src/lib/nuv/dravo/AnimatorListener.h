// What the animator drives: ticked once per frame on the render thread while
// it is in the animator.
#pragma once

namespace nuv::dravo {

class AnimatorListener {
 public:
  virtual ~AnimatorListener() = default;
  // The frame's time in seconds, the same the animator's get_time returns.
  virtual void tick(double time) = 0;
  // Whether it repeats until told otherwise (a loop): such a listener never
  // settles by itself.
  virtual bool is_endless() const { return false; }
};

}  // namespace nuv::dravo
