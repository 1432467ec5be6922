#include "WidgetScrollImage.h"

namespace nuv::pinst {

WidgetScrollImage::WidgetScrollImage() = default;

WidgetScrollImage::~WidgetScrollImage() = default;

void WidgetScrollImage::build() {}

void WidgetScrollImage::show() {}

void WidgetScrollImage::set_content(const std::string&, const std::string&, int, int, int, int) {}

void WidgetScrollImage::set_bounds(int, int, int, int, int) {}

}  // namespace nuv::pinst
