// What a primitive asks of each of its key-framed properties: to record or
// perform the clearing of its key frames, and whether it is animating.
#pragma once

namespace nuv::dravo {

class Animatable {
 public:
  virtual ~Animatable() = default;
  // GUI thread: records the clearing of the key frames.
  virtual void post_clear_key_frames() = 0;
  // Render thread: clears them now; the value stays where it stands.
  virtual void clear_key_frames() = 0;
  // Render thread: true while the animator drives the property.
  virtual bool is_animating() const = 0;
};

}  // namespace nuv::dravo
