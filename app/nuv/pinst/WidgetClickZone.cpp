/*
 * An invisible clickable rectangle. `build` makes a disabled signal frame, binds its click to a
 * handler that signals the Engine, and adds the frame to the workspace frame when one is found.
 * `show` enables the frame, and the destructor disconnects it before freeing it.
 */
#include "WidgetClickZone.h"

#include "Engine.h"
#include "SignalFrame.h"
#include "WorkspaceLayer.h"

namespace nuv::pinst {

WidgetClickZone::WidgetClickZone() = default;

WidgetClickZone::~WidgetClickZone() {
  if (_frame_aptr) SignalFrame::disconnect(*_frame_aptr);
  _frame_aptr.reset();
}

void WidgetClickZone::build() {
  _frame_aptr.reset(new ulix::FrameSignal);
  _frame_aptr->disable();
  _frame_aptr->_click = util::Delegate::bind<&WidgetClickZone::on_click>(this);
  // With no workspace frame, the zone's frame is made but added to nothing.
  if (ulix::Frame* plane = find_workspace_frame(use_engine())) plane->push_back(*_frame_aptr);
}

void WidgetClickZone::show() {
  if (_frame_aptr) _frame_aptr->enable(true);
}

void WidgetClickZone::set_bounds(int x, int y, int width, int height) {
  if (!_frame_aptr) return;
  _frame_aptr->set_origin(wexa::Point(float(x), float(y)));
  _frame_aptr->set_size(wexa::Size(float(width), float(height)));
}

int WidgetClickZone::on_click(ulix::FrameSignal::Event&) {
  if (use_engine()) use_engine()->signal(*this);
  return 0;
}

}  // namespace nuv::pinst
