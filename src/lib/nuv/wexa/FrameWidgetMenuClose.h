// The frame a bundle view lays over the whole window while a menu is open:
// a button release anywhere outside the menu closes it (but not the release
// that follows the press that opened it: within half a second of opening
// it is only swallowed), losing the user input closes it at once, and no
// event reaches the planes below.
//
// Made, placed and disposed of by BundleView::open_menu and close_menu.
// GUI thread only.
#pragma once

#include "nuv/ulix/EventDispatcherBlock.h"
#include "nuv/ulix/EventDispatcherStandard.h"
#include "nuv/ulix/Frame.h"

namespace nuv::wexa {

class BundleView;
class WidgetMenuRoot;

class FrameWidgetMenuClose : public ulix::Frame {
 public:
  // A release this soon after the menu opened keeps it open.
  static constexpr double GUARD_TIME = 0.5;

  FrameWidgetMenuClose(BundleView& view, WidgetMenuRoot& root);
  ~FrameWidgetMenuClose() override;

 private:
  void on_release(ulix::Event& event);
  void on_user_input_lost(ulix::Event& event);

  BundleView& _view;
  WidgetMenuRoot& _root;
  ulix::EventDispatcherStandard<FrameWidgetMenuClose> _dispatcher;
  ulix::EventDispatcherBlock _block;
};

}  // namespace nuv::wexa
