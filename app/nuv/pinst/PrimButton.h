// The look of a skinned push button on the installer's pages: one picture
// per look and a key-framed look number. The render thread draws the
// picture of the look in force at its own pixel size, top-left at the
// primitive's position. The button widget fills the pictures and moves the
// look from its mouse handlers.
//
//   auto* look = new PrimButton;                          // GUI thread
//   look->_off_bitmap.stage(off_picture);
//   look->_off_bitmap.commit();
//   look->_state = PrimButton::State_OVER;               // in force next frame
//
// Bounds are a fixed 1000 × 1000 square: a look change invalidates that
// square whatever the pictures' sizes.
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeBitmap.h"
#include "nuv/dravo/TypeEnum.h"

namespace nuv::pinst {

class PrimButton : public virtual dravo::Primitive {
 public:
  enum State { State_OFF = 0, State_ON = 1, State_OVER = 2 };

  PrimButton();
  ~PrimButton() override = default;

  // Render thread.
  void display(dravo::GraphicContext& gc) override;

  dravo::TypeBitmap<PrimButton> _off_bitmap;
  dravo::TypeBitmap<PrimButton> _on_bitmap;
  dravo::TypeBitmap<PrimButton> _over_bitmap;
  dravo::TypeEnum<PrimButton, State, State_OFF> _state;

 private:
  void look_changed() { invalidate_bounds(); }
};

}  // namespace nuv::pinst
