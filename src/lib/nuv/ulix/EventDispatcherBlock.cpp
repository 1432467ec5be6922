/*
 * Declares every event kind, so that its subtree is never skipped, then catches and stops each
 * event except input loss.
 */
#include "nuv/ulix/EventDispatcherBlock.h"

#include "nuv/ulix/Event.h"
#include "nuv/ulix/EventTypeCounter.h"

namespace nuv::ulix {

void EventDispatcherBlock::declare_event_types(EventTypeCounter& counter) { counter.add_all(); }

void EventDispatcherBlock::dispatch(Event& event) {
  if (event.get_type() == Event::Type_USER_INPUT_LOST) return;
  event.set_stop_dispatch(true);
  if (!event.is_caught()) event.catch_event();
}

}  // namespace nuv::ulix
