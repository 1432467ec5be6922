// Widgets that can take the keyboard focus and are linked into the focus
// chain of their frames: the focus moves from this widget's frame to the
// next one's. GUI thread only.
//
// Header only: code that merely asks whether a widget takes the focus does
// not pull in the frame library.
#pragma once

#include "nuv/ulix/Frame.h"

namespace nuv::wexa {

class WidgetKeyboardFocusBase {
 public:
  virtual ~WidgetKeyboardFocusBase() = default;

  // The frame that takes the focus for the widget.
  virtual ulix::Frame& get_focus_frame() = 0;
  // This widget's focus frame is followed by `next`'s in the chain.
  virtual void set_next_focus(WidgetKeyboardFocusBase& next) {
    get_focus_frame().set_next_focus(next.get_focus_frame());
  }
};

}  // namespace nuv::wexa
