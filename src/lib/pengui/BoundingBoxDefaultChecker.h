// The hit box of a control or picture: a rectangle relative to its owner's
// origin, or a custom checker (not owned) that decides alone. A fresh box
// holds the most negative rectangle, which contains no point at all.
//
//   pengui::BoundingBoxDefaultChecker box(pengui::Point(10, 10));   // {0, 0, 10, 10}
//   box.is_inside(pengui::Point(9, 9));    // true; (10, 9) is not
#pragma once

#include <cstdint>
#include <limits>

#include "pengui/BoundingBoxCustomChecker.h"
#include "pengui/Rect.h"

namespace pengui {

class BoundingBoxDefaultChecker {
 public:
  static constexpr int32_t kUnset = std::numeric_limits<int32_t>::min();

  BoundingBoxDefaultChecker() = default;
  explicit BoundingBoxDefaultChecker(const Point& size) : _rect(0, 0, size.get_x(), size.get_y()) {}
  explicit BoundingBoxDefaultChecker(const Rect& rect) : _rect(rect) {}
  BoundingBoxDefaultChecker(const BoundingBoxDefaultChecker&) = default;
  BoundingBoxDefaultChecker& operator=(const BoundingBoxDefaultChecker&) = default;
  virtual ~BoundingBoxDefaultChecker() = default;

  virtual bool is_inside(const Point& p);

  const Rect& get_bounding_box() const { return _rect; }
  Rect& get_bounding_box() { return _rect; }
  void set_bounding_box(const Rect& rect) { _rect = rect; }
  // Also makes this box the checker's owner.
  void set_custom_checker(BoundingBoxCustomChecker* checker_ptr);
  BoundingBoxCustomChecker* get_custom_checker() const { return _custom_checker_ptr; }

 private:
  Rect _rect{kUnset, kUnset, kUnset, kUnset};
  BoundingBoxCustomChecker* _custom_checker_ptr = nullptr;
};

}  // namespace pengui
