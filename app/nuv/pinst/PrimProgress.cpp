/*
 * Keeps the bar's bounds equal to the size joined with the drawn bar, recomputing them on every
 * look change, and draws the stretched skin with an opacity taken from the glow value. The glow is
 * key-framed: the GUI thread queues transitions and the render thread reads the current value.
 */
#include "PrimProgress.h"

#include <algorithm>

#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/dravo/TransitionFunction.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace nuv::pinst {

PrimProgress::PrimProgress()
    : _skin(this, &PrimProgress::look_changed),
      _sprung_rect(this, &PrimProgress::look_changed),
      _value(this, &PrimProgress::look_changed),
      _glow(this, &PrimProgress::look_changed) {}

// Clearing first drops any earlier swing; the two queued transitions then repeat as one loop of
// 0.5 + 0.5 = 1 second.
void PrimProgress::start_glowing() {
  _glow.post_clear_key_frames();
  _glow.start_transition(1.0f, GLOW_HALF_PERIOD, dravo::transition_ease_in_out);
  _glow.start_transition(0.0f, GLOW_HALF_PERIOD, dravo::transition_ease_in_out);
  _glow.start_loop();
}

void PrimProgress::stop_glowing() {
  // Clearing also ends the loop, so only the fade to 0 remains.
  _glow.post_clear_key_frames();
  _glow.start_transition(0.0f, GLOW_HALF_PERIOD, dravo::transition_ease_in_out);
}

wexa::Size PrimProgress::get_drawn_size() const {
  const wexa::Rect centre = _sprung_rect.get_current();
  const ulix::Bitmap& skin = _skin.use_bitmap();
  // The fixed borders: the bar never gets smaller than they are together.
  const float min_w = std::max(0.0f, static_cast<float>(skin.get_width()) - centre.w);
  const float min_h = std::max(0.0f, static_cast<float>(skin.get_height()) - centre.h);
  const wexa::Size size = _size.get_current();
  return wexa::Size(std::max(size.w * _value.get_current(), min_w), std::max(size.h, min_h));
}

void PrimProgress::size_changed() {
  // Normalizing turns a negative size into a rectangle with positive extents.
  const wexa::Rect sized = wexa::Rect(wexa::Point(0, 0), _size.get_current()).get_normalized();
  set_bounds(sized | wexa::Rect(wexa::Point(0, 0), get_drawn_size()), wexa::Rect());
}

void PrimProgress::look_changed() {
  // New bounds redraw the old and the new area; the same bounds, themselves.
  const wexa::Rect before = get_bounds();
  size_changed();
  // set_bounds with unchanged bounds would redraw nothing, so the old area is invalidated
  // explicitly.
  if (get_bounds() == before) invalidate_bounds();
}

void PrimProgress::display(dravo::GraphicContext& gc) {
  dravo::AutoOrigin origin(*this, gc);
  const wexa::Rect centre = _sprung_rect.get_current();
  // The cell textures live for this display only.
  const ulix::SprungImage image(gc.get(), _skin.use_bitmap(), centre, 0, 0, 1);
  const wexa::Size drawn = get_drawn_size();
  // A glow of 0.6 gives an alpha of 0.7.
  gc.get().set_alpha(1.0f - _glow.get_current() * 0.5f);
  dravo::PrimitiveHelper::display_sprung_image(gc, image, wexa::Rect(wexa::Point(0, 0), drawn), true, true);
  // Restoring full opacity keeps later drawing on the same context unaffected.
  gc.get().set_alpha(1.0f);
}

}  // namespace nuv::pinst
