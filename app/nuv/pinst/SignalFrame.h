// What the clickable widgets share about their input frame (a FrameSignal).
//
// `load_skin`: one skin picture (load_skin_picture) handed to a bitmap
// property of the widget's look in one transaction; the frame grows to
// cover it. A picture that cannot be read is skipped without a word; bytes
// that do not decode give an empty picture.
//
// `place`: the look, hidden, in the current window's workspace layer and a
// 0 x 0 frame in its workspace plane (neither attached when there is no
// window); `move` puts both at the widget's position.
//
// `release`: a released frame lives on until the current event ends (the
// GUI framework deletes it then), so its callbacks are cleared before the
// widget they point to goes; then frame and look are let go.
//
//   SignalFrame::place(use_engine(), _prim_aptr, _frame_aptr);   // build
//   SignalFrame::load_skin(path + ".on.png", prim->_on_bitmap, *frame);
//   SignalFrame::release(_prim_aptr, _frame_aptr);              // destructor
//
// GUI thread.
#pragma once

#include <algorithm>
#include <string>

#include "SkinPicture.h"
#include "WorkspaceLayer.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/FrameSignal.h"

namespace nuv::pinst::SignalFrame {

template <class Property>
void load_skin(const std::string& url, Property& property, ulix::FrameSignal& frame) {
  ulix::Bitmap picture;
  if (!load_skin_picture(url, picture)) return;
  property.stage(picture);
  property.commit();
  const wexa::Size size = frame.get_size();
  frame.set_size(
      wexa::Size(std::max(size.w, float(picture.get_width())), std::max(size.h, float(picture.get_height()))));
}

inline void disconnect(ulix::FrameSignal& frame) {
  for (util::Delegate* d : {&frame._hover_enter, &frame._hover_leave, &frame._press, &frame._release,
                            &frame._drag_enter, &frame._drag_leave, &frame._click, &frame._tick})
    d->clear();
}

template <class Prim>
void place(const Engine* engine, dravo::AutoPrimPtr<Prim>& prim, ulix::AutoFramePtr<ulix::FrameSignal>& frame) {
  prim.reset(new Prim);
  prim->_visible = false;
  if (dravo::PrimitiveContainer* layer = find_workspace_layer(engine)) layer->push_back(*prim);
  frame.reset(new ulix::FrameSignal);
  frame->set_size(wexa::Size(0, 0));
  if (ulix::Frame* plane = find_workspace_frame(engine)) plane->push_back(*frame);
}

template <class Prim>
void move(dravo::AutoPrimPtr<Prim>& prim, ulix::FrameSignal& frame, int x, int y) {
  const wexa::Point at{static_cast<float>(x), static_cast<float>(y)};
  prim->_position = at;
  frame.set_origin(at);
}

template <class Prim>
void release(dravo::AutoPrimPtr<Prim>& prim, ulix::AutoFramePtr<ulix::FrameSignal>& frame) {
  if (frame) disconnect(*frame);
  frame.reset();
  prim.reset();
}

}  // namespace nuv::pinst::SignalFrame
