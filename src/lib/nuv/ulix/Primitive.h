// The drawable a view draws every frame, on the render thread: `display`
// draws into the view's graphic context, `invalidate_all` asks for a whole
// redraw. The view holds its primitive without owning it.
#pragma once

#include <cstdint>

namespace nuv::ulix {

class GraphicContextInterface;

class Primitive {
 public:
  Primitive() = default;
  virtual ~Primitive() = default;

  virtual void display(GraphicContextInterface& gc) = 0;
  virtual void invalidate_all() = 0;

 protected:
  // Set by the deriving class (the retained layer's view).
  int32_t _reserved_0 = 0;
  int32_t _reserved_1 = 1;
};

}  // namespace nuv::ulix
