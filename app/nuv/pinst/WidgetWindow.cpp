#include "WidgetWindow.h"

namespace nuv::pinst {

WidgetWindow::~WidgetWindow() = default;

void WidgetWindow::build() {}

void WidgetWindow::show() {}

void WidgetWindow::set_size(int, int) {}

}  // namespace nuv::pinst
