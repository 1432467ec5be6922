// A hit test of any shape other than a rectangle (a round knob face, say):
// once set on a box, it alone decides what lies inside.
#pragma once

#include "pengui/Point.h"

namespace pengui {

class BoundingBoxDefaultChecker;

class BoundingBoxCustomChecker {
 public:
  virtual ~BoundingBoxCustomChecker() = default;
  // p relative to the owner's origin, as the owner's own test gets it.
  virtual bool is_inside(const Point& p) = 0;

  BoundingBoxDefaultChecker* get_owner() const { return _owner_ptr; }
  void set_owner(BoundingBoxDefaultChecker* owner_ptr) { _owner_ptr = owner_ptr; }

 private:
  BoundingBoxDefaultChecker* _owner_ptr = nullptr;
};

}  // namespace pengui
