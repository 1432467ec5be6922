/*
 * A two-state widget that keeps its committed `_state` apart from the primitive's shown `_value`
 * during a drag. `build` has SignalFrame place the primitive and the frame, then binds hover, drag
 * and click callbacks. Hover sets only the over flag, a drag shows the opposite state before the
 * release, and a click commits that state and tells the Engine. `set_state` sets both values
 * without signalling.
 */
#include "WidgetFlipFlop.h"

#include "Engine.h"
#include "PrimFlipFlop.h"
#include "SignalFrame.h"

namespace nuv::pinst {

WidgetFlipFlop::WidgetFlipFlop() = default;

WidgetFlipFlop::~WidgetFlipFlop() {
  SignalFrame::release(_prim_aptr, _frame_aptr);
}

void WidgetFlipFlop::build() {
  SignalFrame::place(use_engine(), _prim_aptr, _frame_aptr);
  ulix::FrameSignal& frame = *_frame_aptr;
  frame._hover_enter = util::Delegate::bind<&WidgetFlipFlop::on_enter>(this);
  frame._hover_leave = util::Delegate::bind<&WidgetFlipFlop::on_leave>(this);
  frame._drag_enter = util::Delegate::bind<&WidgetFlipFlop::on_drag_enter>(this);
  frame._drag_leave = util::Delegate::bind<&WidgetFlipFlop::on_drag_leave>(this);
  frame._click = util::Delegate::bind<&WidgetFlipFlop::toggle>(this);
}

void WidgetFlipFlop::show() {
  if (_prim_aptr) _prim_aptr->_visible = true;
}

void WidgetFlipFlop::load_skins(const std::string& path) {
  if (!_prim_aptr) return;
  SignalFrame::load_skin(path + ".on.png", _prim_aptr->_on_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".on.over.png", _prim_aptr->_on_over_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".off.png", _prim_aptr->_off_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".off.over.png", _prim_aptr->_off_over_bitmap, *_frame_aptr);
}

void WidgetFlipFlop::set_position(int x, int y) {
  if (_prim_aptr) SignalFrame::move(_prim_aptr, *_frame_aptr, x, y);
}

void WidgetFlipFlop::set_state(bool on) {
  _state = on;
  if (_prim_aptr) _prim_aptr->_value = on;
}

int WidgetFlipFlop::on_enter(ulix::FrameSignal::Event&) {
  _prim_aptr->_over = true;
  return 0;
}

int WidgetFlipFlop::on_leave(ulix::FrameSignal::Event&) {
  _prim_aptr->_over = false;
  return 0;
}

int WidgetFlipFlop::on_drag_enter(ulix::FrameSignal::Event&) {
  // Previews what a release would commit: with `_state` false, the primitive shows true while
  // button 1 is held over it.
  _prim_aptr->_value = !_state;
  return 0;
}

int WidgetFlipFlop::on_drag_leave(ulix::FrameSignal::Event&) {
  // Moving off in the middle of a drag shows the committed state again; `_state` itself never
  // changed.
  _prim_aptr->_value = _state;
  return 0;
}

int WidgetFlipFlop::toggle(ulix::FrameSignal::Event&) {
  // Commits the flip, e.g. false to true, which the drag preview was already showing; then the
  // Engine is signalled.
  _state = !_state;
  _prim_aptr->_value = _state;
  if (use_engine()) use_engine()->signal(*this);
  return 0;
}

}  // namespace nuv::pinst
