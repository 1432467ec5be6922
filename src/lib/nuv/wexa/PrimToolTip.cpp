/*
 * Sizes and draws the tool tip. text_changed and display each build a label from the current text
 * at the same font and size, and derive the box from its width. That way the bounds set on a text
 * change match the box that is drawn.
 */
#include "nuv/wexa/PrimToolTip.h"

#include "nuv/dravo/AutoOpacity.h"
#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/wexa/AspectWidget.h"

namespace nuv::wexa {

namespace {

// A label 20 wide gives 20 + 14 + 20 = 54.
float box_width(ulix::LabelString& label) {
  return label.get_bounding_box().w + PrimToolTip::TEXT_MARGIN + PrimToolTip::BOX_EXTRA;
}

}  // namespace

PrimToolTip::PrimToolTip() : _text(this, &PrimToolTip::text_changed) {}

void PrimToolTip::text_changed() {
  // The colour leaves the size alone; a lighter one than drawn will do.
  ulix::LabelString label(FONT_NAME, FONT_SIZE, _text.get_current(), ulix::Color(0.35f, 0.f, 0.f, 0.f));
  set_bounds(Rect(BOX_X, BOX_Y, box_width(label), BOX_HEIGHT), Rect());
}

void PrimToolTip::display(dravo::GraphicContext& gc) {
  dravo::AutoOrigin origin(*this, gc);
  dravo::AutoOpacity opacity(*this, gc);
  const AspectWidget& aspect = AspectWidget::find(gc);
  ulix::LabelString label(FONT_NAME, FONT_SIZE, _text.get_current(), ulix::Color(0.5f, 0.f, 0.f, 0.f));
  const Rect box(BOX_X, BOX_Y, box_width(label), BOX_HEIGHT);
  // The 54-wide box of that example is below 61, so it takes the plain picture; a label 27 or more
  // wide reaches 61 and gets the stretchable one.
  if (uses_sprung_background(box.w))
    dravo::PrimitiveHelper::display_sprung_image(gc, aspect.tool_tip_sprung, box, true, true);
  else
    dravo::PrimitiveHelper::display_image_rect(gc, aspect.tool_tip, box, true);
  // The text starts at (7, 12) from the tip's position, inside the box that begins at (-10, -8).
  dravo::PrimitiveHelper::display_label(gc, label, Point(7, 12), 0);
}

}  // namespace nuv::wexa
