#include "FrameScroll.h"

#include "BundleScroll.h"

namespace nuv::pinst {

FrameScroll::FrameScroll(BundleScroll& bundle) : Frame("FrameScroll"), _bundle(bundle), _dispatcher(*this) {
  _dispatcher.use_mouse().set_wheel_handler(1, &FrameScroll::on_wheel);
  add_event_dispatcher(_dispatcher);
}

FrameScroll::~FrameScroll() { remove_event_dispatcher(_dispatcher); }

void FrameScroll::on_wheel(ulix::Event& event) {
  // In notches, positive when the wheel turns away from the user.
  _bundle.scroll_by_wheel(event.use_mouse().use_wheel_delta().get());
  event.catch_event();
}

}  // namespace nuv::pinst
