// The skin record widgets draw their chrome from: the tool tip's two
// backgrounds, the menu's background and page arrows, and whether widgets
// draw as enabled. Drawing code looks for
// the nearest one on the context's aspect stack; while no skin pushes one,
// every lookup falls back to the widget layer's default record, whose
// pictures are empty and so draw nothing.
//
//   const AspectWidget& aspect = AspectWidget::find(gc);   // render thread
//   PrimitiveHelper::display_image_rect(gc, aspect.tool_tip, box, true);
#pragma once

#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace nuv::dravo {
class GraphicContext;
}

namespace nuv::wexa {

class AspectWidget {
 public:
  AspectWidget() = default;
  virtual ~AspectWidget() = default;

  // The record in force for the context: the default until skins push
  // their own.
  static const AspectWidget& find(const dravo::GraphicContext& gc);
  static AspectWidget& use_default();

  ulix::Image tool_tip;
  ulix::SprungImage tool_tip_sprung;
  ulix::SprungImage menu_background;
  ulix::Image menu_arrow_prev;
  ulix::Image menu_arrow_next;
  bool enabled = true;
};

}  // namespace nuv::wexa
