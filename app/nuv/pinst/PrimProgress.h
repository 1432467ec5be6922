// The installer's progress bar: a nine-part skin stretched over the width
// that the progress fraction gives, never narrower or lower than the skin's
// fixed borders, drawn at an opacity that dips while the bar glows (glow 0:
// opaque, glow 1: half). Bounds: the size, grown to the bar drawn (a
// fraction above 1, borders taller than the size), so that what is drawn
// is also what is redrawn and erased.
//
//   auto* bar = new PrimProgress;                          // GUI thread
//   bar->_skin.stage(skin);
//   bar->_skin.commit();
//   bar->_sprung_rect = wexa::Rect(2, 5, 45, 5);
//   bar->_size = wexa::Size(350, 11);
//   bar->_value = 0.5f;                                    // a 175-pixel bar
//   bar->start_glowing();
//   ...
//   bar->stop_glowing();                                   // opaque in 0.5 s
#pragma once

#include "nuv/dravo/Sizable.h"
#include "nuv/dravo/TypeBitmap.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/TypeRect.h"

namespace nuv::pinst {

class PrimProgress : public dravo::Sizable {
 public:
  // One way of a glow swing, in seconds.
  static constexpr double GLOW_HALF_PERIOD = 0.5;

  PrimProgress();
  ~PrimProgress() override = default;

  // GUI thread. Pulses the glow from where it stands up to 1 and back to 0,
  // once a second, until stopped.
  void start_glowing();
  // GUI thread. Fixes the glow where it stands, then brings it back to 0
  // within half a second.
  void stop_glowing();

  // Render thread.
  void display(dravo::GraphicContext& gc) override;
  void size_changed() override;

  dravo::TypeBitmap<PrimProgress> _skin;
  // The centre cell of the skin, in skin pixels.
  dravo::TypeRect<PrimProgress> _sprung_rect;
  // The progress fraction: 1 fills the width; not clamped.
  dravo::TypeFloat<PrimProgress> _value;
  dravo::TypeFloat<PrimProgress> _glow;

 private:
  // Render thread.
  void look_changed();
  // The size of the bar drawn at the render-side values.
  wexa::Size get_drawn_size() const;
};

}  // namespace nuv::pinst
