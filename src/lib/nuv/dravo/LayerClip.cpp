#include "nuv/dravo/LayerClip.h"

#include "nuv/dravo/GraphicContext.h"
#include "nuv/ulix/AutoContextState.h"
#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::dravo {

LayerClip::LayerClip() : _clip_origin(this, &LayerClip::clip_changed), _clip_size(this, &LayerClip::clip_changed) {}

wexa::Rect LayerClip::get_clip() const {
  return wexa::Rect(_clip_origin.get_current(), _clip_size.get_current());
}

void LayerClip::display(GraphicContext& gc) {
  gc.save();
  push_mark(gc);
  const wexa::Point p = _position.get_current();
  gc.translate(p.x, p.y);
  wexa::Rect r = get_clip();
  gc.apply(r, false);
  ulix::GraphicContextInterface& device = gc.get();
  if (device.get_clip().is_intersecting(r)) {
    ulix::AutoContextState state(device);
    device.clip(r);
    display_children(gc);
  }
  gc.restore();
}

void LayerClip::invalidate(const wexa::Rect& area, const wexa::Rect& margin) {
  PrimitiveContainer::invalidate(_invalidating_clip ? area : area & get_clip(), margin);
}

void LayerClip::clip_changed() {
  // The old rectangle is invalidated whole, not cut by the new one: what
  // was drawn outside a clip that shrinks must go too.
  _invalidating_clip = true;
  set_bounds(get_clip(), wexa::Rect());
  _invalidating_clip = false;
}

}  // namespace nuv::dravo
