#include "WidgetButton.h"

#include "Engine.h"
#include "PrimButton.h"
#include "SignalFrame.h"
#include "WorkspaceLayer.h"
#include "nuv/dravo/PrimitiveContainer.h"

namespace nuv::pinst {

WidgetButton::WidgetButton() = default;

WidgetButton::~WidgetButton() {
  if (_frame_aptr) SignalFrame::disconnect(*_frame_aptr);
  _frame_aptr.reset();
  _prim_aptr.reset();
}

void WidgetButton::build() {
  _prim_aptr.reset(new PrimButton);
  _prim_aptr->_visible = false;
  if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine())) layer->push_back(*_prim_aptr);
  _frame_aptr.reset(new ulix::FrameSignal);
  _frame_aptr->set_size(wexa::Size(0, 0));
  if (ulix::Frame* plane = find_workspace_frame(use_engine())) plane->push_back(*_frame_aptr);
  ulix::FrameSignal& frame = *_frame_aptr;
  frame._hover_enter = util::Delegate::bind<&WidgetButton::on_enter>(this);
  frame._hover_leave = util::Delegate::bind<&WidgetButton::on_leave>(this);
  frame._drag_enter = util::Delegate::bind<&WidgetButton::on_drag_enter>(this);
  frame._drag_leave = util::Delegate::bind<&WidgetButton::on_drag_leave>(this);
  frame._click = util::Delegate::bind<&WidgetButton::on_click>(this);
}

void WidgetButton::show() {
  if (_prim_aptr) _prim_aptr->_visible = true;
}

void WidgetButton::load_skins(const std::string& path) {
  if (!_prim_aptr) return;
  SignalFrame::load_skin(path + ".on.png", _prim_aptr->_on_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".off.png", _prim_aptr->_off_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".over.png", _prim_aptr->_over_bitmap, *_frame_aptr);
}

void WidgetButton::set_position(int x, int y) {
  if (!_prim_aptr) return;
  const wexa::Point at{static_cast<float>(x), static_cast<float>(y)};
  _prim_aptr->_position = at;
  _frame_aptr->set_origin(at);
}

void WidgetButton::set_look(int state) { _prim_aptr->_state = static_cast<PrimButton::State>(state); }

int WidgetButton::on_enter(ulix::FrameSignal::Event&) {
  set_look(PrimButton::State_OVER);
  return 0;
}

int WidgetButton::on_leave(ulix::FrameSignal::Event&) {
  set_look(PrimButton::State_OFF);
  return 0;
}

int WidgetButton::on_drag_enter(ulix::FrameSignal::Event&) {
  set_look(PrimButton::State_ON);
  return 0;
}

int WidgetButton::on_drag_leave(ulix::FrameSignal::Event&) {
  set_look(PrimButton::State_OFF);
  return 0;
}

int WidgetButton::on_click(ulix::FrameSignal::Event&) {
  if (use_engine()) use_engine()->signal(*this);
  return 0;
}

}  // namespace nuv::pinst
