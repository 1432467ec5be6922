// A leaf of the background tree: one picture, its anchor on the node's
// position, drawn plainly into every Redraw tile it meets.
#pragma once

#include <cstdint>

#include "pengui/BackgroundNodeInterface.h"
#include "pengui/Picture.h"

namespace pengui {

class BackgroundItem : public BackgroundNodeInterface {
 public:
  void set_picture(const Picture& pic) { _picture = pic; }
  const Picture& get_picture() const { return _picture; }
  // An Invalidate of the picture's box at the node's position, up to the window.
  int32_t invalidate();

  int32_t handle_graphic_message(MessageInterface& msg) override;

 private:
  Picture _picture;
};

}  // namespace pengui
