#include "WorkspaceLayer.h"

#include "Engine.h"
#include "WidgetWindow.h"
#include "nuv/wexa/BundleView.h"

namespace nuv::pinst {

dravo::PrimitiveContainer* find_workspace_layer(const Engine* engine) {
  WidgetWindow* window = engine ? engine->get_cur_window() : nullptr;
  wexa::BundleView* view = window ? window->get_bundle_view() : nullptr;
  return view ? view->get_slot_layer(wexa::BundleView::Plane_WORKSPACE) : nullptr;
}

}  // namespace nuv::pinst
