// Four highlight pictures and the mask of those that are set. A state outside
// 0..3 has no picture and changes nothing.
//
//   mixin.set_pic(1, hover_pic);
//   if (get_highlight_state(1) && mixin.has_pic(1)) draw_layer(mixin.use_pic(1), r, buffer, opacity);
#pragma once

#include "pengui/HighlightInterface.h"

namespace pengui {

class HighlightMixin : public virtual HighlightInterface {
 public:
  static constexpr int kNbrStates = 4;

  void set_pic(int state, const Picture& pic) override;
  void clear_pic(int state) override;
  bool has_pic(int state) const override;
  const Picture& use_pic(int state) const override;
  Picture& use_pic(int state) override;

 private:
  static bool in_range(int state) { return state >= 0 && state < kNbrStates; }

  Picture _pics[kNbrStates];
  int _mask = 0;
  // Answered for a state outside the range.
  Picture _none;
};

}  // namespace pengui
