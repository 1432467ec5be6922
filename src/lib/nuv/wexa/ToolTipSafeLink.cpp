#include "nuv/wexa/ToolTipSafeLink.h"

#include "nuv/wexa/BundleView.h"

namespace nuv::wexa {

ToolTipSafeLink::~ToolTipSafeLink() {
  if (_owner != nullptr) {
    try {
      _owner->hide_tool_tip(*this);
      _owner->forget_tool_tip_link(*this);
    } catch (...) {
      // A destructor has nowhere to report it; the tip fades on the next show.
    }
  }
  _owner = nullptr;
}

}  // namespace nuv::wexa
