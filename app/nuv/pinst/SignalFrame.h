// What the clickable widgets share about their input frame (a FrameSignal).
//
// `load_skin`: one skin picture read through the Engine's URL loader,
// decoded premultiplied and handed to a bitmap property of the widget's look
// in one transaction; the frame grows to cover it. A picture that cannot be
// read is skipped without a word; bytes that do not decode give an empty
// picture.
//
// `disconnect`: a released frame lives on until the current event ends
// (the GUI framework deletes it then), so its callbacks are cleared before
// the widget they point to goes.
//
//   SignalFrame::load_skin(path + ".on.png", prim->_on_bitmap, *frame);
//   SignalFrame::disconnect(*frame);     // in the widget's destructor
//
// GUI thread.
#pragma once

#include <algorithm>
#include <string>

#include "SkinPicture.h"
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

}  // namespace nuv::pinst::SignalFrame
