/*
 * Maps an event to one counter index and keeps per-index counts that frames add into and subtract
 * from along their ancestors. select uses the same index layout as the header's add_ helpers, so a
 * count added when a handler declares a kind is the one that wants later reads. add and subtract
 * merge whole counters, and add_all raises every index at once.
 */
#include "nuv/ulix/EventTypeCounter.h"

#include "nuv/ulix/Event.h"

namespace nuv::ulix {

int EventTypeCounter::select(const Event& event) {
  // p2 is 1 only for pass 2, so passes 0 and 1 share the lower index of each pair.
  const int p2 = event.get_pass() == 2 ? 1 : 0;
  const Mouse& mouse = event.get_mouse();
  switch (event.get_type()) {
    case Event::Type_MOUSE_MOVE: return 2 * p2 + (mouse.is_button_held() ? 1 : 0);
    case Event::Type_MOUSE_PRESSED:
    case Event::Type_MOUSE_RELEASED:
      // Example: a pass-2 press of button 2 with a click count of 2 gives 4 + 4 + 2 + 1 = 11, the
      // top of the 4..11 range. Pressed and released share these indices.
      return 4 + 4 * p2 + 2 * (mouse.get_button() >= 2 ? 1 : 0) + (mouse.get_click_count() >= 2 ? 1 : 0);
    case Event::Type_MOUSE_WHEEL: return 12 + p2;
    case Event::Type_MOUSE_CAPTURE_REQUEST: return 14;
    case Event::Type_KEY_PRESSED: return 15 + p2;
    case Event::Type_KEY_REPEATED: return 17 + p2;
    case Event::Type_KEY_RELEASED: return 19 + p2;
    case Event::Type_CHARACTERS: return 21 + p2;
    case Event::Type_KEYBOARD_FOCUS_REQUEST: return 23;
    case Event::Type_USER_INPUT_LOST: return 24;
    case Event::Type_CONDUCT_CHANGED: return 25 + p2;
    case Event::Type_CUSTOM: return 27 + p2;
    case Event::Type_DATA: return 29 + p2;
    // An unlisted type falls on index 0, the same counter as a pass 0/1 mouse move with no button
    // held.
    default: return 0;
  }
}

bool EventTypeCounter::wants(const Event& event) const { return _counters[select(event)] != 0; }

void EventTypeCounter::add(const EventTypeCounter& other) {
  for (int i = 0; i < NBR_COUNTERS; ++i) _counters[i] += other._counters[i];
}

void EventTypeCounter::subtract(const EventTypeCounter& other) {
  for (int i = 0; i < NBR_COUNTERS; ++i) _counters[i] -= other._counters[i];
}

void EventTypeCounter::add_all() {
  // After add_all, wants is true for every kind as long as nothing subtracts it back to zero.
  for (int& c : _counters) ++c;
}

bool EventTypeCounter::is_empty() const {
  for (int c : _counters)
    if (c != 0) return false;
  return true;
}

}  // namespace nuv::ulix
