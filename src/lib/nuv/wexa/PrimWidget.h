// The primitive base of widgets: a key-framed enabled state, and the
// drawing guard that dims a disabled widget.
//
//   void Knob::display(nuv::dravo::GraphicContext& gc) {
//     PrimWidget::DrawGuard guard(*this, gc);   // at the position, dimmed when off
//     ...
//   }
#pragma once

#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeBool.h"

namespace nuv::wexa {

class PrimWidget : public virtual dravo::Primitive {
 public:
  // The opacity a disabled widget is drawn at.
  static constexpr float DISABLED_OPACITY = 0.3f;

  // GUI thread: records enabled = true.
  PrimWidget();
  ~PrimWidget() override = default;

  // Render thread.
  bool is_drawn_enabled(dravo::GraphicContext& gc) const;

  // Render thread: moves the context to the primitive's position and dims a
  // disabled widget; at the end the context draws with opacity 1 again and
  // its translation is put back.
  class DrawGuard {
   public:
    DrawGuard(const PrimWidget& primitive, dravo::GraphicContext& gc);
    DrawGuard(const DrawGuard&) = delete;
    DrawGuard& operator=(const DrawGuard&) = delete;
    ~DrawGuard();

   private:
    dravo::GraphicContext& _gc;
    dravo::AutoOrigin _origin;
    bool _dimmed;
  };

  dravo::TypeBool<PrimWidget> _enabled;

 private:
  void on_enabled_changed() { invalidate_bounds(); }
};

}  // namespace nuv::wexa
