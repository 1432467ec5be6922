/*
 * Folds the opacity into the primitive's visibility test and into its invalidation, and sets the
 * device alpha around drawing through the apply and restore pair.
 */
#include "nuv/dravo/Opacifiable.h"

#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::dravo {

Opacifiable::Opacifiable() : _opacity(this, &Opacifiable::opacity_changed) { _opacity.set(1.0f); }

void Opacifiable::opacity_changed() { invalidate_bounds(); }

// Example: fading from 0.5 to 0 still invalidates once, because was_visible holds, while 0.002 to
// 0.001 invalidates nothing.
bool Opacifiable::is_visible() const { return Primitive::is_visible() && _opacity.get_current() > INVISIBLE_OPACITY; }

bool Opacifiable::was_visible() const {
  return Primitive::was_visible() && _opacity.get_previous() > INVISIBLE_OPACITY;
}

void Opacifiable::apply_opacity(ulix::GraphicContextInterface& gc) const { gc.set_alpha(_opacity.get_current()); }

void Opacifiable::restore_opacity(ulix::GraphicContextInterface& gc) const { gc.set_alpha(1.0f); }

}  // namespace nuv::dravo
