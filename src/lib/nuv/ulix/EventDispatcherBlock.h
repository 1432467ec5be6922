// Swallows every event at its frame, so that nothing beneath it and no later
// pass sees it; only the loss of user input passes through.
//
//   nuv::ulix::EventDispatcherBlock block;
//   full_view_frame.add_event_dispatcher(block);
#pragma once

#include "nuv/ulix/EventDispatcher.h"

namespace nuv::ulix {

class EventDispatcherBlock : public EventDispatcher {
 public:
  void declare_event_types(EventTypeCounter& counter) override;
  void dispatch(Event& event) override;
};

}  // namespace nuv::ulix
