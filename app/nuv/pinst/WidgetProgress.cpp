#include "WidgetProgress.h"

namespace nuv::pinst {

WidgetProgress::WidgetProgress() = default;

WidgetProgress::~WidgetProgress() = default;

void WidgetProgress::build() {}

void WidgetProgress::show() {}

void WidgetProgress::set_skin(const std::string&, int, int, int, int) {}

void WidgetProgress::set_bounds(int, int, int, int) {}

void WidgetProgress::set_value(float) {}

void WidgetProgress::stop_glowing() {}

}  // namespace nuv::pinst
