#include "WidgetLabel.h"

namespace nuv::pinst {

WidgetLabel::WidgetLabel() = default;

WidgetLabel::~WidgetLabel() = default;

void WidgetLabel::build() {}

void WidgetLabel::show() {}

void WidgetLabel::set_font(const std::string&, int) {}

void WidgetLabel::set_bounds(int, int, int, int) {}

void WidgetLabel::set_text(const std::string&) {}

}  // namespace nuv::pinst
