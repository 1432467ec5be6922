/*
 * Drives a skinned button's look from pointer events on its input frame and passes a click on to
 * the Engine. `build` has SignalFrame place the primitive and the frame, then binds five frame
 * callbacks to this object. The hover and drag handlers only change the primitive's look state,
 * and only the click handler reaches the Engine. Skin loading and moves hand both the primitive
 * and the frame to SignalFrame.
 */
#include "WidgetButton.h"

#include "Engine.h"
#include "PrimButton.h"
#include "SignalFrame.h"

namespace nuv::pinst {

WidgetButton::WidgetButton() = default;

WidgetButton::~WidgetButton() {
  // Frees the primitive and the frame together, the counterpart of `place` in `build`.
  SignalFrame::release(_prim_aptr, _frame_aptr);
}

void WidgetButton::build() {
  SignalFrame::place(use_engine(), _prim_aptr, _frame_aptr);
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
  // Does nothing before `build`; each picture goes to its own bitmap slot, with the frame passed
  // along.
  if (!_prim_aptr) return;
  SignalFrame::load_skin(path + ".on.png", _prim_aptr->_on_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".off.png", _prim_aptr->_off_bitmap, *_frame_aptr);
  SignalFrame::load_skin(path + ".over.png", _prim_aptr->_over_bitmap, *_frame_aptr);
}

void WidgetButton::set_position(int x, int y) {
  if (_prim_aptr) SignalFrame::move(_prim_aptr, *_frame_aptr, x, y);
}

// Casts back to PrimButton::State; only the frame callbacks call it, and they exist only after
// `build` set the primitive.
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

// Dragging off the button returns it to rest, not to hover.
int WidgetButton::on_drag_leave(ulix::FrameSignal::Event&) {
  set_look(PrimButton::State_OFF);
  return 0;
}

int WidgetButton::on_click(ulix::FrameSignal::Event&) {
  // Only a click reaches the Engine; hover and drag stay in the look.
  if (use_engine()) use_engine()->signal(*this);
  return 0;
}

}  // namespace nuv::pinst
