// What a frame reacts to events through. A frame runs its dispatchers in
// list order; each declares the event kinds it can handle so that the
// frame tree skips subtrees that want nothing of an event. Not owned by the
// frame: remove it from the frame before destroying it.
#pragma once

namespace nuv::ulix {

class Event;
class EventTypeCounter;

class EventDispatcher {
 public:
  virtual ~EventDispatcher() = default;
  virtual void declare_event_types(EventTypeCounter& counter) = 0;
  virtual void dispatch(Event& event) = 0;
};

}  // namespace nuv::ulix
