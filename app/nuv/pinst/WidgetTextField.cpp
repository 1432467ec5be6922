#include "WidgetTextField.h"

namespace nuv::pinst {

WidgetTextField::WidgetTextField() = default;

WidgetTextField::~WidgetTextField() = default;

void WidgetTextField::build() {}

void WidgetTextField::show() {}

void WidgetTextField::set_appearance(const std::string&, int, int, int, int, const std::string&, int) {}

void WidgetTextField::set_bounds(int, int, int, int) {}

void WidgetTextField::set_text(const std::string&) {}

std::string WidgetTextField::get_text() const { return {}; }

ulix::Frame& WidgetTextField::get_focus_frame() { return _focus_frame; }

void WidgetTextField::set_next_focus(wexa::WidgetKeyboardFocusBase& next) { link_next_focus(next); }

}  // namespace nuv::pinst
