#include "WidgetClickZone.h"

namespace nuv::pinst {

WidgetClickZone::WidgetClickZone() = default;

WidgetClickZone::~WidgetClickZone() = default;

void WidgetClickZone::build() {}

void WidgetClickZone::show() {}

void WidgetClickZone::set_bounds(int, int, int, int) {}

}  // namespace nuv::pinst
