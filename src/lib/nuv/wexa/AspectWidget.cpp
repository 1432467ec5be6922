/*
 * Returns the one function-local static default record for every context; the context is never
 * consulted.
 */
#include "nuv/wexa/AspectWidget.h"

namespace nuv::wexa {

const AspectWidget& AspectWidget::find(const dravo::GraphicContext& /*gc*/) { return use_default(); }

AspectWidget& AspectWidget::use_default() {
  static AspectWidget aspect;
  return aspect;
}

}  // namespace nuv::wexa
