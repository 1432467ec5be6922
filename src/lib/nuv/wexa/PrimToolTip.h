// The tool tip a BundleView draws in its overlay plane: a text on a small
// background box around the tip's position. The box is (-10, -8) from the
// position, 36 high and the text's width + 34 wide; from 61 wide on it is
// the aspect's stretchable picture, narrower the plain one. Bounds follow
// the text in force, so until a first text arrives nothing is drawn.
#pragma once

#include <string>

#include "nuv/dravo/Opacifiable.h"
#include "nuv/dravo/TypeString.h"

namespace nuv::wexa {

class PrimToolTip : public dravo::Opacifiable {
 public:
  static constexpr const char* FONT_NAME = "ArialUnicodeMS";
  static constexpr float FONT_SIZE = 10;
  // Added to the text's width when placing the tip.
  static constexpr float TEXT_MARGIN = 14;
  // The box's width beyond the text's margin, and its offset and height.
  static constexpr float BOX_EXTRA = 20;
  static constexpr float BOX_X = -10;
  static constexpr float BOX_Y = -8;
  static constexpr float BOX_HEIGHT = 36;
  // The narrowest box drawn with the stretchable picture.
  static constexpr float SPRUNG_MIN_WIDTH = 61;

  PrimToolTip();
  ~PrimToolTip() override = default;

  // Render thread.
  void display(dravo::GraphicContext& gc) override;
  static bool uses_sprung_background(float box_width) { return box_width >= SPRUNG_MIN_WIDTH; }

  dravo::TypeString<PrimToolTip> _text;

 private:
  void text_changed();
};

}  // namespace nuv::wexa
