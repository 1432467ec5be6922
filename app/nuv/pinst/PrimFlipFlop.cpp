/*
 * Draws one of four skin pictures, picked by the value and pointer-over bools in force, through
 * the shared skin-look drawing.
 */
#include "PrimFlipFlop.h"

#include "PrimSkinLook.h"

namespace nuv::pinst {

PrimFlipFlop::PrimFlipFlop()
    : _off_bitmap(this, &PrimFlipFlop::look_changed),
      _off_over_bitmap(this, &PrimFlipFlop::look_changed),
      _on_bitmap(this, &PrimFlipFlop::look_changed),
      _on_over_bitmap(this, &PrimFlipFlop::look_changed),
      _value(this, &PrimFlipFlop::look_changed),
      _over(this, &PrimFlipFlop::look_changed) {
  PrimSkinLook::set_fixed_bounds(*this);
}

void PrimFlipFlop::display(dravo::GraphicContext& gc) {
  const bool over = _over.get_current();
  // The value picks on or off first, then over picks the hover variant; both false gives the off
  // picture.
  const dravo::TypeBitmap<PrimFlipFlop>& chosen =
      _value.get_current() ? (over ? _on_over_bitmap : _on_bitmap) : (over ? _off_over_bitmap : _off_bitmap);
  PrimSkinLook::display(*this, gc, &chosen.use_bitmap());
}

}  // namespace nuv::pinst
