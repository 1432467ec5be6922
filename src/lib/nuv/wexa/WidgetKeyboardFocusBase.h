// Widgets that can take the keyboard focus and are linked into the focus
// chain: the focus moves from this widget to its next one. GUI thread only.
#pragma once

namespace nuv::wexa {

class WidgetKeyboardFocusBase {
 public:
  virtual ~WidgetKeyboardFocusBase() = default;

  // Links this widget's focus frame to the next one's in the focus chain.
  virtual void set_next_focus(WidgetKeyboardFocusBase& next) = 0;
};

}  // namespace nuv::wexa
