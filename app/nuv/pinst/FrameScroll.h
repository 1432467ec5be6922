// The input frame over a scroll view's visible area: the mouse wheel scrolls
// the view's content. A turned wheel is caught here, so nothing below the
// view scrolls with it. GUI thread only.
#pragma once

#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Frame.h"

namespace nuv::pinst {

class BundleScroll;

class FrameScroll : public ulix::Frame {
 public:
  explicit FrameScroll(BundleScroll& bundle);
  ~FrameScroll() override;

 private:
  void on_wheel(ulix::Event& event);

  BundleScroll& _bundle;
  ulix::EventDispatcherStandard<FrameScroll> _dispatcher;
};

}  // namespace nuv::pinst
