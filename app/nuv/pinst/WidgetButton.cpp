#include "WidgetButton.h"

namespace nuv::pinst {

WidgetButton::WidgetButton() = default;

WidgetButton::~WidgetButton() = default;

void WidgetButton::build() {}

void WidgetButton::show() {}

void WidgetButton::load_skins(const std::string&) {}

void WidgetButton::set_position(int, int) {}

}  // namespace nuv::pinst
