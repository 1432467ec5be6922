#include "nuv/wexa/PrimWidget.h"

#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::wexa {

PrimWidget::PrimWidget() : _enabled(this, &PrimWidget::on_enabled_changed) { _enabled.set(true); }

// No skin aspect is ever pushed on the context, so the enabled state alone
// decides.
bool PrimWidget::is_drawn_enabled(dravo::GraphicContext&) const { return _enabled.get_current(); }

PrimWidget::DrawGuard::DrawGuard(const PrimWidget& primitive, dravo::GraphicContext& gc)
    : _gc(gc), _origin(primitive, gc), _dimmed(!primitive.is_drawn_enabled(gc)) {
  if (_dimmed) _gc.get().set_alpha(DISABLED_OPACITY);
}

PrimWidget::DrawGuard::~DrawGuard() {
  if (_dimmed) _gc.get().set_alpha(1.0f);
}

}  // namespace nuv::wexa
