// A retained picture: drawn at its position, one user unit per picture
// pixel, with the primitive's opacity and blend mode. Its bounds are the
// picture's size; a new picture invalidates them even when the size stays.
//
//   auto* picture = new Bitmap;              // GUI thread
//   picture->_bitmap.stage(loaded);          // premultiplied pixels
//   picture->_bitmap.commit();
//   picture->_opacity = 0.5f;
//   layer.push_back(*picture);
#pragma once

#include "nuv/dravo/BlendModable.h"
#include "nuv/dravo/Opacifiable.h"
#include "nuv/dravo/TypeBitmap.h"

namespace nuv::dravo {

class Bitmap : public Opacifiable, public BlendModable {
 public:
  Bitmap() : _bitmap(this, &Bitmap::bitmap_changed) {}
  ~Bitmap() override = default;

  // Render thread.
  void display(GraphicContext& gc) override;

  TypeBitmap<Bitmap> _bitmap;

 private:
  // Render thread: the bounds follow the new picture.
  void bitmap_changed();
};

}  // namespace nuv::dravo
