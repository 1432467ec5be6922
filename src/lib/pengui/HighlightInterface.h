// One optional overlay picture per highlight state (0 to 3) of a control.
#pragma once

#include "pengui/Picture.h"

namespace pengui {

class HighlightInterface {
 public:
  virtual ~HighlightInterface() = default;
  virtual void set_pic(int state, const Picture& pic) = 0;
  virtual void clear_pic(int state) = 0;
  virtual bool has_pic(int state) const = 0;
  virtual const Picture& use_pic(int state) const = 0;
  virtual Picture& use_pic(int state) = 0;
};

}  // namespace pengui
