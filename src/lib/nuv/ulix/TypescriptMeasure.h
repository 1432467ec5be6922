// What a Font reports for a range of glyph records: the advance of the
// non-separator glyphs, the advance of the separators apart, and the inked
// extent relative to the range's start on the baseline (y growing
// downwards). The ink fields start far out so that the first glyph sets them.
#pragma once

namespace nuv::ulix {

class TypescriptMeasure {
 public:
  virtual ~TypescriptMeasure() = default;

  float advance = 0;
  float space_advance = 0;
  float ink_left = 100000;
  float ink_top = 100000;
  float ink_right = -100000;
  float ink_bottom = -100000;
};

}  // namespace nuv::ulix
