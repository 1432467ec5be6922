/*
 * Resolves the Engine's current window to the workspace plane of its bundle view, giving that
 * plane's layer or frame, and answers null at the first missing link.
 */
#include "WorkspaceLayer.h"

#include "Engine.h"
#include "WidgetWindow.h"
#include "nuv/wexa/BundleView.h"

namespace nuv::pinst {

namespace {

wexa::BundleView* current_bundle_view(const Engine* engine) {
  // A null engine is allowed and ends the chain.
  WidgetWindow* window = engine ? engine->get_cur_window() : nullptr;
  return window ? window->get_bundle_view() : nullptr;
}

}  // namespace

dravo::PrimitiveContainer* find_workspace_layer(const Engine* engine) {
  wexa::BundleView* view = current_bundle_view(engine);
  return view ? view->get_slot_layer(wexa::BundleView::Plane_WORKSPACE) : nullptr;
}

ulix::Frame* find_workspace_frame(const Engine* engine) {
  wexa::BundleView* view = current_bundle_view(engine);
  return view ? view->get_slot_frame(wexa::BundleView::Plane_WORKSPACE) : nullptr;
}

}  // namespace nuv::pinst
