/*
 * Maps the key-framed blend mode onto the device context. apply sets the matching device mode for
 * normal, multiply or screen and does nothing for any other value. restore puts the normal mode
 * back.
 */
#include "nuv/dravo/BlendModable.h"

#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::dravo {

BlendModable::BlendModable() : _blend_mode(this, &BlendModable::blend_mode_changed) {
  _blend_mode.set(BlendMode_NORMAL);
}

void BlendModable::apply_blend_mode(ulix::GraphicContextInterface& gc) const {
  switch (_blend_mode.get_current()) {
    case BlendMode_NORMAL:
      gc.set_blend_mode_normal();
      break;
    case BlendMode_MULTIPLY:
      gc.set_blend_mode_multiply();
      break;
    case BlendMode_SCREEN:
      gc.set_blend_mode_screen();
      break;
    default:
      break;
  }
}

void BlendModable::restore_blend_mode(ulix::GraphicContextInterface& gc) const {
  // Skipped for normal, since apply already left the context in the normal mode.
  if (_blend_mode.get_current() != BlendMode_NORMAL) gc.set_blend_mode_normal();
}

}  // namespace nuv::dravo
