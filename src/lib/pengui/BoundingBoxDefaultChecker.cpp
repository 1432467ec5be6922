/*
 * A set custom checker replaces the rectangle test entirely; passing null returns to the
 * rectangle.
 */
#include "pengui/BoundingBoxDefaultChecker.h"

namespace pengui {

bool BoundingBoxDefaultChecker::is_inside(const Point& p) {
  if (_custom_checker_ptr) return _custom_checker_ptr->is_inside(p);
  return _rect.contains(p);
}

void BoundingBoxDefaultChecker::set_custom_checker(BoundingBoxCustomChecker* checker_ptr) {
  _custom_checker_ptr = checker_ptr;
  if (checker_ptr) checker_ptr->set_owner(this);
}

}  // namespace pengui
