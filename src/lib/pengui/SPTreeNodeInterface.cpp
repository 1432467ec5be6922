/*
 * Routes messages for a tree node. Up messages climb the parent chain; down messages update the
 * visible flag and then reach the subclass's handle_graphic_message.
 */
#include "pengui/SPTreeNodeInterface.h"

#include "pengui/Messages.h"

namespace pengui {

int32_t SPTreeNodeInterface::handle_message(MessageInterface& msg) {
  if (dynamic_cast<MessageUp*>(&msg)) return _parent_ptr ? _parent_ptr->handle_message(msg) : -1;
  if (auto* show_ptr = dynamic_cast<ShowObject*>(&msg)) _visible = show_ptr->is_visible();
  return handle_graphic_message(msg);
}

void SPTreeNodeInterface::set_position(const Point& p) { _position = p; }

int32_t SPTreeNodeInterface::handle_graphic_message(MessageInterface&) { return 0; }

int32_t SPTreeNodeInterface::invalidate() {
  // Sent through handle_message, it travels up the parents to the window, and a node with no
  // parent gets -1.
  Invalidate msg(_bounding_rect);
  return handle_message(msg);
}

}  // namespace pengui
