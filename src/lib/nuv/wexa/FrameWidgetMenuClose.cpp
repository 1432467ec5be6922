#include "nuv/wexa/FrameWidgetMenuClose.h"

#include "nuv/sys/TimerReliable.h"
#include "nuv/wexa/BundleView.h"
#include "nuv/wexa/WidgetMenuRoot.h"

namespace nuv::wexa {

namespace {

// Releases reach the frame in the pass that walks the tree.
constexpr int TREE_PASS = 1;

}  // namespace

FrameWidgetMenuClose::FrameWidgetMenuClose(BundleView& view, WidgetMenuRoot& root)
    : _view(view), _root(root), _dispatcher(*this) {
  auto& mouse = _dispatcher.use_mouse();
  mouse.set_release_handler_in_pass(TREE_PASS, 1, 1, &FrameWidgetMenuClose::on_release);
  mouse.set_release_handler_in_pass(TREE_PASS, 2, 1, &FrameWidgetMenuClose::on_release);
  _dispatcher.use_user_input().set_handler(&FrameWidgetMenuClose::on_user_input_lost);
  add_event_dispatcher(_dispatcher);
  add_event_dispatcher(_block);
}

FrameWidgetMenuClose::~FrameWidgetMenuClose() {
  remove_event_dispatcher(_block);
  remove_event_dispatcher(_dispatcher);
}

void FrameWidgetMenuClose::on_release(ulix::Event& event) {
  event.catch_event();
  // Closing lets the root go and disposes of this frame: nothing of either
  // is read after it.
  if (sys::TimerReliable::use_instance().get() - _root.get_open_time() > GUARD_TIME) _view.close_menu();
}

void FrameWidgetMenuClose::on_user_input_lost(ulix::Event&) { _view.close_menu(); }

}  // namespace nuv::wexa
