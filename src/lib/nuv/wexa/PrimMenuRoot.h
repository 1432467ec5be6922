// The drawing of an open menu: the aspect's stretchable background around
// the menu's size, the two page arrows at their own opacities, then the
// items (the children). The background reaches 15 px left and right of the
// size, 16 above and 21 below, and so does the area the menu invalidates.
//
//   prim->_size = wexa::Size(120, 80);                            // GUI thread
//   prim->arrow_next_opacity.start_transition(1.0f, 0.25, transition_ease_in_out);
#pragma once

#include "nuv/dravo/Opacifiable.h"
#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/dravo/Sizable.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/wexa/PrimWidget.h"

namespace nuv::wexa {

class PrimMenuRoot : public PrimWidget, public dravo::PrimitiveContainer, public dravo::Sizable,
                     public dravo::Opacifiable {
 public:
  // The background's reach beyond the size.
  static constexpr float BACKGROUND_LEFT = 15;
  static constexpr float BACKGROUND_TOP = 16;
  static constexpr float BACKGROUND_RIGHT = 15;
  static constexpr float BACKGROUND_BOTTOM = 21;
  // Where the arrows stand: the previous one from the left, the next one
  // from the right; both centred on a 9 px high arrow.
  static constexpr float ARROW_PREV_X = 7;
  static constexpr float ARROW_NEXT_FROM_RIGHT = 13;
  static constexpr float ARROW_HEIGHT = 9;

  PrimMenuRoot();
  ~PrimMenuRoot() override = default;

  // Render thread.
  void display(dravo::GraphicContext& gc) override;
  void size_changed() override;

  dravo::TypeFloat<PrimMenuRoot> arrow_prev_opacity;
  dravo::TypeFloat<PrimMenuRoot> arrow_next_opacity;

 private:
  void arrow_changed() { invalidate_bounds(); }
};

}  // namespace nuv::wexa
