// The look of a skinned two-state toggle on the installer's pages: one
// picture for each of on and off, with and without the pointer over it, and
// two key-framed bools. The render thread draws the picture that matches the
// values in force at its own pixel size, top-left at the primitive's
// position.
//
//   auto* look = new PrimFlipFlop;                        // GUI thread
//   look->_on_over_bitmap.stage(picture);
//   look->_on_over_bitmap.commit();
//   look->_value = true;
//   look->_over = true;                                   // draws the on-over picture
//
// Bounds are a fixed 1000 × 1000 square, as for the button.
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeBitmap.h"
#include "nuv/dravo/TypeBool.h"

namespace nuv::pinst {

class PrimFlipFlop : public virtual dravo::Primitive {
 public:
  PrimFlipFlop();
  ~PrimFlipFlop() override = default;

  // Render thread.
  void display(dravo::GraphicContext& gc) override;

  dravo::TypeBitmap<PrimFlipFlop> _off_bitmap;
  dravo::TypeBitmap<PrimFlipFlop> _off_over_bitmap;
  dravo::TypeBitmap<PrimFlipFlop> _on_bitmap;
  dravo::TypeBitmap<PrimFlipFlop> _on_over_bitmap;
  dravo::TypeBool<PrimFlipFlop> _value;
  dravo::TypeBool<PrimFlipFlop> _over;

 private:
  void look_changed() { invalidate_bounds(); }
};

}  // namespace nuv::pinst
