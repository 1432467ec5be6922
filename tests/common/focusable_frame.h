// A frame that takes the keyboard focus when it is offered: the smallest
// stop on a focus chain, for tests that walk Tab and Shift+Tab.
#pragma once

#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Frame.h"

namespace testsupport {

class FocusableFrame : public nuv::ulix::Frame {
 public:
  explicit FocusableFrame(const char* name = nullptr) : Frame(name), _dispatcher(*this) {
    _dispatcher.use_keyboard().set_focus_request_handler(&FocusableFrame::on_focus_request);
    add_event_dispatcher(_dispatcher);
  }
  ~FocusableFrame() override { remove_event_dispatcher(_dispatcher); }

 private:
  void on_focus_request(nuv::ulix::Event&) { capture_keyboard(); }
  nuv::ulix::EventDispatcherStandard<FocusableFrame> _dispatcher;
};

}  // namespace testsupport
