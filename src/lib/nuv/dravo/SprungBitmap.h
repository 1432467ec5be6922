// A retained stretchable picture: a bitmap cut into 3 × 3 cells along a
// centre rectangle (bitmap pixels) and stretched to the primitive's size;
// the corners keep their size, the middle row and column stretch. Drawn
// with the primitive's opacity and blend mode, its borders scaling with the
// user scale or not, its grid on whole pixels or not. Bounds: the size.
//
//   auto* field = new SprungBitmap;                    // GUI thread
//   field->_bitmap.stage(skin);
//   field->_bitmap.commit();
//   field->_center_rect = wexa::Rect(10, 8, 1, 1);
//   field->_size = wexa::Size(100, 40);
#pragma once

#include "nuv/dravo/BlendModable.h"
#include "nuv/dravo/BorderScalable.h"
#include "nuv/dravo/Hintable.h"
#include "nuv/dravo/Opacifiable.h"
#include "nuv/dravo/Sizable.h"
#include "nuv/dravo/TypeBitmap.h"
#include "nuv/dravo/TypeRect.h"

namespace nuv::dravo {

class SprungBitmap : public Opacifiable, public BlendModable, public Sizable, public BorderScalable, public Hintable {
 public:
  SprungBitmap() : _bitmap(this, &SprungBitmap::picture_changed), _center_rect(this, &SprungBitmap::picture_changed) {}
  ~SprungBitmap() override = default;

  // Render thread.
  void display(GraphicContext& gc) override;

  TypeBitmap<SprungBitmap> _bitmap;
  TypeRect<SprungBitmap> _center_rect;

 private:
  void picture_changed() { invalidate_bounds(); }
};

}  // namespace nuv::dravo
