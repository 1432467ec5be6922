#include "WidgetImage.h"

namespace nuv::pinst {

WidgetImage::WidgetImage() = default;

WidgetImage::~WidgetImage() = default;

void WidgetImage::build() {}

void WidgetImage::show() {}

void WidgetImage::set_image(const std::string&) {}

void WidgetImage::set_position(int, int) {}

}  // namespace nuv::pinst
