/*
 * Links two widgets' focus frames so the focus passes from this widget's frame to next's.
 */
#include "nuv/wexa/WidgetKeyboardFocusBase.h"

#include "nuv/ulix/Frame.h"

namespace nuv::wexa {

void WidgetKeyboardFocusBase::link_next_focus(WidgetKeyboardFocusBase& next) {
  get_focus_frame().set_next_focus(next.get_focus_frame());
}

}  // namespace nuv::wexa
