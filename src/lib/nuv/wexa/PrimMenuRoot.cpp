/*
 * Lays out and draws an open menu. size_changed turns the current size into bounds widened by the
 * background's reach on each side. display draws the background, then the two arrows, then the
 * children, so the items end up over both.
 */
#include "nuv/wexa/PrimMenuRoot.h"

#include <cmath>

#include "nuv/dravo/AutoOpacity.h"
#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/ulix/AutoContextState.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/wexa/AspectWidget.h"

namespace nuv::wexa {

namespace {

// An arrow at opacity 0 or below is skipped. Otherwise the context's alpha is multiplied by the
// opacity before the image is drawn at `at`.
void display_arrow(dravo::GraphicContext& gc, const ulix::Image& arrow, float opacity, const Point& at) {
  if (opacity <= 0) return;
  ulix::AutoContextState state(gc.get());
  gc.get().mul_alpha(opacity);
  dravo::PrimitiveHelper::display_image(gc, arrow, at, false, true);
}

}  // namespace

// Both opacities call arrow_changed, which invalidates the bounds, so each step of an arrow's fade
// redraws the menu.
PrimMenuRoot::PrimMenuRoot()
    : arrow_prev_opacity(this, &PrimMenuRoot::arrow_changed), arrow_next_opacity(this, &PrimMenuRoot::arrow_changed) {}

void PrimMenuRoot::size_changed() {
  const Size s = _size.get_current();
  // For a size of 120 x 80 the bounds are (-15, -16, 150, 117): the width is 120 + 15 + 15 and the
  // height is 80 + 16 + 21.
  set_bounds(Rect(-BACKGROUND_LEFT, -BACKGROUND_TOP, s.w + BACKGROUND_LEFT + BACKGROUND_RIGHT,
                  s.h + BACKGROUND_TOP + BACKGROUND_BOTTOM),
             Rect());
}

void PrimMenuRoot::display(dravo::GraphicContext& gc) {
  dravo::AutoOrigin origin(*this, gc);
  dravo::AutoOpacity opacity(*this, gc);
  const AspectWidget& aspect = AspectWidget::find(gc);
  const Size s = _size.get_current();

  // Grown in device pixels: the frame around the items keeps its width
  // whatever the scale.
  Rect background(0, 0, s.w, s.h);
  gc.apply(background, false);
  background.grow(Rect(BACKGROUND_LEFT, BACKGROUND_TOP, BACKGROUND_RIGHT, BACKGROUND_BOTTOM));
  gc.get().draw_sprung_image(aspect.menu_background, background);

  // Floored so the arrows sit on a whole pixel. A height of 80 gives (80 - 9) / 2 = 35.5, so y =
  // 35.
  const float arrow_y = std::floor((s.h - ARROW_HEIGHT) / 2);
  display_arrow(gc, aspect.menu_arrow_prev, arrow_prev_opacity.get_current(), Point(ARROW_PREV_X, arrow_y));
  // The next arrow is placed from the right edge, so at a width of 120 it starts at x = 107.
  display_arrow(gc, aspect.menu_arrow_next, arrow_next_opacity.get_current(),
                Point(s.w - ARROW_NEXT_FROM_RIGHT, arrow_y));

  // Drawn last so the items cover the background and the arrows.
  display_children(gc);
}

}  // namespace nuv::wexa
