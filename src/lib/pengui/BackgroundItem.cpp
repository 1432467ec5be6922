/*
 * Turns the picture's box, moved to the node position, into an Invalidate, and draws each Redraw
 * tile after shifting it back into picture coordinates; other messages return 0.
 */
#include "pengui/BackgroundItem.h"

#include "pengui/Messages.h"

namespace pengui {

int32_t BackgroundItem::invalidate() {
  Invalidate msg(Rect::offset(_picture.get_bounding_box(), get_position()));
  return handle_message(msg);
}

int32_t BackgroundItem::handle_graphic_message(MessageInterface& msg) {
  auto* redraw_ptr = dynamic_cast<Redraw*>(&msg);
  if (!redraw_ptr || !redraw_ptr->get_buffer()) return 0;
  _picture.draw(Rect::offset_back(redraw_ptr->get_area(), get_position()), *redraw_ptr->get_buffer());
  return 0;
}

}  // namespace pengui
