/*
 * Draws one of three skin pictures, picked by the look number in force, through the shared
 * skin-look drawing.
 */
#include "PrimButton.h"

#include "PrimSkinLook.h"

namespace nuv::pinst {

// Any change to a picture or the look number invalidates the fixed square.
PrimButton::PrimButton()
    : _off_bitmap(this, &PrimButton::look_changed),
      _on_bitmap(this, &PrimButton::look_changed),
      _over_bitmap(this, &PrimButton::look_changed),
      _state(this, &PrimButton::look_changed) {
  PrimSkinLook::set_fixed_bounds(*this);
}

void PrimButton::display(dravo::GraphicContext& gc) {
  const ulix::Bitmap* picture = nullptr;
  // A look number outside the three leaves the picture null, which draws nothing.
  switch (_state.get_current()) {
    case State_OFF: picture = &_off_bitmap.use_bitmap(); break;
    case State_ON: picture = &_on_bitmap.use_bitmap(); break;
    case State_OVER: picture = &_over_bitmap.use_bitmap(); break;
  }
  PrimSkinLook::display(*this, gc, picture);
}

}  // namespace nuv::pinst
