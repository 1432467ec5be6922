#include "WidgetFlipFlop.h"

namespace nuv::pinst {

WidgetFlipFlop::WidgetFlipFlop() = default;

WidgetFlipFlop::~WidgetFlipFlop() = default;

void WidgetFlipFlop::build() {}

void WidgetFlipFlop::show() {}

void WidgetFlipFlop::load_skins(const std::string&) {}

void WidgetFlipFlop::set_position(int, int) {}

void WidgetFlipFlop::set_state(bool) {}

}  // namespace nuv::pinst
