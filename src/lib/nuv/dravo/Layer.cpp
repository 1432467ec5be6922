#include "nuv/dravo/Layer.h"

#include "nuv/dravo/GraphicContext.h"

namespace nuv::dravo {

namespace {

// Far beyond any window, and still finite when moved and grown.
const wexa::Rect WHOLE_PLANE(-1e34f, -1e34f, 2e34f, 2e34f);

}  // namespace

Layer::Layer() { set_unbounded(); }

void Layer::display(GraphicContext& gc) {
  gc.save();
  push_mark(gc);
  const wexa::Point p = _position.get_current();
  gc.translate(p.x, p.y);
  display_children(gc);
  gc.restore();
}

void Layer::invalidate_bounds() {
  if (!is_visible() && !was_visible()) return;
  if (_whole_plane)
    invalidate(WHOLE_PLANE, wexa::Rect());
  else
    invalidate_children_bounds();
}

}  // namespace nuv::dravo
