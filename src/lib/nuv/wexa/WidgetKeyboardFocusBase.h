// Widgets that can take the keyboard focus and are linked into the focus
// chain of their frames: the focus moves from this widget's frame to the
// next one's. GUI thread only.
//
// The interface itself needs no frame code, so the engine that only routes
// focus requests to widgets links without the GUI framework; a widget links
// its frames with `link_next_focus`.
#pragma once

namespace nuv::ulix {
class Frame;
}

namespace nuv::wexa {

class WidgetKeyboardFocusBase {
 public:
  virtual ~WidgetKeyboardFocusBase() = default;

  // The frame that takes the focus for the widget.
  virtual ulix::Frame& get_focus_frame() = 0;
  // This widget's focus frame is to be followed by `next`'s in the chain.
  virtual void set_next_focus(WidgetKeyboardFocusBase& next) = 0;

 protected:
  // The frames' link: this focus frame's next is next's, and next's
  // previous is this one.
  void link_next_focus(WidgetKeyboardFocusBase& next);
};

}  // namespace nuv::wexa
