/*
 * Joins a scroll view, its scroll bar and the picture it scrolls into one widget. build puts a
 * hidden layer and a disabled frame into the current window's workspace, wires the three bundles
 * together and stacks their primitives and frames inside. set_content then hands the picture and
 * the bar's skin to the bundles, and set_bounds splits the box between them; both return at once
 * before build.
 */
#include "WidgetScrollImage.h"

#include "BundleImage.h"
#include "BundleScroll.h"
#include "BundleScrollBar.h"
#include "Engine.h"
#include "WorkspaceLayer.h"
#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/ulix/Frame.h"

namespace nuv::pinst {

WidgetScrollImage::WidgetScrollImage() = default;

WidgetScrollImage::~WidgetScrollImage() {
  release_bundles();
  // The bundles go before the layer and the frame that hold their primitives and frames.
  _layer_aptr.reset();
  _frame_aptr.reset();
}

// The partners point at each other: they go together, the picture first
// and the container last.
void WidgetScrollImage::release_bundles() {
  _image.reset();
  _scroll_bar.reset();
  _scroll.reset();
}

void WidgetScrollImage::build() {

  _layer_aptr.reset(new dravo::Layer);
  _layer_aptr->_visible = false;
  if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine())) layer->push_back(*_layer_aptr);
  _frame_aptr.reset(new ulix::Frame);
  // No wheel or drag before the page is shown.
  _frame_aptr->disable();
  if (ulix::Frame* plane = find_workspace_frame(use_engine())) plane->push_back(*_frame_aptr);

  // Dropping any earlier bundles lets a second build start from none.
  release_bundles();
  Engine& engine = *use_engine();
  _scroll = std::make_unique<BundleScroll>();
  _scroll_bar = std::make_unique<BundleScrollBar>(*_scroll, engine);
  _image = std::make_unique<BundleImage>(engine);
  _scroll->set_content(*_image);
  _scroll->set_scroll_bar(*_scroll_bar);

  // The bar is drawn over the view, and its frame comes after the view's.
  _layer_aptr->push_back(*_scroll->get_primitive());
  _frame_aptr->push_back(*_scroll->get_frame());
  _layer_aptr->push_back(*_scroll_bar->get_primitive());
  _frame_aptr->push_back(*_scroll_bar->get_frame());
}

void WidgetScrollImage::show() {
  if (!_layer_aptr) return;
  _layer_aptr->_visible = true;
  _frame_aptr->enable(true);
}

void WidgetScrollImage::set_content(const std::string& path, const std::string& scroll_path, int sb_sprung_x,
                                    int sb_sprung_y, int sb_sprung_w, int sb_sprung_h) {
  if (!_image) return;
  _image->set_image(path);
  _scroll_bar->set_skin(scroll_path, sb_sprung_x, sb_sprung_y, sb_sprung_w, sb_sprung_h);
}

void WidgetScrollImage::set_bounds(int x, int y, int width, int height, int sb_width) {
  if (!_frame_aptr) return;
  const auto f = [](int v) { return static_cast<float>(v); };
  _frame_aptr->set_origin(wexa::Point(f(x), f(y)));
  _frame_aptr->set_size(wexa::Size(f(width), f(height)));
  static_cast<dravo::Primitive&>(*_layer_aptr)._position = wexa::Point(f(x), f(y));
  // Both children are placed in the box's own coordinates: with width 400 and sb_width 12 the view
  // covers 0 to 388 and the bar 388 to 400, each at full height.
  _scroll_bar->set_bounds(wexa::Rect(f(width - sb_width), 0, f(sb_width), f(height)));
  _scroll->set_bounds(wexa::Rect(0, 0, f(width - sb_width), f(height)));
}

}  // namespace nuv::pinst
